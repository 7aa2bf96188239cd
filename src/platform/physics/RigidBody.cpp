#include "platform/physics/RigidBody.h"

#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/physics/PhysicsWorld.h"

namespace propwash {
namespace {

bool IsZero(Vec3 v) { return v.x == 0 && v.y == 0 && v.z == 0; }

}  // namespace

RigidBody::~RigidBody() = default;

void RigidBody::Reflect(Fields& f) {
    f("mass", mass)("drag", drag)("angularDrag", angularDrag)("useGravity", useGravity)("isKinematic", isKinematic)(
        "continuousCollision", continuousCollision)("sleepThreshold", sleepThreshold)(
        "automaticCenterOfMass", automaticCenterOfMass)("centerOfMass", centerOfMass)(
        "automaticInertiaTensor", automaticInertiaTensor)("inertiaTensor", inertiaTensor);
}

void RigidBody::OnEnable() {
    if (PhysicsWorld* w = scene().physics()) w->Add(*this);
}

void RigidBody::OnDisable() {
    if (PhysicsWorld* w = scene().physics()) w->Remove(*this);
}

void RigidBody::RefuseInput(const char* what) {
    if (refusedLogged_) return;
    refusedLogged_ = true;
    Log::Error(Cat(gameObject().Path(), ": RigidBody refused a non-finite ", what,
                   "; later bad values on this body are refused without a message"));
}

void RigidBody::SetVelocity(Vec3 v) {
    if (!v.IsFinite()) return RefuseInput("velocity");
    velocity_ = v;
    velocitySet_ = true;
    if (!IsZero(v)) wake_ = true;
}

void RigidBody::SetAngularVelocity(Vec3 w) {
    if (!w.IsFinite()) return RefuseInput("angular velocity");
    angularVelocity_ = w;
    angularVelocitySet_ = true;
    if (!IsZero(w)) wake_ = true;
}

Vec3 RigidBody::worldCenterOfMass() const {
    return transform().TransformDirection(centerOfMass) + transform().position();
}

Vec3 RigidBody::GetPointVelocity(Vec3 worldPoint) const {
    return velocity_ + Cross(angularVelocity_, worldPoint - worldCenterOfMass());
}

Vec3 RigidBody::WorldInertiaTimes(Vec3 v) const {
    Quat q = transform().rotation();
    return q * Scale(inertiaTensor, q.Inverse() * v);
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    if (!force.IsFinite()) return RefuseInput("force");
    if (isKinematic) return;
    float m = mass > 0 && std::isfinite(mass) ? mass : 1;
    switch (mode) {
        case ForceMode::Force:
            force_ += force;
            break;
        case ForceMode::Acceleration:
            force_ += force * m;
            break;
        case ForceMode::Impulse:
            impulse_ += force;
            break;
        case ForceMode::VelocityChange:
            impulse_ += force * m;
            break;
    }
    if (!IsZero(force)) wake_ = true;
}

void RigidBody::AddRelativeForce(Vec3 force, ForceMode mode) {
    if (!force.IsFinite()) return RefuseInput("force");
    AddForce(transform().TransformDirection(force), mode);
}

void RigidBody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (!force.IsFinite() || !worldPoint.IsFinite()) return RefuseInput("force or point of application");
    if (isKinematic) return;
    float m = mass > 0 && std::isfinite(mass) ? mass : 1;
    Vec3 arm = worldPoint - transform().position();
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: {
            Vec3 f = mode == ForceMode::Force ? force : force * m;
            force_ += f;
            torqueAboutOrigin_ += Cross(arm, f);
            break;
        }
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            Vec3 j = mode == ForceMode::Impulse ? force : force * m;
            impulse_ += j;
            angularImpulseAboutOrigin_ += Cross(arm, j);
            break;
        }
    }
    if (!IsZero(force)) wake_ = true;
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!torque.IsFinite()) return RefuseInput("torque");
    if (isKinematic) return;
    switch (mode) {
        case ForceMode::Force:
            torqueAboutOrigin_ += torque;
            break;
        case ForceMode::Acceleration:
            torqueAboutOrigin_ += WorldInertiaTimes(torque);
            break;
        case ForceMode::Impulse:
            angularImpulseAboutOrigin_ += torque;
            break;
        case ForceMode::VelocityChange:
            angularImpulseAboutOrigin_ += WorldInertiaTimes(torque);
            break;
    }
    if (!IsZero(torque)) wake_ = true;
}

void RigidBody::AddRelativeTorque(Vec3 torque, ForceMode mode) {
    if (!torque.IsFinite()) return RefuseInput("torque");
    AddTorque(transform().TransformDirection(torque), mode);
}

void RigidBody::AddSupportForce(Vec3 force, Vec3 worldPoint) {
    if (!force.IsFinite() || !worldPoint.IsFinite() || isKinematic) return;
    force_ += force;
    torqueAboutOrigin_ += Cross(worldPoint - transform().position(), force);
}

void RigidBody::SetCenterOfMass(Vec3 local) {
    if (!local.IsFinite()) return RefuseInput("centre of mass");
    centerOfMass = local;
    automaticCenterOfMass = false;
}

void RigidBody::SetInertiaTensor(Vec3 diagonal) {
    if (!diagonal.IsFinite() || !(diagonal.x > 0 && diagonal.y > 0 && diagonal.z > 0))
        return RefuseInput("or non-positive inertia tensor");
    inertiaTensor = diagonal;
    automaticInertiaTensor = false;
}

bool RigidBody::IsSleeping() const {
    PhysicsWorld* w = entry_ ? scene().physics() : nullptr;
    return w && w->IsSleeping(*this);
}

void RigidBody::WakeUp() {
    wake_ = true;
    if (PhysicsWorld* w = entry_ ? scene().physics() : nullptr) w->WakeUp(*this);
}

}  // namespace propwash
