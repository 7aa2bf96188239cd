#include "flight/Stabilizer.h"

#include <algorithm>
#include <cmath>

#include "flight/Aerodynamics.h"
#include "flight/AirfoilPreset.h"
#include "flight/ControlSurface.h"
#include "flight/PartLinks.h"
#include "flight/SurfaceShape.h"
#include "flight/math/Mathv.h"
#include "objects/FlightModel.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "objects/PartMaterial.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/physics/RigidBody.h"

namespace propwash {

void Stabilizer::Reflect(Fields& f) {
    Airframe::Reflect(f);
    f("airfoil", airfoil)("tr", tr)("angle", angle)("tipWidth", tipWidth).Range(0, 1e4)("left", left);
    f("rudder", rudder);
    f("controlSurface", controlSurface)("csFractionSqrt", csFractionSqrt)("controlSpeed", controlSpeed);
    f("controlState", controlState);
}

void Stabilizer::Initialize(ObjectData* d, bool firstTime) {
    Airframe::Initialize(d, firstTime);
    if (!material) return;  // logged by Part
    GameObject* shape = tr.get();
    tr = &FlightModel::AirfoilShapeTransform(transform(), shape ? &shape->transform() : nullptr).gameObject();
    if (!airfoil) Log::Error(Cat(gameObject().name(), " has no airfoil preset: it produces no lift"));
    if (!firstTime) return;
    // A fin without a rudder is fine; a reference that leads nowhere is not.
    if (!KeepLinkedPart(*this, controlSurface.handle(), controlSurface.get(), "control surface"))
        controlSurface.Reset();
    vital = false;
    const OrvAircraft* a = aircraft.get();
    if (a) maxG = a->maxG * 1.5f;
    CalculateAerofoilStructure();
    if (a) hp = area * material->hpPerSq;  // the area is known only now
}

void Stabilizer::CalculateAerofoilStructure() {
    GameObject* shapeObject = tr.get();
    if (!shapeObject) return;
    Transform& shape = shapeObject->transform();
    // Torn off, the aircraft's frame is gone: the fin flag stays as it was.
    const Transform* top = aircraft ? &transform().root() : nullptr;
    if (top) rudder = std::fabs(top->InverseTransformDirection(shape.right()).y) > 0.9f;
    left = SignShapeBySide(shape, top, rudder);
    const Vec3 s = shape.localScale();
    area = TaperedArea(s, tipWidth);
    const float tipChord = s.z * tipWidth / 100;
    const ControlSurface* cs = controlSurface.get();
    const float fraction = cs && tipChord != 0 ? std::fabs(cs->ChordLength() / tipChord) : 0.0f;
    csFractionSqrt = std::isfinite(fraction) ? std::sqrt(fraction) : 0.0f;
}

void Stabilizer::OnFrame() {
    const OrvAircraft* a = aircraft.get();
    ControlSurface* cs = controlSurface.get();
    if (!a || !cs) return;
    const float target = rudder ? a->yawInput : a->pitchInput;
    controlState = Mathv::MoveTowards(controlState, target, controlSpeed * scene().time().deltaTime);
    cs->controlState = controlState;
}

void Stabilizer::OnStep() {
    const GameObject* shapeObject = tr.get();
    RigidBody* body = rb.get();
    const ObjectData* d = data.get();
    if (shapeObject && body && d && airfoil) {
        // The control surface's state lives in another object: fetch it while the pose is composed.
        const ControlSurface* cs = controlSurface.get();
        if (cs) {
            __builtin_prefetch(&cs->ripped);
            __builtin_prefetch(&cs->sinControlAngle);
        }
        const Transform& shape = shapeObject->transform();
        Vec3 p;
        Quat q;
        shape.GetPositionAndRotation(p, q);
        const Vec3 right = q * Vec3::Right(), forward = q * Vec3::Forward();
        // Spanwise flow removed first, so the angle does not flip as the sideslip crosses 0.
        const Aerodynamics::Airflow flow(Mathv::ProjectOnPlane(body->GetPointVelocity(p), right));
        const float aoa = Mathv::SignedAngle(forward, flow.direction, right);
        float cl = airfoil->Cl(aoa);
        if (cs && !cs->ripped) {
            const float slope = airfoil->gradient();
            if (std::isfinite(slope)) cl += csFractionSqrt * slope * cs->sinControlAngle;
        }
        const float cd = airfoil->Cd(aoa);
        float density = d->airDensity;
        if (p.y < 0) {  // under water: drag only
            density = 1000;
            cl = 0;
        }
        const Vec3 force =
            Aerodynamics::ComputeLiftAndDrag(flow, right.Normalized(), density, area, cl, cd, structureDamage);
        if (force.IsFinite()) body->AddForceAtPosition(force, p);
    }
    ForcesStress(true, true);
}

}  // namespace propwash
