#pragma once
// AirfoilPreset: one section profile as lift and drag coefficients by angle of
// attack, clean and with the flaps fully lowered. Wing strips, tail surfaces,
// the fuselage (by sideslip), loose control surfaces and propeller blades read
// it. The curves span -180..+180 degrees so that every flow direction has a
// value.

#include <cstdint>
#include <string>

#include "platform/assets/DataAsset.h"
#include "platform/core/Curve.h"

namespace propwash {

class AirfoilPreset final : public DataAsset {
public:
    /// How the profile is shaped; authoring information only.
    enum class AirfoilType : int32_t { Asymetric = 0, Symetric = 1 };

    void Reflect(Fields& f) override;
    /// Warns about a non-positive maxAngle (its gradient would be infinite) and
    /// curves that do not reach both ends of -180..+180 degrees.
    void OnLoaded() override;

    /// Lift coefficient at `aoa` degrees, flaps up.
    float Cl(float aoa) const;
    /// Lift coefficient at `aoa` degrees, blended towards flaps down by
    /// `flapFactor` (clamped to 0..1).
    float Cl(float aoa, float flapFactor) const;
    /// Drag coefficient at `aoa` degrees, flaps up.
    float Cd(float aoa) const;
    /// Drag coefficient at `aoa` degrees, blended towards flaps down by
    /// `flapFactor` (clamped to 0..1).
    float Cd(float aoa, float flapFactor) const;
    /// Lift-curve slope per radian from zero angle to the stall, (clMax - clZero)
    /// / maxAngle: turns a control surface's deflection into extra lift.
    float gradient() const;

    Curve liftCurve = FlatCurve();              ///< lift coefficient by angle of attack, degrees
    Curve dragCurve = FlatCurve();              ///< drag coefficient by angle of attack, degrees
    Curve liftCurveFlaps = FlatCurve();         ///< lift coefficient with flaps fully lowered
    Curve dragCurveFlaps = FlatCurve();         ///< drag coefficient with flaps fully lowered
    std::string performancePlot;                ///< content path of the curves' authoring source; not read at run time
    AirfoilType type = AirfoilType::Asymetric;  ///< authoring only
    float clZero = 0;                           ///< lift coefficient at zero angle of attack
    float clMax = 1.2f;                         ///< maximum lift coefficient
    float clMin = -1.2f;                        ///< minimum lift coefficient (authoring)
    float maxAngle = 18;                        ///< degrees, angle of attack of maximum lift
    float minAngle = -18;                       ///< degrees, angle of attack of minimum lift (authoring)
    float cdMin = 0.01f;                        ///< minimum drag coefficient (authoring)
    float flapClZero = 0.5f;                    ///< flaps-down lift coefficient at zero angle (authoring)
    float flapClMax = 3;                        ///< flaps-down maximum lift coefficient (authoring)
    float flapClMin = 0;                        ///< flaps-down minimum lift coefficient (authoring)
    float flapMaxAngle = 25;                    ///< degrees, flaps-down angle of maximum lift (authoring)
    float flapMinAngle = -10;                   ///< degrees, flaps-down angle of minimum lift (authoring)
    float flapCdMin = 0.1f;                     ///< flaps-down minimum drag coefficient (authoring)
    float oswaldCoeff = 0.75f;                  ///< span efficiency factor for induced drag

private:
    /// The new-asset curve: zero from -180 to +180 degrees.
    static Curve FlatCurve();
};

}  // namespace propwash
