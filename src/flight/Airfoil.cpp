#include "flight/Airfoil.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "flight/Aerodynamics.h"
#include "flight/AirfoilPreset.h"
#include "flight/AirfoilSkin.h"
#include "flight/ControlSurface.h"
#include "flight/Flap.h"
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

namespace {

constexpr float ripSpeedInWater = 83.333336f;  // m/s (300 km/h): faster, a dipping section is torn off

/// The forward offset per unit of span of a line swept by `angle` degrees.
float SweepSlope(float angle) { return 1 / std::tan((90 - angle) * kDegToRad); }

}  // namespace

void Subdivision::Reflect(Fields& f) {
    f("control", control)("slatAffected", slatAffected)("area", area).Range(0, 1e4)("chord", chord).Range(0, 1e3);
    f("csFraction", csFraction)("csFractionSqrt", csFractionSqrt)("quad", quad);
}

void Airfoil::Reflect(Fields& f) {
    Airframe::Reflect(f);
    f("subdivisions", subdivisions)("left", left)("airfoil", airfoil)("skin", skin)("parent", parent);
    f("child", child)("root", root)("tr", tr)("angle", angle)("tipWidth", tipWidth).Range(0, 1e4);
    f("totalArea", totalArea).Range(0, 1e4);
    f("subPos", subPos)("subX", subX)("mainQuad", mainQuad)("wingSpan", wingSpan).Range(0, 1e3);
    f("controlSpeed", controlSpeed);
    f("controlState", controlState)("flapInput", flapInput)("controlSurface", controlSurface)("flaps", flaps);
    f("flapsTotalArea", flapsTotalArea).Range(0, 1e4)("flapsTotalMass", flapsTotalMass).Range(0, 1e6);
}

Vec3 Airfoil::TransformPointUnscaled(const Transform& t, Vec3 position) {
    return t.position() + t.rotation() * position;
}

namespace {

/// The section's shape transform (found or created) and its neighbours in the hierarchy:
/// the outer section is on the first child besides the shape, the inner one on the parent.
/// An outer section authored further down the children is still found (and reported by
/// ReportChildren), so that it is built rather than left without geometry.
void LinkSection(Airfoil& section) {
    GameObject* shape = section.tr.get();
    Transform& self = section.transform();
    section.tr = &FlightModel::AirfoilShapeTransform(self, shape ? &shape->transform() : nullptr).gameObject();
    const GameObject* shapeObject = section.tr.get();
    section.child = nullptr;
    for (const Transform* c : self.children())
        if (&c->gameObject() != shapeObject)
            if (Airfoil* outer = c->gameObject().Get<Airfoil>()) {
                section.child = outer;
                break;
            }
    section.parent = self.parent() ? self.parent()->gameObject().Get<Airfoil>() : nullptr;
}

/// Logs the authoring faults of a section's children: an outer section that is not the
/// first child besides the shape, and further sections beside it, which are never built.
void ReportChildren(const Airfoil& section) {
    const GameObject* shapeObject = section.tr.get();
    const Airfoil* outer = section.child.get();
    bool first = true;
    for (const Transform* c : section.transform().children()) {
        if (&c->gameObject() == shapeObject) continue;
        const Airfoil* a = c->gameObject().Get<Airfoil>();
        if (a && a == outer && !first)
            Log::Error(Cat(section.gameObject().name(), ": its outer section ", a->gameObject().name(),
                           " is not its first child"));
        else if (a && a != outer)
            Log::Error(Cat(section.gameObject().name(), ": ", a->gameObject().name(),
                           " is a second outer section and is never built"));
        first = false;
    }
}

/// Whether the section has a strip of `kind`.
bool HasStrips(const Airfoil& section, Subdivision::ControlAffected kind) {
    return std::any_of(section.subdivisions.begin(), section.subdivisions.end(),
                       [kind](const Subdivision& s) { return s.control == kind; });
}

}  // namespace

void Airfoil::CheckRootLinks() {
    if (!KeepLinkedPart(*this, controlSurface.handle(), controlSurface.get(), "aileron"))
        controlSurface.Reset();
    else if (!controlSurface)
        Log::Error(Cat(gameObject().name(), " has no aileron: its wing cannot roll"));
    std::erase_if(flaps, [this](const Ref<Flap>& f) { return !KeepLinkedPart(*this, f.handle(), f.get(), "flap"); });
    std::erase_if(flaps, [](const Ref<Flap>& f) { return !f; });
}

