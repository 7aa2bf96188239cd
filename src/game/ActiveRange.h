#pragma once
// ActiveRange: keeps a group of scene objects (an airfield's buildings, ground clutter)
// active only while the main camera is within `maxRange` of this object, so distant
// scenery costs nothing. The objects start active and are switched when the camera
// crosses the range, not every frame; an object destroyed since it was listed is
// skipped. Without a camera nothing is switched, so headless runs keep every object.
// Put it on an object outside the group: switching itself off would stop it.

#include <vector>

#include "platform/core/Component.h"

namespace propwash {

class ActiveRange final : public Component {
    PROPWASH_COMPONENT(ActiveRange)
public:
    void Reflect(Fields& f) override;
    void OnStart() override;
    void OnFrame() override;

    /// Whether the group is switched on now.
    bool active() const { return active_; }

    // Authored.
    float maxRange = 5000;                   ///< m, within which the objects are active
    std::vector<Ref<GameObject>> concerned;  ///< the objects switched

private:
    bool active_ = true;
    float maxRangeComp_ = 0;  ///< m², maxRange squared
};

}  // namespace propwash
