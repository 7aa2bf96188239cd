#pragma once
// PistonEngine: an aircraft's engine, a damageable part. Every frame it turns the
// aircraft's throttle and boost into brake power (its preset's power by altitude, an
// efficiency by crankshaft speed, its integrity), spins its crankshaft against the
// propeller's load and its own friction through the propeller's moment of inertia,
// burns fuel from the aircraft's tanks from the last to the first, and moves its
// engine, coolant and oil temperatures towards targets set by the throttle and by the
// coolant and oil left. Too hot, it loses integrity, backfires and finally seizes;
// starved of oil it wears. A start is a short ignition sequence that spins it up to
// idle. Hits may hole its oil and coolant piping, which then drains those tanks.
//
// `rps`, `idleRPS` and `nominalRPS` are angular speeds in rad/s despite their names;
// power is in W; temperatures in °C.

#include <memory>

#include "objects/Part.h"
#include "platform/assets/TemplateRef.h"
#include "platform/render/Mesh.h"
#include "powerplant/LiquidTank.h"

namespace propwash {

class EnginePreset;
class FuelTank;
class ParticleEmitter;
class Propeller;

class PistonEngine final : public Part {
    PROPWASH_COMPONENT(PistonEngine)
public:
    static constexpr float leakChance = 0.12f;                  ///< chance a hit holes the oil, and again the coolant
    static constexpr float minDpsOverHeat = 0.01f;              ///< 1/s, integrity lost when just overheated
    static constexpr float dpsGrowthPerDegree = 0.0016666667f;  ///< 1/s per °C above the maximum temperature
    static constexpr float fullFrictionDps = 0.016666668f;      ///< 1/s, wear of an oil-starved engine at full throttle
    static constexpr float minPopFrequency = 2;                 ///< 1/s, backfires when just overheated
    static constexpr float popFrequencyGrowth = 0.3f;           ///< 1/s per °C above the maximum temperature
    static constexpr float temperatureFull = 250;               ///< °C at full throttle
    static constexpr float temperatureIdle = 120;               ///< °C at idle
    static constexpr float seizureFactor = 1.15f;               ///< seizes above this share of the maximum temperature
    static constexpr float wearThreshold = 0.3f;  ///< wear starts when 1 − integrity·oil fill exceeds it

    void Reflect(Fields& f) override;

    /// Both are the preset's weight (kg); 0 without a preset.
    float Mass() const override;
    float EmptyMass() const override;
    /// The preset's material and the part's initialisation; at the first, the oil and
    /// coolant circuits, the feeding tank (the aircraft's last), the boost budget, the
    /// maximum temperature, the propeller among the children and the preset's exhaust
    /// effects. Without a usable preset or a propeller it logs an error and stays inert.
    void Initialize(ObjectData* d, bool firstTime) override;
    using Part::Damage;
    /// The part's damage, an ignition attempt, then a hole of `caliber` mm in the oil
    /// circuit with chance leakChance and, independently, one in the coolant circuit.
    void Damage(float damage, float caliber, float fireCoeff) override;
    /// Switches off (unless already off), then ripped with integrity 0, once. A ripped
    /// engine never runs again and runs down under rippedFriction. Ends an ignition.
    void Rip() override;

    void OnFrame() override;

    /// W, brake power at throttle `thr` and crankshaft speed `radSec` (rad/s), at the
    /// aircraft's altitude and this engine's integrity; 0 without a usable preset.
    float Power(float thr, float radSec) const;
    /// Switches the engine on or off. Ignored when ripped, and, unless `instant`, while
    /// igniting or when nothing changes. `instant` sets the running (or still) speed and
    /// temperature at once; switching on then starts the ignition sequence, which ends at
    /// once if the crankshaft already turns.
    void Set(bool on, bool instant);
    /// The start: spins the crankshaft from its speed up to idle over the preset's
    /// ignitionTime, warming the engine to the idle temperature.
    Sequence Ignition();

    /// °C, above which the engine overheats.
    float MaximumTemperature() const { return maximumTemperature; }
    /// The preset and the propeller were found: the engine can run.
    bool Operational() const { return operational; }

    const EnginePreset* preset = nullptr;  ///< engine type
    Ref<Propeller> prop;                   ///< the propeller among the engine's children
    MeshRef exhaustMesh;                   ///< surface the exhaust effects emit from; none: from their origin

private:
    Ref<ParticleEmitter> ignitionEffect;  ///< clone of the preset's ignition effect
    Ref<ParticleEmitter> boostEffect;     ///< clone of the preset's boost effect
    Ref<ParticleEmitter> overHeatEffect;  ///< clone of the preset's overheat effect

public:
    float rps = 0;               ///< rad/s, crankshaft speed
    float brakePower = 0;        ///< W, current brake power
    float consumption = 0;       ///< kg of fuel drawn in the last frame
    float boostTime = 0;         ///< s, boost budget left; the preset's at spawn, may go negative
    float carburetorState = 1;   ///< fuel feed: > 0 feeds, ≤ 0 starves (a carburettor under negative g)
    float trueEngineVolume = 1;  ///< 0..1, the running level the sounds follow
    std::unique_ptr<LiquidTank::LiquidCircuit> oilCircuit;    ///< the engine's oil piping; run-time state
    std::unique_ptr<LiquidTank::LiquidCircuit> waterCircuit;  ///< the engine's coolant piping; run-time state
    Ref<LiquidTank> water;                                    ///< coolant tank
    Ref<LiquidTank> oil;                                      ///< oil tank
    int currentTank = -1;        ///< index in the aircraft's fuelTanks of the feeding tank; −1 when all are dry
    float temperature = 0;       ///< °C, engine
    float waterTemperature = 0;  ///< °C, coolant
    float oilTemperature = 0;    ///< °C, oil
    float throttle = 0;          ///< effective throttle, 0..1; boostValue while boosting
    bool boost = false;          ///< boost engaged this frame
    bool igniting = false;       ///< the start sequence is running
    bool engineOn = false;       ///< switched on

private:
    /// The engine runs this frame: on an aircraft, switched on, fed, not ripped, with fuel.
    bool Running() const;
    /// The feeding tank, passing over tanks that are gone, ripped, detached or dry; null
    /// (and currentTank −1) when none is left.
    FuelTank* FeedingTank();
    /// Fuel can be drawn from `t`: it is still on this engine's aircraft, whole, and not dry.
    bool Feeds(const FuelTank* t) const;
    /// Fill (0..1) of an oil or coolant tank: 1 when none was authored (a part not modelled),
    /// 0 once an authored one is gone or has left the aircraft.
    float CircuitFill(const Ref<LiquidTank>& tank, bool authored) const;
    /// Moves the crankshaft by this frame's power, the propeller's load and friction.
    void Spin(float dt, bool on, float power);
    /// Draws this frame's fuel from `tank`, the feeding tank (and its twin).
    void BurnFuel(float dt, FuelTank* tank);
    void UpdateTemperatures(float dt);
    void Overheat(float dt);
    /// Ends a running start sequence and its effect.
    void EndIgnition();
    /// A clone of `effect` under the engine, stopped, emitting from exhaustMesh.
    Ref<ParticleEmitter> CloneEffect(const TemplateRef& effect);

    float maximumTemperature = 0;  ///< °C, overheating threshold
    float ceizureTemperature = 0;  ///< unused
    float popCooldown = 0;         ///< s to the next backfire
    bool operational = false;      ///< a usable preset and a propeller were found
    bool boostShown = false;       ///< the boost effect is playing
    bool hasWater = false;         ///< a coolant tank was authored
    bool hasOil = false;           ///< an oil tank was authored
};

}  // namespace propwash
