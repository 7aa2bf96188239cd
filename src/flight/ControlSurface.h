#pragma once
// ControlSurface: an aileron, elevator or rudder hinged to a wing section or a tail
// surface. The owner writes `controlState` each frame and reads `sinControlAngle` each
// step to add the deflection's lift to its own. A stand-in until the control surfaces
// are built: for now it takes no over-stress and does not float; its own deflection
// behaviour comes with them.

#include "flight/Airframe.h"
#include "flight/MiniAirfoil.h"

namespace propwash {

class ControlSurface : public Airframe {
    PROPWASH_COMPONENT(ControlSurface)
public:
    void Reflect(Fields& f) override;
    /// Airframe initialisation; when `firstTime`, the mini-foil's shape and outline.
    void Initialize(ObjectData* d, bool firstTime) override;
    /// Replaces the base airframe step.
    void OnStep() override {}

    /// m, the control chord: the mini-foil shape's local scale z (0 without a shape).
    float ChordLength() const;

    MiniAirfoil miniFoil;       ///< outline and profile
    float controlState = 0;     ///< command -1..1, written by the owner
    float controlAngle = 0;     ///< degrees, current deflection
    float sinControlAngle = 0;  ///< sin(-controlAngle), read by the owner
    float maxDeflection = 20;   ///< degrees for a full positive command
    float minDeflection = 20;   ///< degrees (magnitude) for a full negative command
    float effectiveSpeed = 80;  ///< m/s indicated, up to which full deflection is available
};

}  // namespace propwash
