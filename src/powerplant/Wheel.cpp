#include "powerplant/Wheel.h"

#include <algorithm>
#include <cmath>

#include "flight/math/Mathv.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelContact.h"
#include "platform/render/ParticleEmitter.h"

namespace propwash {

void Wheel::Reflect(Fields& f) {
    Airframe::Reflect(f);
    f("brake", brake)("splitBraking", splitBraking)("brakeTorque", brakeTorque).Range(0, 1e7);
    f("steering", steering)("maxSteerAngle", maxSteerAngle).Range(0, 90)("maxSteerSpeed", maxSteerSpeed).Range(0, 1e3);
    f("brakeEffect", brakeEffect)("wheel", wheel);
    f("defaultLocalRot", defaultLocalRot)("defaultLocalPos", defaultLocalPos)("rootPos", rootPos);
    f("meshCollider", meshCollider)("brakeDust", brakeDust);
}

void Wheel::Initialize(ObjectData* d, bool firstTime) {
    Airframe::Initialize(d, firstTime);
    Transform& self = transform();
    if (firstTime) {
        meshCollider = gameObject().Get<Collider>();
        if (brake)
            if (const GameObject* effect = brakeEffect.get()) {
                GameObject* dust = scene().Clone(*effect, self.position(), Quat::Identity(), &gameObject());
                if (dust) brakeDust = dust->GetInChildren<ParticleEmitter>(true);
            }
        const Transform* pivot = self.parent();
        defaultLocalRot = pivot ? pivot->localRotation() : Quat::Identity();
        defaultLocalPos = self.localPosition();
        const OrvAircraft* a = aircraft.get();
        const Transform& frame = a ? a->transform() : self.root();
        rootPos = frame.InverseTransformPoint(self.position());
        if (const WheelContact* c = wheel.get()) {
            contactInModel = c->transform().IsChildOf(self);
            contactInPivot = pivot && c->transform().IsChildOf(*pivot);
        }
    }
    if (Collider* c = meshCollider.get()) c->isTrigger = !ripped;
}

void Wheel::Rip() {
    if (ripped) return;
    Airframe::Rip();
    if (ParticleEmitter* dust = brakeDust.get()) dust->Stop();
    if (WheelContact* c = wheel.get()) {
        // Off at once, so that no further step pushes on anything through it.
        c->SetEnabled(false);
        // A contact on the wheel's own object would take the torn-off wheel with its object.
        if (transform().IsChildOf(c->transform()))
            scene().Destroy(c);
        else
            scene().Destroy(&c->gameObject());
    }
    scene().Destroy(this);
}

void Wheel::OnFrame() {
    WheelContact* contact = wheel.get();
    const OrvAircraft* a = aircraft.get();
    if (ripped || !contact || !a) return;
    const float dt = scene().time().deltaTime;
    contact->motorTorque = contact->isGrounded() ? motorTorque : 0.0f;
    if (brake) Braking(*a, *contact, dt);
    if (steering) Steer(*a, *contact, dt);

    WheelHit hit;
    if (contact->GetGroundHit(hit) && hit.force > contact->spring) {
        if (Airframe* part = gameObject().GetInParents<Airframe>()) part->Rip();
        if (ripped) return;
    }
    MoveModel(*contact, dt);
}

void Wheel::Braking(const OrvAircraft& a, WheelContact& contact, float dt) {
    const float split = splitBraking && a.groundYawing ? -Mathv::SignNoZero(rootPos.x) * a.yawInput : 0.0f;
    float b = std::max(a.brake, split);
    RigidBody* body = rb.get();
    if (body && body->velocity().Length() < parkingSpeed && !a.enginesOn) b = 1;
    contact.brakeTorque = b * brakeTorque;

    const bool grounded = contact.isGrounded();
    // The brakes pull the ground back under the nose: a torque about the right axis, as an
    // impulse of this frame's share, so that the effect holds at any frame rate and a
    // paused frame adds nothing. It fades out towards a standstill, where a brake that
    // holds a stopped wheel makes no moment by itself. A body asleep rests with it already
    // balanced, and any push would wake it.
    if (grounded && body && dt > 0 && !body->IsSleeping()) {
        const float rolling = std::clamp(body->velocity().Length() / brakePitchSpeed, 0.0f, 1.0f);
        body->AddTorque(a.transform().right() * (contact.brakeTorque * rolling * dt), ForceMode::Impulse);
    }

    if (ParticleEmitter* dust = brakeDust.get()) {
        const bool raise = b > dustBrake && grounded;
        if (raise && !dust->isPlaying()) dust->Play();
        if (!raise && dust->isPlaying()) dust->Stop();
    }
}

void Wheel::Steer(const OrvAircraft& a, WheelContact& contact, float dt) {
    const ObjectData* d = data.get();
    const float speed = d ? d->GroundSpeed() : 0.0f;
    const float fade = maxSteerSpeed > 0 ? std::clamp((maxSteerSpeed - speed) / maxSteerSpeed, 0.0f, 1.0f) : 0.0f;
    // A wheel ahead of the centre and one behind it steer opposite ways for the same rudder.
    const float target = -(fade * a.yawInput * maxSteerAngle * Mathv::SignNoZero(rootPos.z));
    const float t = std::clamp(steerRate * dt, 0.0f, 1.0f);
    contact.steerAngle += (target - contact.steerAngle) * t;

    Transform* pivot = transform().parent();
    if (!pivot || contactInPivot) return;
    // Set only when it turns: a pose set anew counts as moved, and the physics then
    // pushes the colliders below it again.
    const Quat turned = defaultLocalRot * Quat::AngleAxis(contact.steerAngle, Vec3::Up());
    if (turned.Normalized() != pivot->localRotation()) pivot->SetLocalRotation(turned);
}

void Wheel::MoveModel(WheelContact& contact, float dt) {
    if (contactInModel || !(dt > 0)) return;
    Transform& self = transform();
    // Off the ground the model eases back to its rest place on the leg; once there it stays
    // put (a retracted or airborne wheel sets no pose a frame: a pose set anew counts as
    // moved, and the physics then pushes the colliders below it again).
    const bool grounded = contact.isGrounded();
    if (grounded || self.localPosition() != defaultLocalPos) {
        Vec3 target;
        if (grounded) {
            Quat poseRotation;
            contact.GetWorldPose(target, poseRotation);
        } else {
            const Transform* parent = self.parent();
            target = parent ? parent->TransformPoint(defaultLocalPos) : defaultLocalPos;
        }
        const Vec3 position = self.position();
        const Vec3 toTarget = target - position;
        const float distance = toTarget.Length();
        const float reach = suspensionSpeed * dt;
        if (distance > reach)
            self.SetPosition(position + toTarget * (reach / distance));
        else if (grounded)
            self.SetPosition(target);
        else
            self.SetLocalPosition(defaultLocalPos);  // at rest exactly, not within a rounding of it
    }

    // rpm · 360° / 60 s per second; a wheel that does not turn keeps its pose.
    const float spin = contact.rpm() * 6 * dt;
    const Quat turned = self.localRotation() * Quat::AngleAxis(spin, Vec3::Up());
    if (turned.Normalized() != self.localRotation()) self.SetLocalRotation(turned);
}

}  // namespace propwash
