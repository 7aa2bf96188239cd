#include "powerplant/PistonEngine.h"

#include <algorithm>
#include <cmath>

#include "flight/math/Mathv.h"
#include "objects/FlightModel.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "platform/assets/Assets.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/render/MeshAsset.h"
#include "platform/render/ParticleEmitter.h"
#include "powerplant/EnginePreset.h"
#include "powerplant/FuelTank.h"
#include "powerplant/Propeller.h"
#include "powerplant/PropellerPreset.h"
#include "powerplant/Thermodynamics.h"

namespace propwash {

namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

void PistonEngine::Reflect(Fields& f) {
    Part::Reflect(f);
    f("preset", preset)("prop", prop)("exhaustMesh", exhaustMesh);
    f("rps", rps).Range(0, 1e5)("brakePower", brakePower)("consumption", consumption)("boostTime", boostTime);
    f("carburetorState", carburetorState).Range(-1, 1)("trueEngineVolume", trueEngineVolume).Range(0, 1);
    f("water", water)("oil", oil);
    f("currentTank", currentTank)("temperature", temperature)("waterTemperature", waterTemperature);
    f("oilTemperature", oilTemperature)("throttle", throttle)("boost", boost)("igniting", igniting);
    f("engineOn", engineOn);
}

float PistonEngine::Mass() const { return preset ? preset->weight : emptyMass; }

float PistonEngine::EmptyMass() const { return Mass(); }

void PistonEngine::Initialize(ObjectData* d, bool firstTime) {
    if (preset) material = preset->material;
    Part::Initialize(d, firstTime);
    burningRatios = FlightModel::BurningCollateralRatios(*this);
    if (!firstTime) return;

    const std::string& name = gameObject().name();
    waterCircuit =
        std::make_unique<LiquidTank::LiquidCircuit>(this, water.get(), water ? water->escapeSpeed * 0.5f : 0.0f);
    oilCircuit = std::make_unique<LiquidTank::LiquidCircuit>(this, oil.get(), oil ? oil->escapeSpeed * 0.5f : 0.0f);
    hasWater = bool(water);
    hasOil = bool(oil);
    const OrvAircraft* a = aircraft.get();
    currentTank = a ? int(a->fuelTanks.size()) - 1 : -1;
    prop = gameObject().GetInChildren<Propeller>(true);

    operational = false;
    if (!preset) {
        Log::Error(Cat(name, " has no engine preset: it gives no power"));
        return;
    }
    emptyMass = preset->weight;
    boostTime = preset->boostTime;
    maximumTemperature = temperatureIdle + (temperatureFull - temperatureIdle) * (3 * preset->boostValue + 1) / 4;
    const std::string file = Assets::DisplayFile(preset->assetPath());
    if (preset->gear1.empty()) {
        Log::Error(Cat(name, ": engine preset ", file, " has no keys in gear1: it gives no power"));
        return;
    }
    if (!preset->usable()) {
        Log::Error(Cat(name, ": engine preset ", file,
                       " has no speed range between idleRPS and nominalRPS: ", "it gives no power"));
        return;
    }
    const Propeller* p = prop.get();
    if (!p) {
        Log::Error(Cat(name, " has no propeller among its children: it gives no power"));
        return;
    }
    if (!(p->MomentOfInertia() > 0) || !(p->reductionGear > 0)) {
        Log::Error(Cat(name, ": its propeller ", p->gameObject().name(),
                       " has no moment of inertia or reduction gear (a preset, a mass and a positive gear",
                       " are needed): the engine gives no power"));
        return;
    }
    operational = true;
    ignitionEffect = CloneEffect(preset->ignitionEffect);
    boostEffect = CloneEffect(preset->boostEffect);
    overHeatEffect = CloneEffect(preset->overHeatEffect);
}

Ref<ParticleEmitter> PistonEngine::CloneEffect(const TemplateRef& effect) {
    const GameObject* t = effect.get();
    if (!t) return {};
    const Transform& self = transform();
    GameObject* clone = scene().Clone(*t, self.position(), self.rotation(), &gameObject());
    ParticleEmitter* e = clone ? clone->GetInChildren<ParticleEmitter>(true) : nullptr;
    if (!e) return {};
    e->Stop(true);
    if (exhaustMesh) e->SetEmitMesh(exhaustMesh);
    return Ref<ParticleEmitter>(e);
}

float PistonEngine::Power(float thr, float radSec) const {
    if (!preset || preset->gear1.empty()) return 0;
    const ObjectData* d = data.get();
    const float altitude = d ? d->altitude : 0.0f;
    return preset->gear1.Evaluate(altitude) * thr * EnginePreset::wattsPerHp * RpmPowerEffectiveness(*preset, radSec) *
           structureDamage;
}

bool PistonEngine::Feeds(const FuelTank* t) const {
    return t && !t->ripped && t->aircraft.get() == aircraft.get() && t->currentAmount > 0;
}

FuelTank* PistonEngine::FeedingTank() {
    const OrvAircraft* a = aircraft.get();
    if (!a) return nullptr;
    currentTank = std::min(currentTank, int(a->fuelTanks.size()) - 1);
    for (; currentTank >= 0; --currentTank)
        if (FuelTank* t = a->fuelTanks[currentTank].get(); Feeds(t)) return t;
    return nullptr;
}

bool PistonEngine::Running() const {
    return aircraft && engineOn && carburetorState > 0 && !ripped && currentTank >= 0;
}

float PistonEngine::CircuitFill(const Ref<LiquidTank>& tank, bool authored) const {
    if (!authored) return 1;
    const LiquidTank* t = tank.get();
    if (!t || (aircraft && t->aircraft.get() != aircraft.get())) return 0;
    return std::clamp(t->fill(), 0.0f, 1.0f);
}

void PistonEngine::OnFrame() {
    if (!operational) return;
    const float dt = scene().time().deltaTime;
    OrvAircraft* a = aircraft.get();
    FuelTank* const feeding = FeedingTank();  // nothing below touches the tanks before the burn
    const bool on = Running();

    if (!igniting) {
        if (preset->fuelMixer == EnginePreset::FuelMixerType::Carburettor) {
            const float g = data ? data->gForce : 1.0f;
            carburetorState = Mathv::MoveTowards(carburetorState, Mathv::SignNoZero(g), dt);
        }
        trueEngineVolume = Mathv::MoveTowards(trueEngineVolume, on ? 1.0f : 0.0f, dt);
        float power = 0;
        if (a) {
            throttle = std::clamp((a->throttle + 0.005f) / 1.005f, 0.0f, 1.0f);
            boost = a->boost && on;
            const bool showBoost = boost && boostTime > 0;
            if (showBoost != boostShown) {
                boostShown = showBoost;
                if (ParticleEmitter* e = boostEffect.get()) showBoost ? e->Play() : e->Stop();
            }
            if (boost) {
                throttle = preset->boostValue;
                boostTime -= dt;
            }
            if (on)
                power = Power(throttle, rps);
            else
                throttle = 0;
        }
        brakePower = power;
        Spin(dt, on, power);
        consumption = 0;
        if (on) BurnFuel(dt, feeding);
    }

    UpdateTemperatures(dt);
    if (temperature > maximumTemperature && on) Overheat(dt);

    // Oil starvation and wear: structural damage only.
    const float wear = 1 - structureDamage * CircuitFill(oil, hasOil);
    if (wear > wearThreshold && !ripped) Part::Damage(dt * wear * throttle * fullFrictionDps, 0, 0);

    if (oilCircuit) oilCircuit->Leaking();
    if (waterCircuit) waterCircuit->Leaking();
    Burning(false, 0);
    if (structureDamage <= 0) Rip();
}

void PistonEngine::Spin(float dt, bool on, float power) {
    const Propeller* p = prop.get();
    if (!p) return;
    // Below idle the torque is taken at idle speed: a feed returning at a crawl spins
    // the crankshaft back up instead of dividing by almost nothing.
    const float engineTorque = structureDamage * power / std::max(rps, preset->idleRPS);
    const float inertia = p->MomentOfInertia();
    if (!(inertia > 0) || !(p->reductionGear > 0)) return;
    const float load = std::isfinite(p->torque) ? p->torque : 0.0f;
    const float next = rps + dt * (engineTorque + load + Friction(on, ripped)) / p->reductionGear / inertia;
    rps = std::isfinite(next) ? std::max(0.0f, next) : 0.0f;
}

void PistonEngine::BurnFuel(float dt, FuelTank* tank) {
    if (!tank) return;
    consumption = Consumption(*preset, brakePower, rps) / 3600 * dt;
    if (!(consumption > 0)) {
        consumption = 0;
        return;
    }
    float draw = consumption;
    if (FuelTank* twin = tank->symmetry.get(); twin && twin != tank && Feeds(twin)) {
        draw *= 0.5f;
        twin->Consume(draw);
    }
    tank->Consume(draw);
    if (tank->currentAmount <= 0) --currentTank;
}

void PistonEngine::UpdateTemperatures(float dt) {
    const float waterFill = CircuitFill(water, hasWater);
    const float oilFill = CircuitFill(oil, hasOil);
    const float kW = Lerp(0.5f, 1, waterFill);
    const float kO = Lerp(0.5f, 1, oilFill);
    if (boostTime > 0) throttle = std::clamp(throttle, 0.0f, 1.0f);
    const ObjectData* d = data.get();
    const float ambient = d ? d->ambientTemperature : 20.0f;
    const float target =
        engineOn ? temperatureIdle + (temperatureFull - temperatureIdle) * throttle / (kW * kO) : ambient;
    temperature = Thermodynamics::LerpTemperature(temperature, target, dt);
    waterTemperature =
        Thermodynamics::CoolantTemperature(preset->waterTemperature, waterFill, temperatureFull, temperature);
    oilTemperature = Thermodynamics::CoolantTemperature(preset->oilTemperature, oilFill, temperatureFull, temperature);
}

void PistonEngine::Overheat(float dt) {
    const float excess = temperature - maximumTemperature;
    Part::Damage((minDpsOverHeat + excess * dpsGrowthPerDegree) * dt, 0, 0);  // structural damage only
    if (popCooldown < 0) {
        if (ParticleEmitter* e = overHeatEffect.get()) e->Emit(1);
        // The pop's sound belongs to the engine's audio, which plays it when it exists.
        popCooldown = scene().random().Range(0.7f, 1.5f) / (minPopFrequency + popFrequencyGrowth * excess);
    } else {
        popCooldown -= dt;
    }
    if (temperature > seizureFactor * maximumTemperature) Rip();
}

void PistonEngine::Set(bool on, bool instant) {
    if (ripped || (igniting && !instant) || (on == engineOn && !instant)) return;
    EndIgnition();
    engineOn = on;
    if (instant) {
        const float idle = preset ? preset->idleRPS : 0.0f;
        const float nominal = preset ? preset->nominalRPS : 0.0f;
        if (on) {
            rps = operational ? Lerp(idle, nominal, throttle) : 0.0f;
            temperature = temperatureIdle + (temperatureFull - temperatureIdle) * throttle;
        } else {
            rps = 0;
            temperature = data ? data->ambientTemperature : 20.0f;
        }
        trueEngineVolume = on ? 1.0f : 0.0f;
    }
    if (on && operational) StartSequence(Ignition());
}

Sequence PistonEngine::Ignition() {
    if (!preset || rps >= 0.8f * preset->idleRPS) co_return;
    igniting = true;
    float t = 0;
    const float fromRPS = rps;
    const float startTemperature = temperature;
    const float duration = preset->ignitionTime;
    if (ParticleEmitter* e = ignitionEffect.get()) e->Play();
    while (t < duration) {
        const float share = t / duration;
        temperature = std::max(temperature, Lerp(startTemperature, temperatureIdle, share));
        const float a = share * share * share;
        rps = Lerp(fromRPS, preset->idleRPS, a);
        trueEngineVolume = a;
        t += scene().time().deltaTime;
        co_await NextFrame();
    }
    igniting = false;
    if (ParticleEmitter* e = ignitionEffect.get()) e->Stop();
}

void PistonEngine::EndIgnition() {
    if (!igniting) return;
    StopSequences();
    igniting = false;
    if (ParticleEmitter* e = ignitionEffect.get()) e->Stop();
}

void PistonEngine::Damage(float damage, float caliber, float fireCoeff) {
    Part::Damage(damage, caliber, fireCoeff);
    TryBurn(fireCoeff);
    Random& random = scene().random();
    if (random.Value() < leakChance && oilCircuit) oilCircuit->Damage(caliber);
    if (random.Value() < leakChance && waterCircuit) waterCircuit->Damage(caliber);
}

void PistonEngine::Rip() {
    if (ripped) return;
    // A seizure or a strike during the start ends the start: the sequence would
    // otherwise keep spinning a dead engine up to idle.
    EndIgnition();
    Set(false, false);
    Part::Rip();
    brakePower = 0;
}

}  // namespace propwash