void Airfoil::Initialize(ObjectData* d, bool firstTime) {
    Airframe::Initialize(d, firstTime);
    if (!material) return;  // logged by Part
    LinkSection(*this);
    const bool hasParent = bool(parent), hasChild = bool(child);
    if (firstTime) {
        ReportChildren(*this);
        if (!hasParent) CheckRootLinks();
        vital = hasChild;
        if (const OrvAircraft* a = aircraft.get()) {
            wingSpan = a->wingSpan;
            maxG = a->maxG * FlightModel::OverGCoeff(hasParent, hasChild);
            maxSpeed = a->maxSpeed * FlightModel::OverSpeedCoeff(hasParent, hasChild);
        }
    }
    if (hasParent) return;  // the root builds the whole chain

    root = this;
    CalculateAerofoilStructure();
    totalArea = area;
    std::vector<Airfoil*> chain;
    if (Airfoil* c = child.get()) chain = c->gameObject().GetAllInChildren<Airfoil>(true);
    for (const Airfoil* s : chain) totalArea += s->area;
    chain.insert(chain.begin(), this);
    for (Airfoil* s : chain) {
        s->root = this;
        s->airfoil = airfoil;
        s->controlSurface = controlSurface;
        s->totalArea = totalArea;
        s->flaps = flaps;
        // Hit points follow the area, which is known only once the chain is built.
        if (firstTime && s->aircraft && s->material) s->hp = s->area * s->material->hpPerSq;
        if (firstTime && flaps.empty() && HasStrips(*s, Subdivision::ControlAffected::Flap))
            Log::Error(Cat(s->gameObject().name(), " has flap strips but its wing has no flap"));
    }
    if (!airfoil) Log::Error(Cat(gameObject().name(), " has no airfoil preset: its wing produces no lift"));
}

void Airfoil::CalculateAerofoilStructure() {
    GameObject* shapeObject = tr.get();
    if (!shapeObject) return;
    Transform& shape = shapeObject->transform();
    left = SignShapeBySide(shape, aircraft ? &transform().root() : nullptr, false);
    Vec3 s = shape.localScale();

    if (const Airfoil* p = parent.get())
        if (const GameObject* parentShapeObject = p->tr.get()) {
            // The section's root chord is its parent's tip chord; incidence and sweep
            // follow the parent, the dihedral stays its own.
            const Transform& ps = parentShapeObject->transform();
            const Vec3 pscale = ps.localScale();
            shape.SetLocalScale({s.x, 1, pscale.z * p->tipWidth / 100});
            const Vec3 pe = ps.localEulerAngles(), own = shape.localEulerAngles();
            shape.SetLocalEulerAngles({pe.x, pe.y, own.z});
            s = shape.localScale();
            const Quat pq = ps.rotation();
            shape.SetPosition(ps.position() + pq * Vec3::Right() * (pscale.x * 0.5f) + shape.right() * (s.x * 0.5f) +
                              pq * Vec3::Forward() * (std::fabs(pscale.x) * SweepSlope(p->angle)));
        }

    area = TaperedArea(s, tipWidth);
    const std::size_t n = subdivisions.size();
    subPos.assign(n, Vec3{});
    subX = n > 0 ? std::fabs(s.x) / float(n) : 0;
    const ControlSurface* cs = controlSurface.get();
    const float controlChord = cs ? cs->ChordLength() : 0;
    const float slope = SweepSlope(angle);
    for (std::size_t i = 0; i < n; ++i) {
        const float along = (float(i) + 0.5f) * s.x / float(n);
        subPos[i] = {along - s.x * 0.5f, 0, std::fabs(along) * slope};
        Subdivision& sub = subdivisions[i];
        const float t = (float(i) + 0.5f) / float(n + 1);
        sub.chord = s.z + (s.z * tipWidth / 100 - s.z) * t;
        sub.area = sub.chord * subX;
        sub.csFraction = sub.chord != 0 ? controlChord / sub.chord : 0;
        sub.csFractionSqrt = std::sqrt(std::max(sub.csFraction, 0.0f));
    }

    if (Airfoil* c = child.get()) {
        // The outer section may not be initialised yet: give it what its geometry needs.
        LinkSection(*c);
        c->aircraft = aircraft;  // same object: the side follows from the aircraft's frame
        c->parent = this;
        c->root = root;
        c->airfoil = airfoil;
        c->controlSurface = controlSurface;
        c->flaps = flaps;
        c->CalculateAerofoilStructure();
    }
}

