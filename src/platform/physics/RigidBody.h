#pragma once
// RigidBody: makes its object (usually the root of a hierarchy) a simulated body.
// Its colliders, and those of its descendants that have no RigidBody of their own,
// form one compound shape. The object's Transform stays authoritative for game
// code: the world writes the body's pose into it after each step, and a pose that
// game code set is pushed into the simulation before the next one.
//
// The authored fields below are read by the world before every step, so game code
// may change them at any time (the flight model sets `mass` every step).
// Forces accumulate and act during the next step. Non-finite forces, torques,
// velocities and poses are refused and logged once per body.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace propwash {

struct PhysicsBody;
class WheelContact;

enum class ForceMode {
    Force,           ///< N (or N·m), acts over the step, scaled by the mass
    Impulse,         ///< N·s (or N·m·s), applied at once
    VelocityChange,  ///< m/s (or rad/s), applied at once, whatever the mass
    Acceleration,    ///< m/s² (or rad/s²), acts over the step, whatever the mass
};

class RigidBody final : public Component {
    PROPWASH_COMPONENT(RigidBody)
public:
    ~RigidBody() override;
    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    /// m/s, world. A kinematic body's follows its Transform's motion; setting it has no effect.
    Vec3 velocity() const { return velocity_; }
    void SetVelocity(Vec3 v);
    /// rad/s, world.
    Vec3 angularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(Vec3 w);
    /// m/s, world velocity of the body's material point now at `worldPoint`.
    Vec3 GetPointVelocity(Vec3 worldPoint) const;
    /// m, world position of the centre of mass.
    Vec3 worldCenterOfMass() const;

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// `force` in the object's axes.
    void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// `force` (world) applied at `worldPoint`: it also turns the body about its centre of mass.
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    /// `torque` in the object's axes.
    void AddRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    /// Fixes the centre of mass (m, object frame) instead of taking it from the colliders.
    void SetCenterOfMass(Vec3 local);
    void ResetCenterOfMass() { automaticCenterOfMass = true; }
    /// Fixes the diagonal inertia tensor (kg·m², object axes) instead of taking it from the colliders.
    void SetInertiaTensor(Vec3 diagonal);
    void ResetInertiaTensor() { automaticInertiaTensor = true; }

    /// Asleep: not simulated until something wakes it (a non-zero force or velocity, a body
    /// running into it, game code moving it). Its wheels keep their last contact meanwhile.
    bool IsSleeping() const;
    void WakeUp();

    float mass = 1;             ///< kg
    float drag = 0;             ///< 1/s: velocity *= 1 / (1 + drag·dt) each step
    float angularDrag = 0.05f;  ///< 1/s: angular velocity *= 1 / (1 + angularDrag·dt) each step
    bool useGravity = true;
    bool isKinematic = false;          ///< moved only by its Transform; pushes dynamic bodies, feels nothing
    bool continuousCollision = false;  ///< sweep fast motion so thin walls are not tunnelled
    float sleepThreshold = 0.14f;      ///< m/s and rad/s: slower than this for 2 s and the body may sleep
    /// When set, the world keeps `centerOfMass` at the colliders' centre of mass (uniform density).
    bool automaticCenterOfMass = true;
    Vec3 centerOfMass;  ///< m, object frame
    /// When set, the world keeps `inertiaTensor` at the colliders' (uniform density, scaled by mass).
    bool automaticInertiaTensor = true;
    Vec3 inertiaTensor{1, 1, 1};  ///< kg·m², diagonal in the object's axes, about the centre of mass

private:
    friend class PhysicsWorld;
    friend class WheelContact;

    /// Logs the first refused value of this body; later ones are refused silently.
    void RefuseInput(const char* what);
    /// Force at a point that does not wake a sleeping body (the wheels' own support).
    void AddSupportForce(Vec3 force, Vec3 worldPoint);
    /// The world inertia tensor times `v` (kg·m²·v), with the object's current rotation.
    Vec3 WorldInertiaTimes(Vec3 v) const;

    PhysicsBody* entry_ = nullptr;
    Vec3 velocity_;         ///< m/s, world
    Vec3 angularVelocity_;  ///< rad/s, world
    bool velocitySet_ = false;
    bool angularVelocitySet_ = false;
    bool wake_ = false;
    bool refusedLogged_ = false;
    Vec3 force_;                      ///< N, world, accumulated for the next step
    Vec3 torqueAboutOrigin_;          ///< N·m, world, about the object's origin
    Vec3 impulse_;                    ///< N·s, world
    Vec3 angularImpulseAboutOrigin_;  ///< N·m·s, world, about the object's origin
};

}  // namespace propwash
