#include "powerplant/LiquidTank.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "objects/ObjectData.h"
#include "objects/PartMaterial.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleEmitter.h"

namespace propwash {

LiquidTank::LiquidCircuit::LiquidCircuit(Part* holed, LiquidTank* tank, float speed)
    : part(holed), mainTank(tank), escapeSpeed(speed) {
    if (!holed || !tank) return;
    if (const GameObject* effect = tank->leakEffect.get()) {
        const Transform& t = holed->transform();
        GameObject* clone = holed->scene().Clone(*effect, t.position(), t.rotation(), &holed->gameObject());
        if (clone) {
            leak = clone->GetInChildren<ParticleEmitter>(true);
            if (ParticleEmitter* e = leak.get()) e->Stop(true);
        }
    }
}

ParticleEmitter* LiquidTank::LiquidCircuit::leakEffect() const { return leak.get(); }

void LiquidTank::LiquidCircuit::Damage(float caliber) {
    if (!(caliber > 0) || !std::isfinite(caliber)) return;
    const float radius = caliber / 2000;  // mm of diameter to m of radius
    holesArea += std::numbers::pi_v<float> * radius * radius;
}

void LiquidTank::LiquidCircuit::Leaking() {
    if (!(holesArea > 0)) {  // no holes: nothing drains and nothing shows
        if (ParticleEmitter* e = leak.get(); e && e->isPlaying()) e->Stop();
        return;
    }
    LiquidTank* tank = mainTank.get();
    if (!tank) return;
    const Time& time = tank->scene().time();
    const float dt = time.inStep ? Time::fixedDeltaTime : time.deltaTime;
    const float before = tank->fill();
    if (escapeSpeed > 0) tank->Consume(dt * holesArea * escapeSpeed * liquidDensity);
    ParticleEmitter* e = leak.get();
    if (!e) return;
    const bool leaking = before > 0 && !tank->burning;
    if (!leaking && e->isPlaying())
        e->Stop();
    else if (leaking && !e->isPlaying())
        e->Play();
}

void LiquidTank::Reflect(Fields& f) {
    Part::Reflect(f);
    f("capacity", capacity).Range(0, 1e6)("currentAmount", currentAmount).Range(0, 1e6);
    f("escapeSpeed", escapeSpeed).Range(0, 1e3)("leakEffect", leakEffect);
}

float LiquidTank::Mass() const { return std::max(currentAmount, 0.0f); }

float LiquidTank::EmptyMass() const { return 0; }

void LiquidTank::Initialize(ObjectData* d, bool firstTime) {
    Part::Initialize(d, firstTime);
    if (!firstTime) return;
    currentAmount = capacity;
    // Without a material the part keeps its authored hit points (logged by the part).
    if (material) hp = std::cbrt(capacity * capacity) * material->hpPerSq;
    circuit = std::make_unique<LiquidCircuit>(this, this, escapeSpeed);
    emptyMass = 0;
}

void LiquidTank::Damage(float damage, float caliber, float fireCoeff) {
    Part::Damage(damage, caliber, fireCoeff);
    if (circuit) circuit->Damage(caliber);
}

void LiquidTank::OnFrame() {
    if (circuit) circuit->Leaking();
}

float LiquidTank::Consume(float amount) {
    if (!(amount > 0)) return 0;  // also refuses NaN
    const float removed = std::min(amount, std::max(currentAmount, 0.0f));
    if (!(removed > 0)) return 0;
    currentAmount = std::max(currentAmount - removed, 0.0f);
    // The object's mass is written to its body every physics step: lower both, so the
    // lighter body holds from this moment on. A simple object rests on the terrain's
    // body, which is not its own to lighten.
    ObjectData* d = data.get();
    if (!d) return removed;
    d->mass -= removed;
    if (d->type != ObjectData::Type::Simple)
        if (RigidBody* body = rb.get()) body->mass -= removed;
    return removed;
}

float LiquidTank::fill() const { return capacity > 0 ? std::max(currentAmount, 0.0f) / capacity : 0; }

}  // namespace propwash
