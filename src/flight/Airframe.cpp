#include "flight/Airframe.h"

#include <algorithm>
#include <cmath>

#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "objects/PartMaterial.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"
#include "platform/time/Time.h"

namespace propwash {

void Airframe::Reflect(Fields& f) {
    Part::Reflect(f);
    f("ripOnRip", ripOnRip)("vital", vital)("detachable", detachable)("area", area).Range(0, 1e4);
    f("brokenModel", brokenModel)("buoyancy", buoyancy)("maxG", maxG).Range(0, 1e3)("maxSpeed", maxSpeed).Range(0, 1e4);
    f("stress", stress)("randToughness", randToughness)("floatLevel", floatLevel);
}

void Airframe::Initialize(ObjectData* d, bool firstTime) {
    Part::Initialize(d, firstTime);
    if (!material) return;  // logged by Part; the part keeps its authored values
    const OrvAircraft* a = aircraft.get();
    if (!firstTime || !a) return;
    maxG = a->maxG * 1.5f;
    maxSpeed = a->maxSpeed;
    randToughness = scene().random().Range(0.8f, 1.3f);
    floatLevel = 10;
    hp = area * material->hpPerSq;
}

void Airframe::OnStep() {
    ForcesStress(true, false);
    if (buoyancy) Floating(transform().position());
}

void Airframe::ForcesStress(bool g, bool spd) {
    if (ripped || !detachable) return;
    const ObjectData* d = data.get();
    if (!d) return;
    const float dt = Time::fixedDeltaTime;
    const float a = std::sqrt(std::fabs(structureDamage));
    // Relative excess over each limit; a limit of 0 (or less) is not a limit.
    float termG = 0, termV = 0;
    if (g && maxG > 0) termG = dt * ((std::fabs(d->gForce) - a * maxG) / maxG) * 5;
    if (spd && maxSpeed > 0) termV = dt * ((d->InAirSpeed() - a * maxSpeed) / maxSpeed) * 10;
    const float change = std::max(termG, termV);
    if (!std::isfinite(change)) return;
    stress = std::clamp(stress + change, -1.0f, 5.0f);
    if (stress > 0) structureDamage -= dt * stress / (5 * std::max(randToughness, 0.01f));
    if (structureDamage < 0) {
        if (OrvAircraft* owner = aircraft.get()) owner->NoteDamage(OrvComplex::DamageCause::StructuralFailure);
        Rip();
    }
}

void Airframe::Floating(Vec3 center) {
    const float height = transform().position().y;
    if (!(height < 0)) return;
    RigidBody* body = rb.get();
    if (!body) return;
    const float depth = std::clamp(-height, 0.0f, 1.0f);
    float force = floatLevel * depth * Mass() * 10;  // N, upwards
    if (!aircraft) force /= 7;
    if (std::isfinite(force) && center.IsFinite()) body->AddForceAtPosition(Vec3::Up() * force, center);
    floatLevel = std::max(floatLevel - Time::fixedDeltaTime / 12, 1.0f);
}

void Airframe::Rip() {
    if (ripped) return;
    Part::Rip();
    if (vital)
        if (OrvAircraft* a = aircraft.get()) a->SetDestroyed();
    if (Part* other = ripOnRip.get()) other->Rip();
    if (detachable) {
        Detach();
    } else if (GameObject* broken = brokenModel.get()) {
        broken->SetActive(true);
        gameObject().SetActive(false);
    }
}

}  // namespace propwash
