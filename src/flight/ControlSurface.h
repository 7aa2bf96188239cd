#pragma once
// ControlSurface: an aileron, elevator or rudder hinged to a wing section or a tail
// surface. While attached it makes no force of its own: the owner writes `controlState`
// each frame, the surface turns it every physics step into a deflection limited by the
// indicated airspeed, turns its model about its hinge to show it, and the owner reads
// `sinControlAngle` to add the deflection's lift to its own. Torn off, it flies on its
// mini-foil. It takes no over-stress and does not float.

#include "flight/Airframe.h"
#include "flight/MiniAirfoil.h"

namespace propwash {

class ControlSurface : public Airframe {
    PROPWASH_COMPONENT(ControlSurface)
public:
    void Reflect(Fields& f) override;
    /// Airframe initialisation; when `firstTime`, the mini-foil's shape and outline.
    void Initialize(ObjectData* d, bool firstTime) override;
    /// On an aircraft: the deflection from the command and the airspeed, and the model
    /// turned to it about the hinge (left alone while the deflection holds). Torn off: the
    /// outline follows the falling surface and the mini-foil's forces act on it.
    void OnStep() override;

    /// Degrees, the largest deflection available at `indicatedSpeed` m/s for a command of
    /// the sign of `command`: the full authored deflection up to `effectiveSpeed`, less
    /// above it so that the surface's load stays that of full deflection there.
    float DeflectionLimit(float command, float indicatedSpeed) const;
    /// m, the control chord: the mini-foil shape's local scale z (0 without a shape).
    float ChordLength() const;

    MiniAirfoil miniFoil;       ///< outline and profile
    float controlState = 0;     ///< command -1..1, written by the owner
    float controlAngle = 0;     ///< degrees, current deflection; positive raises the trailing edge
    float sinControlAngle = 0;  ///< sin(-controlAngle), read by the owner
    float maxDeflection = 20;   ///< degrees for a full positive command
    float minDeflection = 20;   ///< degrees (magnitude) for a full negative command
    float effectiveSpeed = 80;  ///< m/s indicated, up to which full deflection is available

private:
    /// The hinge: the mini-foil shape's span axis in the surface's rest frame, kept from
    /// initialisation (the shape is authored geometry); zero without a shape.
    Vec3 hinge_;
};

}  // namespace propwash
