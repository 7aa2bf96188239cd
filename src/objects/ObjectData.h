#pragma once
// ObjectData: the data component on the root of every simulated object (and of every
// piece torn off one). Initialize() gathers the object's elements and parts, gives
// each its references, sums their masses and sets up the rigid body. Every physics
// step it then measures the flight state that the rest of the simulation reads
// instead of recomputing it: complex objects get mass, altitude and heading;
// aircraft also get the air data, attitude, slip and attack angles, accelerations,
// g-load, water drag and the ground-effect factor. Plain and simple objects measure
// nothing.
//
// Angles are degrees, lengths metres, speeds m/s; "world" is the scene frame, y up.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace propwash {

class AVM;
class OrvAircraft;
class OrvComplex;
class OrvObject;
class OrvSimple;
class Part;
class RigidBody;
class Weather;

class ObjectData : public Component {
    PROPWASH_COMPONENT(ObjectData)
public:
    static constexpr float gInterval = 0.3f;         ///< s, the g-load is averaged over just over this
    static constexpr int orvObjectLayer = 9;         ///< "OrvObject": the layer weapons' rays select
    static constexpr float waterLevel = 1;           ///< m: below this world height the object is ditched
    static constexpr float waterDrag = 1;            ///< 1/s, linear drag of a ditched object
    static constexpr float waterAngularDrag = 0.5f;  ///< 1/s, angular drag of a ditched object
    /// The ground-effect factor is held at its value for a height of this share of the
    /// span, so that at or below the terrain it stays finite.
    static constexpr float minGroundEffectHeight = 0.1f;

    /// Finds the object's components, sets its layer and rigid body, and initialises
    /// every element of the hierarchy in order, summing their masses into `mass`.
    void Initialize(bool firstTime);
    void OnStep() override;

    /// m/s, the rigid body's speed.
    float GroundSpeed() const;
    /// m/s; the air is still, so it is the ground speed.
    float TrueAirSpeed() const { return GroundSpeed(); }
    /// m/s, the ground speed scaled by √(airDensity / seaLevelAirDensity): what the
    /// instruments and the structure limits use.
    float InAirSpeed() const;
    /// m/s, positive climbing.
    float VerticalSpeed() const;

    /// (k + 1) / k with k = 33·(height / span)^1.5, height held at no less than
    /// minGroundEffectHeight spans; 1 without a positive span.
    static float GroundEffect(float relativeAltitude, float wingSpan);

    /// What the object is, by the object component on its root; ordered, since complex
    /// objects and aircraft share the flight measurements.
    enum class Type : int32_t {
        Plain = 0,    ///< no object component here: a piece torn off an object
        Simple = 1,   ///< an OrvSimple, resting on the terrain's body
        Complex = 2,  ///< an OrvComplex with a body of its own
        Aircraft = 3  ///< an OrvAircraft, a complex object that flies
    };

    // Structure.
    Type type = Type::Plain;
    Ref<OrvObject> orvObject;
    Ref<OrvSimple> simple;
    Ref<OrvComplex> complex;  ///< also set for an aircraft
    Ref<OrvAircraft> aircraft;
    std::vector<Ref<Part>> parts;  ///< every Part of the hierarchy, in hierarchy order
    Ref<AVM> avm;                  ///< the first audio-visual manager of the hierarchy
    Ref<RigidBody> rb;             ///< the object's body; a simple object uses the terrain's
    Ref<Weather> weather;          ///< the scene's weather
    float mass = 3000;             ///< kg, total mass of the elements; written to the body each step

    // Flight data, measured every physics step.
    Vec3 acceleration;                ///< m/s², world, change of velocity over the last step
    Vec3 angularAcceleration;         ///< rad/s², world, change of angular velocity over the last step
    float truegForce = 0;             ///< g, instantaneous load factor along the object's up axis
    float gForce = 1;                 ///< g, load factor averaged over the last interval
    float relativeAltitude = 5;       ///< m above the terrain under the object
    float altitude = 5;               ///< m above sea level, never below 0
    float airDensity = 1.3f;          ///< kg/m³ at altitude
    float seaLevelAirDensity = 1.3f;  ///< kg/m³ at sea level for the day's temperature
    float ambientTemperature = 20;    ///< °C at altitude
    float ambientPressure = 101325;   ///< Pa at altitude
    float headingDirection = 0;       ///< degrees in [0, 360), clockwise from above: 0 along +z, 90 along +x
    float pitchAngle = 0;             ///< degrees in (-180, 180], positive nose down
    float bankAngle = 0;              ///< degrees in (-180, 180], positive with the right wing raised
    float angleOfSlip = 0;            ///< degrees, positive when the velocity points right of the nose
    float angleOfAttack = 0;          ///< degrees, positive when the velocity points below the nose
    float groundEffect = 1;           ///< factor on the wings' drag near the ground

protected:
    Vec3 prevAng;  ///< rad/s, angular velocity at the previous step
    Vec3 prevVel;  ///< m/s, velocity at the previous step

private:
    /// Mass, altitude, heading. `position` m, world; `euler` the object's Euler angles.
    void BasicMeasurements(RigidBody& body, Vec3 position, Vec3 euler);
    /// Everything an aircraft's parts and crew read, after the basic measurements.
    void AircraftMeasurements(RigidBody& body, Vec3 position, Quat rotation, Vec3 euler);

    float totalG = 0;         ///< g·s, integral of truegForce over the current interval
    float gForceCounter = 0;  ///< s elapsed in the current interval
};

}  // namespace propwash
