#pragma once
// Aerodynamics: the standard atmosphere by altitude and the lift and drag formulas
// every wing strip, tail surface, control surface and drag body uses. Pure functions.
// The atmosphere is a single linear lapse-rate layer from a sea-level temperature
// (no tropopause); temperatures are °C at the interface, kelvin only for the gas law.

#include "platform/core/Math.h"

namespace propwash {

class Aerodynamics {
public:
    Aerodynamics() = delete;

    /// °C at `alt` m above sea level, for a sea-level temperature `sealLvlTemp` in °C.
    static float GetTemperature(float alt, float sealLvlTemp);
    /// Pa at `alt` m, for a sea-level temperature in °C. 0 at and above the altitude
    /// where the lapse rate reaches absolute zero (44 330 m for 15 °C).
    static float GetPressure(float alt, float seaLvlTemp);
    /// kg/m³ from a temperature in °C and a pressure in Pa; 0 at or below absolute zero.
    static float GetAirDensity(float temp, float press);

    /// Lift in N (world), perpendicular to the flow and to the span. `velocity` is the
    /// element's velocity through the air (m/s, world), `wingDir` its span direction
    /// (world, pointing right for positive cl to lift upwards), `dens` kg/m³,
    /// `surface` m², `cl` the lift coefficient, `dmg` the part's integrity (1 intact,
    /// 0 destroyed; clamped to [0, 1]). Lift falls with the integrity's fourth power.
    static Vec3 ComputeLift(Vec3 velocity, Vec3 wingDir, float dens, float surface, float cl, float dmg);
    /// Drag in N (world), against the flow; grows linearly from the intact drag at
    /// integrity 1 to maxDrag times it at integrity 0 (`dmg` clamped to [0, 1]).
    static Vec3 ComputeDrag(Vec3 velocity, float dens, float surface, float cd, float dmg);

    /// An element's flow, taken once for its angle of attack, its lift and its drag.
    struct Airflow {
        explicit Airflow(Vec3 v) : velocity(v), direction(v.Normalized()), speedSq(v.SqrLength()) {}
        Vec3 velocity;   ///< m/s, world: the element's velocity through the air
        Vec3 direction;  ///< unit velocity (zero when still)
        float speedSq;   ///< m²/s²
    };
    /// Lift plus drag in N (world), exactly ComputeLift(...) + ComputeDrag(...) for the same
    /// arguments; `span` is the span direction already normalised. For the many strips of a
    /// step, which share one span direction.
    static Vec3 ComputeLiftAndDrag(const Airflow& flow, Vec3 span, float dens, float surface, float cl, float cd,
                                   float dmg);

    /// Largest control deflection in degrees at `speed` m/s that loads the surface no
    /// more than full deflection `maxAngle` (degrees, sign ignored) does at `effSpeed`
    /// m/s. At or below effSpeed (and at speed 0) the full |maxAngle| is allowed.
    static float MaxDeflection(float speed, float effSpeed, float maxAngle);

    static constexpr float temperatureLapseRate = 0.0065f;  ///< °C/m, drop per metre of altitude
    static constexpr float airConstant = 287.0f;            ///< J/(kg·K), specific gas constant of air
    static constexpr float kelvin = 273.15f;                ///< K at 0 °C
    static constexpr float SeaLvlPressure = 101325.0f;      ///< Pa
    static constexpr float maxDrag = 3.0f;                  ///< drag multiplier of a destroyed surface
    static constexpr float pressureExponent = 5.25f;        ///< exponent of the barometric formula
};

}  // namespace propwash
