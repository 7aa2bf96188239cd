#pragma once
// RangeByAltitude: on a camera, lets it see farther the higher it flies. The far clip
// runs from altitudeZeroFactor of the stored view range ("MaxViewRange", m) at sea
// level to the whole range at fullRangeAltitude and above. The renderer's haze is
// stretched to end at the same distance, so the far clip never shows as an edge.
//
// The sky keeps the camera at the whole view range every frame; this component must
// come after it in the scene (it does on the camera rig) so its range is the one drawn.

#include "platform/core/Component.h"

namespace propwash {

class Camera;

class RangeByAltitude final : public Component {
    PROPWASH_COMPONENT(RangeByAltitude)
public:
    static constexpr float altitudeZeroFactor = 0.7f;  ///< share of the range seen from sea level
    static constexpr float fullRangeAltitude = 6000;   ///< m, from which the whole range is seen
    static constexpr float defaultViewRange = 12000;   ///< m, without a usable setting

    void OnStart() override;
    void OnFrame() override;

    /// m, the far clip for a camera `altitude` m above sea level with a view range of `range` m.
    static float FarClip(float range, float altitude);
    /// m, the view range read at start.
    float maxRange() const { return maxRange_; }

private:
    Ref<Camera> cam_;
    float maxRange_ = defaultViewRange;  ///< m
};

}  // namespace propwash
