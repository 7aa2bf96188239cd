#include "objects/ObjectData.h"

#include <algorithm>
#include <cmath>

#include "audio/AVM.h"
#include "environment/Weather.h"
#include "flight/Aerodynamics.h"
#include "flight/math/Mathv.h"
#include "game/GameManager.h"
#include "game/MapTool.h"
#include "objects/OrvAircraft.h"
#include "objects/OrvSimple.h"
#include "objects/Part.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"

namespace propwash {
namespace {

constexpr float kGravity = 9.81f;                  ///< m/s², for the load factor
constexpr float kDefaultSeaLevelTemperature = 15;  ///< °C when the scene has no weather
/// m/s: below this the projected velocity has no direction and the angle reads 0.
constexpr float kMinFlowSpeed = 1e-5f;

/// An Euler angle in [0, 360) as one in (-180, 180].
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

/// Angle from `forward` to the velocity projected on the plane normal to `axis`, about `axis`.
float FlowAngle(Vec3 forward, Vec3 velocity, Vec3 axis) {
    Vec3 projected = Mathv::ProjectOnPlane(velocity, axis);
    if (projected.Length() < kMinFlowSpeed) return 0;
    return Mathv::SignedAngle(forward, projected, axis);
}

}  // namespace

void ObjectData::Initialize(bool firstTime) {
    GameObject& self = gameObject();
    orvObject = self.Get<OrvObject>();
    simple = self.Get<OrvSimple>();
    complex = self.Get<OrvComplex>();
    aircraft = self.Get<OrvAircraft>();
    type = aircraft ? Type::Aircraft : complex ? Type::Complex : simple ? Type::Simple : Type::Plain;
    self.SetLayer(type < Type::Complex ? 0 : orvObjectLayer);
    weather = GameManager::weather;

    if (type == Type::Simple) {
        GameManager* gm = GameManager::gm.get();
        rb = gm ? gm->mapRb : Ref<RigidBody>();
    } else {
        RigidBody* body = self.Get<RigidBody>();
        rb = body ? body : self.Add<RigidBody>();
    }

    avm = self.GetInChildren<AVM>();
    const std::vector<ObjectElement*> elements = self.GetAllInChildren<ObjectElement>();
    parts.clear();
    for (Part* p : self.GetAllInChildren<Part>()) parts.push_back(p);

    // An element's initialisation may change `mass` itself; the sum goes on from there.
    // A fault in one element is logged with its name and the others still initialise.
    mass = 0;
    for (ObjectElement* e : elements) {
        e->gameObject().SetLayer(orvObjectLayer);
        scene().Guarded(*e, "Initialize", [&] {
            e->Initialize(this, firstTime);
            mass += e->Mass();
        });
    }

    if (type == Type::Simple) return;
    if (RigidBody* body = rb.get()) {
        body->mass = mass;
        body->angularDrag = 0;
        body->drag = 0;
        body->isKinematic = false;
        body->continuousCollision = true;
    }
}

void ObjectData::OnStep() {
    if (type < Type::Complex) return;
    RigidBody* body = rb.get();
    if (!body) return;
    // Complex objects and aircraft always carry their body on this object (Initialize
    // sees to it), so one pose serves every angle.
    const Transform& self = transform();
    const Vec3 position = self.position();
    const Quat rotation = self.rotation();
    const Vec3 euler = rotation.EulerAngles();
    BasicMeasurements(*body, position, euler);
    if (type == Type::Aircraft) AircraftMeasurements(*body, position, rotation, euler);
}

void ObjectData::BasicMeasurements(RigidBody& body, Vec3 position, Vec3 euler) {
    body.mass = mass;
    altitude = std::max(position.y, 0.0f);
    headingDirection = euler.y;
}

void ObjectData::AircraftMeasurements(RigidBody& body, Vec3 position, Quat rotation, Vec3 euler) {
    const float dt = Time::fixedDeltaTime;
    const Vec3 forward = rotation * Vec3::Forward();
    const Vec3 up = rotation * Vec3::Up();
    const Vec3 right = rotation * Vec3::Right();

    const Weather* w = weather.get();
    const float t0 = w ? w->localTemperature : kDefaultSeaLevelTemperature;
    ambientTemperature = Aerodynamics::GetTemperature(altitude, t0);
    ambientPressure = Aerodynamics::GetPressure(altitude, t0);
    airDensity = Aerodynamics::GetAirDensity(ambientTemperature, ambientPressure);
    seaLevelAirDensity = Aerodynamics::GetAirDensity(t0, Aerodynamics::SeaLvlPressure);

    pitchAngle = Signed(euler.x);
    const MapTool* map = GameManager::map.get();
    relativeAltitude = altitude - (map ? map->HeightAtPoint(position) : 0.0f);
    bankAngle = Signed(euler.z);

    const Vec3 v = body.velocity();
    angleOfSlip = FlowAngle(forward, v, up);
    angleOfAttack = FlowAngle(forward, v, right);

    const bool ditched = position.y < waterLevel;
    body.angularDrag = ditched ? waterAngularDrag : 0;
    body.drag = ditched ? waterDrag : 0;

    acceleration = (v - prevVel) / dt;
    truegForce = Dot(acceleration, up) / kGravity + up.y;
    totalG += dt * truegForce;
    gForceCounter += dt;
    if (gForceCounter > gInterval) {
        gForce = totalG / gForceCounter;
        totalG = 0;
        gForceCounter = 0;
    }
    prevVel = v;

    const Vec3 omega = body.angularVelocity();
    angularAcceleration = (omega - prevAng) / dt;
    prevAng = omega;

    const OrvAircraft* a = aircraft.get();
    groundEffect = GroundEffect(relativeAltitude, a ? a->wingSpan : 0);
}

float ObjectData::GroundEffect(float relativeAltitude, float wingSpan) {
    if (!(wingSpan > 0)) return 1;
    float ratio = std::max(relativeAltitude / wingSpan, minGroundEffectHeight);
    float k = 33 * ratio * std::sqrt(ratio);  // 33 · ratio^1.5
    return (k + 1) / k;
}

float ObjectData::GroundSpeed() const {
    const RigidBody* body = rb.get();
    return body ? body->velocity().Length() : 0;
}

float ObjectData::InAirSpeed() const {
    if (!(seaLevelAirDensity > 0) || !(airDensity > 0)) return 0;
    return GroundSpeed() * std::sqrt(airDensity / seaLevelAirDensity);
}

float ObjectData::VerticalSpeed() const {
    const RigidBody* body = rb.get();
    return body ? body->velocity().y : 0;
}

}  // namespace propwash