void Airfoil::OnFrame() {
    if (parent) return;
    const OrvAircraft* a = aircraft.get();
    flapInput = a ? a->flapsInput : 0;
    ControlSurface* cs = controlSurface.get();
    if (!a || !cs) return;
    controlState = Mathv::MoveTowards(controlState, left * a->rollInput, controlSpeed * scene().time().deltaTime);
    cs->controlState = controlState;
}

void Airfoil::OnStep() {
    // The strip tables live apart from the component: fetch them while the poses are composed.
    __builtin_prefetch(subPos.data());
    const char* strips = reinterpret_cast<const char*>(subdivisions.data());
    for (std::size_t b = 0; b < subdivisions.size() * sizeof(Subdivision); b += 64) __builtin_prefetch(strips + b);
    const GameObject* shapeObject = tr.get();
    RigidBody* body = rb.get();
    const ObjectData* d = data.get();
    if (!shapeObject || !body || !d) return;

    if (const AirfoilPreset* foil = airfoil) {
        // The aileron's and the flap's state live in other objects: fetch them while the
        // poses are composed.
        const ControlSurface* cs = controlSurface.get();
        const Flap* firstFlap = flaps.empty() ? nullptr : flaps.front().get();
        if (cs) {
            __builtin_prefetch(&cs->ripped);
            __builtin_prefetch(&cs->sinControlAngle);
        }
        if (firstFlap) __builtin_prefetch(&firstFlap->ripped);

        const Transform& shape = shapeObject->transform();
        const Quat q = shape.rotation();
        const Vec3 origin = shape.position();
        const Vec3 right = q * Vec3::Right(), forward = q * Vec3::Forward();
        const Vec3 span = right.Normalized();
        // The body's motion, read once: a strip moves as the body's point under its centre.
        const Vec3 bodyVelocity = body->velocity(), spin = body->angularVelocity();
        const Vec3 centerOfMass = body->worldCenterOfMass();

        const AirfoilSkin* sk = skin.get();
        const float dmg = sk ? sk->structureDamage : structureDamage;
        const bool aileron = cs && !cs->ripped;
        const float slope = foil->gradient();
        const float ailLift = aileron && std::isfinite(slope) ? cs->sinControlAngle * slope : 0;
        const bool flapsWork = firstFlap && !firstFlap->ripped;
        // Flaps up, the blend towards the flaps-down curves gives the clean values.
        const bool flapsDown = flapsWork && !(flapInput <= 0);
        // Induced drag with aspect ratio span² / (2·totalArea); near the ground it falls
        // by the ground-effect factor.
        const float denominator = wingSpan * wingSpan * std::numbers::pi_v<float> * foil->oswaldCoeff;
        const float inducedFactor = denominator > 0 ? totalArea * 2 / denominator : 0;
        const float groundEffect = d->groundEffect >= 1 ? d->groundEffect : 1;
        const float density = d->airDensity;
        const std::size_t n = std::min(subdivisions.size(), subPos.size());
        for (std::size_t i = 0; i < n; ++i) {
            const Subdivision& sub = subdivisions[i];
            const Vec3 p = origin + q * subPos[i];
            const Aerodynamics::Airflow flow(
                Mathv::ProjectOnPlane(bodyVelocity + Cross(spin, p - centerOfMass), right));
            const float aoa = Mathv::SignedAngle(forward, flow.direction, right);
            float cl, cd;
            if (sub.control == Subdivision::ControlAffected::Flap && flapsDown) {
                cl = foil->Cl(aoa, flapInput);
                cd = foil->Cd(aoa, flapInput);
            } else {
                cl = foil->Cl(aoa);
                cd = foil->Cd(aoa);
                if (sub.control == Subdivision::ControlAffected::Main) cl += ailLift * sub.csFractionSqrt;
            }
            if (p.y > 0) {
                const float cdTotal = cd + cl * cl * inducedFactor / groundEffect;
                const Vec3 force = Aerodynamics::ComputeLiftAndDrag(flow, span, density, sub.area, cl, cdTotal, dmg);
                if (force.IsFinite()) body->AddForceAtPosition(force, p);
            } else if (!ripped && bodyVelocity.Length() > ripSpeedInWater) {
                Rip();  // may tear the section off onto a body of its own
                return;
            }
        }
    }

    const Vec3 position = transform().position();
    if (position.y < 0) {
        Transform& top = transform().root();
        const float x = top.InverseTransformPoint(shapeObject->transform().position()).x;
        Floating(body->worldCenterOfMass() + top.right() * (x * 0.5f));
    }
    ForcesStress(true, true);
}

}  // namespace propwash
