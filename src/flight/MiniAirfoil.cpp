#include "flight/MiniAirfoil.h"

#include <cmath>

#include "flight/Aerodynamics.h"
#include "flight/AirfoilPreset.h"
#include "flight/SimplifiedAirfoil.h"
#include "flight/math/Mathv.h"
#include "objects/FlightModel.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "objects/Part.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/physics/RigidBody.h"

namespace propwash {

void Quadrangle::Reflect(Fields& f) {
    f("leadingTop", leadingTop)("leadingBot", leadingBot)("trailingTop", trailingTop)("trailingBot", trailingBot);
}

float Quadrangle::Area() const { return Mathv::SquareArea(leadingBot, leadingTop, trailingTop, trailingBot); }

void MiniAirfoil::Reflect(Fields& f) {
    f("airfoil", airfoil)("tr", tr)("mainQuad", mainQuad)("rootLiftPos", rootLiftPos)("tipLiftPos", tipLiftPos);
}

void MiniAirfoil::Init(Transform& transform) {
    GameObject* shape = tr.get();
    tr = &FlightModel::AirfoilShapeTransform(transform, shape ? &shape->transform() : nullptr).gameObject();
    CalculateAerofoilStructure();
}

void MiniAirfoil::CalculateAerofoilStructure() {
    const GameObject* shape = tr.get();
    if (!shape) return;
    const Transform& t = shape->transform();
    Vec3 p;
    Quat q;
    t.GetPositionAndRotation(p, q);
    const Vec3 r = q * Vec3::Right(), f = q * Vec3::Forward(), s = t.localScale();
    rootLiftPos = p - r * (s.x * 0.5f);
    tipLiftPos = rootLiftPos + r * s.x;
    mainQuad.leadingBot = rootLiftPos + f * (s.z * 0.25f);
    mainQuad.trailingBot = rootLiftPos - f * (s.z * 0.75f);
    mainQuad.leadingTop = tipLiftPos + f * (s.z * 0.25f);
    mainQuad.trailingTop = tipLiftPos - f * (s.z * 0.75f);
}

void MiniAirfoil::ApplyForces(Part& part) {
    const GameObject* shape = tr.get();
    RigidBody* body = part.rb.get();
    const ObjectData* d = part.data.get();
    if (!shape || !body || !d) return;
    const Transform& t = shape->transform();
    const Vec3 center = mainQuad.AerodynamicCenter();
    const Vec3 v = body->GetPointVelocity(center);
    float aoa = Mathv::SignedAngle(mainQuad.ChordLine(), v.Normalized(), mainQuad.LiftLine());
    // On an aircraft the side follows from where the element sits; a torn-off element,
    // authored mirrored on the left, carries its side in the sign of its span scale.
    float side;
    if (part.aircraft) {
        Transform& top = part.transform().root();
        side = Mathv::SignNoZero(top.InverseTransformPoint(t.position()).x);
    } else {
        side = Mathv::SignNoZero(t.localScale().x);
    }
    aoa *= side;
    const float density = center.y < 0 ? 40.0f : d->airDensity;  // kg/m³; below the water surface
    const float cl = airfoil ? airfoil->Cl(aoa) : SimplifiedAirfoil::ClSymmetric(aoa);
    const float cd = airfoil ? airfoil->Cd(aoa) : SimplifiedAirfoil::CdSymmetric(aoa);
    const float area = mainQuad.Area();
    const Vec3 force = Aerodynamics::ComputeLift(v, t.right(), density, area, cl, part.structureDamage) +
                       Aerodynamics::ComputeDrag(v, density, area, cd, part.structureDamage);
    if (force.IsFinite()) body->AddForceAtPosition(force, center);
}

}  // namespace propwash
