#include "flight/ControlSurface.h"

#include <algorithm>
#include <cmath>

#include "flight/Aerodynamics.h"
#include "flight/math/Mathv.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"

namespace propwash {

void ControlSurface::Reflect(Fields& f) {
    Airframe::Reflect(f);
    f("miniFoil", miniFoil)("controlState", controlState)("controlAngle", controlAngle);
    f("sinControlAngle", sinControlAngle)("maxDeflection", maxDeflection)("minDeflection", minDeflection);
    f("effectiveSpeed", effectiveSpeed).Range(0, 1e4);
}

void ControlSurface::Initialize(ObjectData* d, bool firstTime) {
    Airframe::Initialize(d, firstTime);
    if (firstTime) miniFoil.Init(transform());
    const GameObject* shape = miniFoil.tr.get();
    hinge_ = shape ? shape->transform().localRotation() * Vec3::Right() : Vec3{};
}

float ControlSurface::DeflectionLimit(float command, float indicatedSpeed) const {
    const float full = command > 0 ? maxDeflection : minDeflection;
    if (indicatedSpeed > effectiveSpeed) return Aerodynamics::MaxDeflection(indicatedSpeed, effectiveSpeed, full);
    return std::fabs(full);
}

void ControlSurface::OnStep() {
    if (!aircraft) {
        miniFoil.CalculateAerofoilStructure();
        miniFoil.ApplyForces(*this);
        return;
    }
    // The command comes from rate-limited pilot inputs; a bad one must not turn the model.
    const float command = std::isfinite(controlState) ? controlState : 0;
    const ObjectData* d = data.get();
    const float full = command > 0 ? maxDeflection : minDeflection;
    const float limit = DeflectionLimit(command, d ? d->InAirSpeed() : 0);
    controlAngle = std::clamp(full * command, -limit, limit);
    sinControlAngle = std::sin(-controlAngle * kDegToRad);

    // The model: turned from its rest pose (no local rotation) about the hinge, through
    // its own pivot. The outline is left alone while attached: only the torn-off surface
    // flies on it.
    if (hinge_ == Vec3{}) return;
    const Quat pose = Quat::AngleAxis(controlAngle, hinge_);
    // An unchanged deflection leaves the pose, and the physics' walk of moved transforms,
    // alone (the transform keeps the pose normalised).
    Transform& t = transform();
    if (pose.Normalized() != t.localRotation()) t.SetLocalRotation(pose);
}

float ControlSurface::ChordLength() const {
    if (const GameObject* shape = miniFoil.tr.get()) return shape->transform().localScale().z;
    // Not initialised yet (its owner may build first): the shape child by its name.
    const std::string name = gameObject().name() + " Shape";
    for (const Transform* c : transform().children())
        if (c->gameObject().name() == name) return c->localScale().z;
    return 0;
}

}  // namespace propwash
