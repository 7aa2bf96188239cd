#pragma once
// UIManager: the flight interface. A stand-in until the interface is built: for now it
// only keeps the markers it is asked for, one per aircraft; the panels, readouts and
// gauges come with the interface.

#include <vector>

#include "platform/core/Component.h"

namespace propwash {

class OrvAircraft;

class UIManager final : public Component {
    PROPWASH_COMPONENT(UIManager)
public:
    /// Asks for a marker that follows `aircraft` on screen.
    void CreateMarker(OrvAircraft* aircraft);
    const std::vector<Ref<OrvAircraft>>& markers() const { return markers_; }

    static inline bool paused = false;  ///< the game is paused from the interface

private:
    std::vector<Ref<OrvAircraft>> markers_;
};

}  // namespace propwash
