#pragma once
// Wheel: the airframe part of one landing wheel. Rolling, suspension and tyre friction
// are the work of its WheelContact; every frame the wheel commands it: the wheel brake
// (with a parking brake when stopped with the engines off, and differential braking by
// rudder on the ground), steering that fades out with ground speed, a nose-down torque
// while braking on the roll, a rip when the ground hits harder than the suspension's spring rate,
// and the model's look (travel on the suspension, spin, the steering pivot, brake dust).
//
// Its transform is the model; its parent is the steering pivot. The contact belongs
// beside the model, not on it or below it, and outside the pivot: a contact that moved
// with the model would carry its own ray along with the suspension travel and the spin,
// and one inside the pivot would be steered twice. Placed so anyway, the model is left
// where the physics needs it (no travel or spin shown, or no pivot turn).
//
// The base airframe step (over-g stress, buoyancy) runs for it.

#include "flight/Airframe.h"
#include "platform/assets/TemplateRef.h"
#include "platform/core/Math.h"

namespace propwash {

class Collider;
class OrvAircraft;
class ParticleEmitter;
class WheelContact;

class Wheel final : public Airframe {
    PROPWASH_COMPONENT(Wheel)
public:
    static constexpr float motorTorque = 1;          ///< N·m on the contact while it touches the ground
    static constexpr float parkingSpeed = 1;         ///< m/s below which, engines off, the parking brake holds
    static constexpr float dustBrake = 0.1f;         ///< brake share above which a grounded wheel raises dust
    static constexpr float steerRate = 2;            ///< share per second of the way to the steering target
    static constexpr float suspensionSpeed = 0.02f;  ///< m/s the model follows the suspension at
    static constexpr float brakePitchSpeed = 2;      ///< m/s below which the brakes' nose-down torque fades to 0

    void Reflect(Fields& f) override;
    /// The airframe's initialisation; at the first, the wheel's collider, the brake dust
    /// (cloned from `brakeEffect` when the wheel brakes), the pivot's and the model's rest
    /// pose and the wheel's place in the aircraft. Every time, the collider is a trigger
    /// while the wheel is attached and solid once it is torn off.
    void Initialize(ObjectData* d, bool firstTime) override;
    /// Once: the airframe's rip, then the contact and this component go.
    void Rip() override;
    /// Commands the contact and moves the model; only on an aircraft with a contact.
    void OnFrame() override;

    bool brake = false;                ///< this wheel has a brake
    bool splitBraking = true;          ///< it also brakes differentially with the rudder on the ground
    float brakeTorque = 600;           ///< N·m at full brake
    bool steering = false;             ///< this wheel steers with the rudder
    float maxSteerAngle = 30;          ///< degrees at full rudder at rest
    float maxSteerSpeed = 16.666668f;  ///< m/s of ground speed (60 km/h) at which steering has faded to 0
    TemplateRef brakeEffect;           ///< dust while braking; cloned under the wheel at spawn
    Ref<WheelContact> wheel;           ///< the simulated wheel

private:
    /// The brake share this frame, the contact's brake torque from it, its pitch effect and the dust.
    void Braking(const OrvAircraft& a, WheelContact& contact, float dt);
    void Steer(const OrvAircraft& a, WheelContact& contact, float dt);
    void MoveModel(WheelContact& contact, float dt);

    Quat defaultLocalRot;            ///< the pivot's (parent's) local rotation at spawn
    Vec3 defaultLocalPos;            ///< m, the model's local position at spawn: the suspension at rest
    Vec3 rootPos;                    ///< m, the wheel's place in the aircraft's frame (its side, ahead or behind)
    Ref<Collider> meshCollider;      ///< the wheel's own collider, of any shape
    Ref<ParticleEmitter> brakeDust;  ///< the clone of `brakeEffect`
    bool contactInModel = false;     ///< the contact moves with the model
    bool contactInPivot = false;     ///< the contact turns with the pivot
};

}  // namespace propwash
