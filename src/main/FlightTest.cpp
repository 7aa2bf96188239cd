#include "main/FlightTest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>

#include "flight/Aerodynamics.h"
#include "game/AircraftCard.h"
#include "game/Airfield.h"
#include "game/Autopilot.h"
#include "game/GameManager.h"
#include "main/BenchScene.h"
#include "main/FlightTestReport.h"
#include "main/OutputTarget.h"
#include "main/SceneFrame.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "platform/app/FileWrite.h"
#include "platform/assets/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelContact.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/settings/Settings.h"
#include "platform/sound/NullSoundBackend.h"
#include "platform/time/Time.h"
#include "powerplant/HydraulicSystem.h"
#include "powerplant/Propeller.h"
#include "powerplant/Wheel.h"

namespace propwash {
namespace {

constexpr float kmh = 1 / 3.6f;            // m/s per km/h
constexpr float seaLevelTemperature = 15;  // °C of the standard day
constexpr float seaLevelFlown = 50;        // m, where "sea level" is flown
constexpr float runwayHeight = 50;         // m, the runway slab's top
constexpr float knotPerSecond = 0.5144f;   // m/s², the stall approach's deceleration
constexpr float leastServiceClimb = 0.5f;  // m/s, the climb rate that defines the service ceiling
constexpr float highestSweep = 15000;      // m, the sweep's top when nothing stops it sooner
constexpr int levelSeconds = 400;          // s, the longest a level-speed run is flown
constexpr float tailClearance = 1;         // degrees below the three-point attitude a tail wheel lifts off at
constexpr float tricycleLiftOff = 8;       // degrees, a tricycle's lift-off attitude
constexpr float tailWheelRotation = 0.9f;  // of the stall speed, where a tail-wheel pilot starts the pull
constexpr float tricycleRotation = 1.1f;   // of the stall speed, a tricycle's rotation speed
constexpr float rotationRate = 4;          // deg/s of attitude asked for in the rotation
constexpr float stayedOff = 1;             // s clear of the ground that make a lift-off
constexpr const char* noThrust = "not flown: no engine of the aircraft drives a propeller to give thrust";

const std::vector<std::string> testNames = {"level-speed", "climb-rate",    "time-to-altitude", "takeoff-run",
                                            "stall-clean", "stall-landing", "best-glide",       "roll-rate"};

/// m/s true airspeed for `ias` m/s indicated at `altitude` m of the standard atmosphere.
float TrueFromIndicated(float ias, float altitude) {
    const float t = Aerodynamics::GetTemperature(altitude, seaLevelTemperature);
    const float rho = Aerodynamics::GetAirDensity(t, Aerodynamics::GetPressure(altitude, seaLevelTemperature));
    const float rho0 = Aerodynamics::GetAirDensity(seaLevelTemperature, Aerodynamics::SeaLvlPressure);
    return ias * std::sqrt(rho0 / rho);
}

/// The card's reference figure `key`: its value, and where it comes from.
struct Figure {
    std::optional<double> value;
    std::string source;
    const Json* json = nullptr;  ///< the whole entry, for its other keys (altitudeM, atIasKmh)
};

Figure CardFigure(const AircraftCard& card, const std::string& key) {
    Figure f;
    if (!card.reference.is_object()) return f;
    auto it = card.reference.find(key);
    if (it == card.reference.end() || !it->is_object()) return f;
    f.json = &*it;
    if (auto v = it->find("value"); v != it->end() && v->is_number() && std::isfinite(v->get<double>()))
        f.value = v->get<double>();
    if (auto s = it->find("source"); s != it->end() && s->is_string())
        f.source = s->get<std::string>();
    else if (auto d = it->find("derived"); d != it->end() && d->is_string())
        f.source = "derived: " + d->get<std::string>();
    return f;
}

/// A number of the card's figure entry other than its value (its altitude, its speed).
std::optional<float> FigureNumber(const Figure& f, const char* key) {
    if (!f.json) return std::nullopt;
    auto it = f.json->find(key);
    if (it == f.json->end() || !it->is_number() || !std::isfinite(it->get<double>())) return std::nullopt;
    return it->get<float>();
}

/// Whether the card's figure was flown with the boost engaged ("boost": true), at war
/// emergency power; else it is at military power, the boost off.
bool Boosted(const Figure& f) {
    if (!f.json) return false;
    auto it = f.json->find("boost");
    return it != f.json->end() && it->is_boolean() && it->get<bool>();
}

/// The power of a sweep's altitudes that have no reference: boosted when every reference of
/// the sweep is, so that the measured curve is one power setting throughout.
bool SweepBoosted(const std::map<float, Figure>& refs) {
    return !refs.empty() && std::all_of(refs.begin(), refs.end(), [](const auto& r) { return Boosted(r.second); });
}

/// The flight-test scene and the aircraft in it, flown by its Autopilot.
class Bench {
public:
    Bench(Assets& assets, const AircraftCard& card) : card_(card), bench_(assets, "flighttest") {}
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    /// The aircraft in the air at `altitude` m, `iasKmh` indicated, flying level along +z.
    bool AirStart(float altitude, float iasKmh) {
        if (!Place({0, altitude, 0}, Quat::Euler(-2, 0, 0))) return false;
        body->SetVelocity({0, 0, TrueFromIndicated(iasKmh * kmh, altitude)});
        aircraft->SpawnInitialization(Spawner::Type::InAir);
        return true;
    }

    /// The aircraft parked on a runway slab 3 km long and 400 m wide, at its start, heading along it.
    bool Parked(float groundAttitude) {
        GameObject* runway = scene_.Create("Runway");
        runway->SetLayer(std::max(scene_.layers().NameToLayer("Terrain"), 0));
        runway->transform().SetPosition({0, runwayHeight, 0});
        auto* slab = runway->Add<BoxCollider>();
        slab->size = {400, 10, 3000};
        slab->center = {0, -5, 0};
        if (!Place({0, runwayHeight + 3, -1400}, Quat::Euler(-groundAttitude, 0, 0))) return false;
        // Lowered until the lowest tyre, its leg fully out, all but touches the runway.
        float lowest = 1e9f;
        for (const WheelContact* c : object->GetAllInChildren<WheelContact>()) {
            const Transform& ct = c->transform();
            lowest = std::min(lowest, (ct.position() - ct.up() * (c->suspensionDistance + c->radius)).y);
        }
        if (lowest < 1e9f)
            object->transform().SetPosition({0, runwayHeight + 3 + (runwayHeight + 0.02f - lowest), -1400});
        aircraft->SpawnInitialization(Spawner::Type::Parked);
        return true;
    }

    /// The aircraft at the first airfield of the channel map's scene (the game manager's
    /// first), set down on its wheels at the airfield's rearmost line-up place, as an
    /// airfield start sets it down, engines running; false when the scene has no airfield.
    bool OnAirfield(Assets& assets) {
        if (!assets.LoadScene(scene_, "channel")) return false;
        GameManager* gm = GameManager::gm.get();
        Airfield* field = gm && !gm->airfields.empty() ? gm->airfields.front().get() : nullptr;
        if (!field) return false;
        const Vec3 place = field->PlacePosition(std::max(field->places - 1, 0));
        const Quat heading = field->PlaceRotation();
        if (!Place(place, heading)) return false;
        field->SetDownOnWheels(*aircraft, place, heading);
        aircraft->SpawnInitialization(Spawner::Type::Landed);
        const Vec3 f = object->transform().forward();
        runwayHeading = std::atan2(f.x, f.z) * kRadToDeg;
        return true;
    }

    /// Whether an engine turns a propeller: without one nothing gives thrust.
    bool Powered() const { return !aircraft->engines.empty() && !object->GetAllInChildren<Propeller>().empty(); }

    /// Whether any wheel touches the ground.
    bool OnWheels() const {
        for (const Wheel* w : object->GetAllInChildren<Wheel>())
            if (const WheelContact* c = w->wheel.get(); c && c->isGrounded()) return true;
        return false;
    }

    void Step() { RunSceneFrame(scene_, input_, Time::fixedDeltaTime, {}); }
    void Seconds(float s) {
        for (int i = 0; i < int(std::lround(s / Time::fixedDeltaTime)); ++i) Step();
    }
    /// The aircraft flies on (not destroyed, not in the water).
    bool Flying() const {
        return !aircraft->destroyed && object->transform().position().y > ObjectData::waterLevel + 1;
    }

    float Ias() const { return data->InAirSpeed(); }
    float Tas() const { return body->velocity().Length(); }

    GameObject* object = nullptr;
    OrvAircraft* aircraft = nullptr;
    ObjectData* data = nullptr;
    RigidBody* body = nullptr;
    Autopilot* pilot = nullptr;
    float runwayHeading = 0;  ///< degrees from +z towards +x, the runway's direction

private:
    bool Place(Vec3 position, Quat rotation) {
        GameObject* t = card_.aircraft.get();
        object = t ? scene_.Clone(*t, position, rotation) : nullptr;
        aircraft = object ? object->Get<OrvAircraft>() : nullptr;
        data = aircraft ? aircraft->data.get() : nullptr;
        body = data ? data->rb.get() : nullptr;
        if (!body) return false;
        // Added after the crew, so that each step its wishes come after the pilot seat's.
        pilot = object->Add<Autopilot>();
        pilot->aircraft = aircraft;
        return true;
    }

    const AircraftCard& card_;
    BenchScene bench_;
    Scene& scene_ = bench_.scene();
    VirtualInput& input_ = bench_.input();
};

FlightTestResult Result(const std::string& name, const std::string& unit, const Figure& ref) {
    FlightTestResult r;
    r.name = name;
    r.unit = unit;
    r.reference = ref.value;
    r.source = ref.source;
    return r;
}

FlightTestResult NotFlown(FlightTestResult r, std::string why) {
    r.flown = false;
    r.note = std::move(why);
    return r;
}

/// One aircraft's flight tests, with what several of them share found once.
class Session {
public:
    Session(Assets& assets, const AircraftCard& card) : assets_(assets), card_(card) {}

    std::vector<FlightTestResult> Fly(const std::string& test) {
        if (test == "level-speed") return LevelSpeeds();
        if (test == "climb-rate") return ClimbRates();
        if (test == "time-to-altitude") return {TimeToAltitude()};
        if (test == "takeoff-run") return {TakeoffRun()};
        if (test == "stall-clean") return {Stall(false)};
        if (test == "stall-landing") return {Stall(true)};
        if (test == "best-glide") return BestGlides();
        if (test == "roll-rate") return {RollRate()};
        return {};
    }

private:
    Figure Ref(const std::string& key) const { return CardFigure(card_, key); }

    /// m/s, a guess of the clean stall speed that the tests' speeds are scaled from.
    float StallGuess() const {
        if (auto v = Ref("stallSpeedCleanKmh").value; v && *v > 0) return float(*v) * kmh;
        return 0.4f * card_.startingSpeed * kmh;
    }

    bool Powered() {
        if (!powered_) {
            Bench b(assets_, card_);
            powered_ = b.AirStart(1000, card_.startingSpeed) && b.Powered();
        }
        return *powered_;
    }

    // ---- the altitude sweep ----------------------------------------------------------------

    /// The reference figures of the keys starting with `prefix`, by altitude (m): a key naming
    /// "SeaLevel" is at 0, any other gives its altitude as "altitudeM".
    std::map<float, Figure> ReferencesByAltitude(const std::string& prefix) const {
        std::map<float, Figure> out;
        if (!card_.reference.is_object()) return out;
        for (auto it = card_.reference.begin(); it != card_.reference.end(); ++it) {
            const std::string& key = it.key();
            if (key.rfind(prefix, 0) != 0) continue;
            Figure f = Ref(key);
            if (!f.value) continue;
            if (key.find("SeaLevel") != std::string::npos)
                out[0] = f;
            else if (auto h = FigureNumber(f, "altitudeM"); h && *h >= 0)
                out[*h] = f;
        }
        return out;
    }

    std::optional<float> CardCeiling() const {
        auto v = Ref("serviceCeilingM").value;
        return v && *v > 0 ? std::optional<float>(float(*v)) : std::nullopt;
    }

    /// The sweep's altitudes: 0 to the ceiling in 1,000 m steps, and each reference altitude.
    std::vector<float> Altitudes(const std::map<float, Figure>& refs, float ceiling) const {
        std::vector<float> hs;
        for (float h = 0; h <= ceiling + 1; h += 1000) hs.push_back(h);
        // A reference altitude takes the place of a sweep step within 100 m of it.
        for (auto& [h, f] : refs) {
            if (h > ceiling + 1) continue;
            const float at = h;
            hs.erase(std::remove_if(hs.begin(), hs.end(), [at](float x) { return std::fabs(x - at) < 100; }), hs.end());
            hs.push_back(h);
        }
        std::sort(hs.begin(), hs.end());
        return hs;
    }

    /// m/s indicated of the best climb: the card's, else the best of a short sweep at sea level.
    float BestClimbIas() {
        if (bestClimb_) return *bestClimb_;
        if (auto v = Ref("climbSpeedKmh").value; v && *v > 0) return *(bestClimb_ = float(*v) * kmh);
        float best = 1.8f * StallGuess(), bestRate = -1e9f;
        for (float k : {1.4f, 1.7f, 2.0f, 2.3f, 2.6f}) {
            const auto rate = ClimbAt(0, k * StallGuess());
            if (rate && *rate > bestRate) {
                bestRate = *rate;
                best = k * StallGuess();
            }
        }
        return *(bestClimb_ = best);
    }

    /// m/s, the steady climb at full throttle (the boost engaged when `boost`) and `ias` m/s
    /// through `altitude` m; empty when the aircraft did not fly on. It is the rate of the
    /// energy height (h + V²/2g), so that speed still being gained or lost while it is read
    /// counts as the climb it would have been.
    std::optional<float> ClimbAt(float altitude, float ias, bool boost = false) {
        Bench b(assets_, card_);
        if (!b.AirStart(std::max(altitude, seaLevelFlown), ias / kmh)) return std::nullopt;
        b.aircraft->throttle = 1;
        b.aircraft->boost = boost;
        b.pilot->pitchMode = Autopilot::PitchMode::Airspeed;
        b.pilot->airspeedTarget = ias;
        b.Seconds(10);
        const auto energyHeight = [&] {
            return double(b.object->transform().position().y) + double(b.Tas() * b.Tas()) / (2 * 9.81);
        };
        const double before = energyHeight();
        const float seconds = 8;
        b.Seconds(seconds);
        if (!b.Flying()) return std::nullopt;
        return float((energyHeight() - before) / seconds);
    }

    /// The altitude (m) the climb rate falls below leastServiceClimb, found by climbing at
    /// 1,000 m steps; the climb rates found on the way are kept.
    float SweptCeiling() {
        if (sweptCeiling_) return *sweptCeiling_;
        float h = 0;
        for (; h <= highestSweep; h += 1000) {
            const auto rate = ClimbAt(h, BestClimbIas());
            climbs_[h] = rate;
            if (!rate || *rate < leastServiceClimb) break;
        }
        return *(sweptCeiling_ = std::min(h, highestSweep));
    }

    float Ceiling() {
        if (auto c = CardCeiling()) return *c;
        return SweptCeiling();
    }

    std::vector<FlightTestResult> ClimbRates() {
        const auto refs = ReferencesByAltitude("climbRate");
        if (!Powered()) return {NotFlown(Result("climb-rate", "m/s", Figure{}), noThrust)};
        std::vector<FlightTestResult> out;
        const float ias = BestClimbIas();
        for (float h : Altitudes(refs, Ceiling())) {
            auto it = refs.find(h);
            FlightTestResult r = Result("climb-rate", "m/s", it == refs.end() ? Figure{} : it->second);
            r.altitudeM = h;
            r.atIasKmh = ias / kmh;
            const bool boost = it != refs.end() ? Boosted(it->second) : SweepBoosted(refs);
            auto known = climbs_.find(h);
            const auto rate = known != climbs_.end() && !boost ? known->second : ClimbAt(h, ias, boost);
            if (boost) r.note = "boost";
            if (rate)
                r.measured = *rate;
            else
                r.note = "the aircraft did not fly on";
            out.push_back(std::move(r));
        }
        return out;
    }

    /// The level-speed flight at one altitude.
    struct Level {
        std::optional<float> tas;  ///< m/s true airspeed; empty when level flight was not held
        std::string note;          ///< why not, when empty
    };

    /// Level flight at full throttle (the boost engaged when `boost`) at `altitude` m, started
    /// at `startTas` m/s true airspeed, the altitude held. The speed approaches its level value
    /// as a first-order lag of half a minute or more; every 10 s the remaining approach is
    /// estimated from the last two 10 s changes (a geometric series, Aitken's extrapolation),
    /// and the speed is taken once that is under 0.3 % of it with the altitude held within 30 m
    /// and neither climbing nor sinking over the last 20 s.
    Level LevelSpeedAt(float altitude, float startTas, bool boost) {
        Bench b(assets_, card_);
        const float flown = std::max(altitude, seaLevelFlown);
        Level out;
        if (!b.AirStart(flown, startTas / TrueFromIndicated(1, flown) / kmh)) {
            out.note = "the aircraft could not be placed";
            return out;
        }
        b.aircraft->throttle = 1;
        b.aircraft->boost = boost;
        b.pilot->pitchMode = Autopilot::PitchMode::Altitude;
        b.pilot->altitudeTarget = flown;
        std::vector<float> tas, height, elevator;  // one a second
        bool held = true, trimmed = true;
        for (int s = 1; s <= levelSeconds; ++s) {
            b.Seconds(1);
            if (!b.Flying()) break;
            tas.push_back(b.Tas());
            height.push_back(b.data->altitude);
            elevator.push_back(b.aircraft->pitchInput);
            if (s < 30 || s % 10) continue;
            const std::size_t n = tas.size();
            held = true;
            for (std::size_t i = n - 20; i < n; ++i) held = held && std::fabs(height[i] - flown) <= 30;
            held = held && std::fabs(height[n - 1] - height[n - 21]) < 10;
            // An elevator near its stop all the while holds the altitude only by luck.
            float stop = 0;
            for (std::size_t i = n - 20; i < n; ++i) stop += std::fabs(elevator[i]) / 20;
            trimmed = stop < 0.9f;
            held = held && trimmed;
            if (!held) continue;
            const float v1 = tas[n - 21], v2 = tas[n - 11], v3 = tas[n - 1];
            const float d1 = v2 - v1, d2 = v3 - v2;
            float remaining = 0;
            if (std::fabs(d2) > 0.0005f * v3) {
                const float ratio = d1 != 0 ? d2 / d1 : 2;
                if (!(ratio > 0 && ratio < 0.95f)) continue;  // not yet a steady approach
                remaining = d2 * ratio / (1 - ratio);
            }
            if (std::fabs(remaining) < 0.003f * v3) {
                out.tas = v3 + remaining;
                return out;
            }
        }
        if (!trimmed)
            out.note = "level flight could not be held: the elevator cannot trim the aircraft at this speed";
        else if (!b.Flying() || !held)
            out.note = "level flight could not be held";
        else
            out.note = Cat("the speed did not settle within ", levelSeconds, " s");
        return out;
    }

    std::vector<FlightTestResult> LevelSpeeds() {
        const auto refs = ReferencesByAltitude("maxSpeed");
        if (!Powered()) return {NotFlown(Result("level-speed", "km/h", Figure{}), noThrust)};
        std::vector<FlightTestResult> out;
        // Each altitude starts at the speed found below it, the first at the card's lowest figure.
        float start = refs.empty() ? card_.startingSpeed * kmh : float(*refs.begin()->second.value) * kmh;
        for (float h : Altitudes(refs, Ceiling())) {
            auto it = refs.find(h);
            const Figure ref = it == refs.end() ? Figure{} : it->second;
            FlightTestResult r = Result("level-speed", "km/h", ref);
            r.altitudeM = h;
            const bool boost = it != refs.end() ? Boosted(ref) : SweepBoosted(refs);
            Level level = LevelSpeedAt(h, start, boost);
            if (level.tas) {
                r.measured = *level.tas / kmh;
                start = *level.tas;
            }
            r.note = level.tas ? (boost ? "boost" : "") : level.note;
            out.push_back(std::move(r));
        }
        return out;
    }

    FlightTestResult TimeToAltitude() {
        const Figure ref = Ref("timeToAltitudeS");
        FlightTestResult r = Result("time-to-altitude", "s", ref);
        if (!Powered()) return NotFlown(r, noThrust);
        const auto cardAltitude = FigureNumber(ref, "altitudeM");
        const float target = cardAltitude && *cardAltitude > 0 ? *cardAltitude : std::min(6000.0f, Ceiling());
        r.altitudeM = target;
        const float ias = BestClimbIas();
        r.atIasKmh = ias / kmh;
        Bench b(assets_, card_);
        if (!b.AirStart(seaLevelFlown, ias / kmh)) return NotFlown(r, "the aircraft could not be placed");
        b.aircraft->throttle = 1;
        b.aircraft->boost = Boosted(ref);
        if (b.aircraft->boost) r.note = "boost";
        b.pilot->pitchMode = Autopilot::PitchMode::Airspeed;
        b.pilot->airspeedTarget = ias;
        const int limit = int(1800 / Time::fixedDeltaTime);
        for (int i = 0; i < limit && b.Flying(); ++i) {
            b.Step();
            if (b.data->altitude >= target) {
                r.measured = double(i + 1) * Time::fixedDeltaTime;
                return r;
            }
        }
        r.note = Cat("did not reach ", target, " m within 1800 s");
        return r;
    }

    FlightTestResult TakeoffRun() {
        FlightTestResult r = Result("takeoff-run", "m", Ref("takeoffRunM"));
        if (!Powered()) return NotFlown(r, noThrust);
        const float attitude = FigureNumber(Ref("groundAttitudeDeg"), "value").value_or(0);
        // The channel map's first airfield; the flat slab of the bench where there is none.
        auto bench = std::make_unique<Bench>(assets_, card_);
        const bool onAirfield = bench->OnAirfield(assets_);
        if (!onAirfield) {
            bench.reset();  // one bench at a time: the registries are scene-wide
            bench = std::make_unique<Bench>(assets_, card_);
            if (!bench->Parked(attitude)) return NotFlown(r, "the aircraft could not be placed");
        }
        Bench& b = *bench;
        r.note = onAirfield ? "from the channel map's first airfield" : "from a flat runway slab (no airfield)";
        // Settled on its wheels, brakes on, the engines running at idle.
        b.aircraft->brake = 1;
        b.aircraft->throttle = 0;
        b.pilot->pitchMode = Autopilot::PitchMode::Off;
        b.pilot->headingTarget = b.runwayHeading;
        b.Seconds(3);
        if (!b.OnWheels()) return NotFlown(r, "the aircraft does not stand on its wheels");
        b.aircraft->SetEngines(true, true);
        b.Seconds(2);
        // The brakes cannot hold full power: they are released as the throttle opens, and the
        // roll is measured from there.
        b.aircraft->throttle = 1;
        b.aircraft->brake = 0;
        const Vec3 start = b.object->transform().position();
        // The tail up first (a tricycle keeps its nose wheel down), kept straight by the rudder,
        // the steering and differential braking. A little below the 1-g stall speed, a gentle
        // pull to the lift-off attitude, a tail wheel's clearance below the three-point
        // attitude, near the wing's best lift, so that it lifts off at about the stall speed
        // in ground effect and under power. A tricycle's lift-off attitude is limited by its
        // tail's clearance, so it is rotated faster.
        b.pilot->pitchMode = Autopilot::PitchMode::Attitude;
        const float tailUp = std::min(attitude, 2.0f);
        const float liftOff = attitude > 3 ? attitude - tailClearance : tricycleLiftOff;
        b.pilot->pitchTarget = tailUp;
        b.pilot->headingHold = true;
        b.aircraft->groundYawing = true;
        // A firmer hand on the elevator than in flight: the rotation is a pull against the
        // wheels' moment, from the push that held the tail up.
        b.pilot->attitude.pidValues = {0.06f, 0.1f, 0};
        const float rotate = (attitude > 3 ? tailWheelRotation : tricycleRotation) * StallGuess();
        const int limit = int(90 / Time::fixedDeltaTime);
        // The ground roll ends when the last wheel leaves the ground, once it stays off: a
        // bounce back onto the runway rolls on.
        std::optional<double> rolled;
        int airborne = 0;
        for (int i = 0; i < limit && b.Flying(); ++i) {
            if (b.Ias() > rotate)
                b.pilot->pitchTarget = std::min(b.pilot->pitchTarget + rotationRate * Time::fixedDeltaTime, liftOff);
            b.Step();
            if (b.OnWheels()) {
                rolled.reset();
                airborne = 0;
                continue;
            }
            if (!rolled) {
                const Vec3 d = b.object->transform().position() - start;
                rolled = std::sqrt(d.x * d.x + d.z * d.z);
            }
            if (++airborne * Time::fixedDeltaTime >= stayedOff) {
                r.measured = rolled;
                break;
            }
        }
        if (!r.measured) {
            r.note += "; did not lift off within 90 s";
            return r;
        }
        // Lifted off, it climbs away: 30 m up within 20 s, the attitude held.
        for (int i = 0; i < int(20 / Time::fixedDeltaTime) && b.Flying(); ++i) {
            b.Step();
            if (b.object->transform().position().y > start.y + 30) return r;
        }
        r.note += "; lifted off but did not climb away";
        return r;
    }

    /// km/h, the 1-g stall speed: slowed at about 1 kt/s near 1 g, clean or with the flaps and
    /// gear down, the peak of n / IAS² (smoothed) reduced to a speed.
    FlightTestResult Stall(bool landing) {
        FlightTestResult r = Result(landing ? "stall-landing" : "stall-clean", "km/h",
                                    Ref(landing ? "stallSpeedLandingKmh" : "stallSpeedCleanKmh"));
        float vs = StallGuess();
        if (landing) {
            if (auto v = Ref("stallSpeedLandingKmh").value; v && *v > 0) vs = float(*v) * kmh;
        }
        float start = 1.6f * vs;
        if (auto limit = Ref("flapLimitSpeedKmh").value; landing && limit && *limit > 0)
            start = std::min(start, 0.8f * float(*limit) * kmh);
        Bench b(assets_, card_);
        if (!b.AirStart(2500, start / kmh)) return NotFlown(r, "the aircraft could not be placed");
        b.aircraft->throttle = 0;
        Autopilot& p = *b.pilot;
        p.pitchMode = Autopilot::PitchMode::Airspeed;
        p.airspeedTarget = start;
        p.speed.pidValues.y = 0.0033f;  // a firmer hold than a glide needs, to be at the speed in time
        b.Seconds(3);
        if (landing) {
            b.aircraft->SetFlapsOffset(64);
            for (; p.airspeedTarget > 1.4f * vs; p.airspeedTarget -= 2 * Time::fixedDeltaTime) b.Step();
            b.aircraft->SetGear();
        }
        b.Seconds(15);
        p.maxAoa = 24;
        const auto lift = [&] { return b.data->truegForce / std::max(b.Ias() * b.Ias(), 1.0f); };
        LiftBreak stall(lift(), b.data->truegForce);
        for (int i = 0; i < 8000 && p.airspeedTarget > 0.5f * vs && stall.stepsSinceBreak() < 250 && b.Flying(); ++i) {
            p.airspeedTarget -= knotPerSecond * Time::fixedDeltaTime;
            b.Step();
            stall.Step(lift(), b.data->truegForce, Time::fixedDeltaTime);
        }
        if (!stall.broken() || !(stall.maxLift() > 0)) {
            r.note = "the lift did not break";
            return r;
        }
        r.measured = std::sqrt(1 / stall.maxLift()) / kmh;
        if (landing) r.note = "flaps and gear down";
        return r;
    }

    /// The airframe's glide at zero thrust (the card's figure), then the engine-off glide with
    /// the propeller windmilling, which has no reference.
    std::vector<FlightTestResult> BestGlides() {
        FlightTestResult airframe = Result("best-glide", "ratio", Ref("bestGlideRatio"));
        FlightTestResult windmilling = Result("best-glide", "ratio", Figure{});
        // Without a propeller the engine-off glide is the airframe's own.
        if (!Powered()) return {BestGlide(airframe, false)};
        return {BestGlide(airframe, true), BestGlide(windmilling, false)};
    }

    /// The best ratio of a speed sweep from fast to slow; at zero thrust, the throttle holds
    /// the propellers' thrust at nothing, else the engines are off.
    FlightTestResult BestGlide(FlightTestResult r, bool zeroThrust) {
        Bench b(assets_, card_);
        const float vs = StallGuess();
        if (!b.AirStart(6000, 2.5f * vs / kmh)) return NotFlown(r, "the aircraft could not be placed");
        Autopilot& p = *b.pilot;
        b.aircraft->throttle = 0;
        if (zeroThrust)
            p.throttleHoldsThrust = true;
        else
            b.aircraft->SetEngines(false, true);
        p.pitchMode = Autopilot::PitchMode::Airspeed;
        std::vector<std::pair<float, float>> points;  // indicated m/s, ratio
        for (float f = 2.5f; f > 1.25f; f -= 0.15f) {
            p.airspeedTarget = f * vs;
            b.Seconds(20);
            // The height lost is the energy height's, so that speed still being traded while the
            // ratio is read counts as height.
            const auto energyHeight = [&] {
                return double(b.object->transform().position().y) + double(b.Tas() * b.Tas()) / (2 * 9.81);
            };
            double horizontal = 0, ias = 0;
            const double before = energyHeight();
            const int n = int(10 / Time::fixedDeltaTime);
            for (int i = 0; i < n; ++i) {
                b.Step();
                const Vec3 v = b.body->velocity();
                horizontal += std::sqrt(v.x * v.x + v.z * v.z) * Time::fixedDeltaTime;
                ias += b.Ias() / n;
            }
            const double lost = before - energyHeight();
            if (!b.Flying() || b.data->altitude < 300) break;
            if (lost > 0) points.emplace_back(float(ias), float(horizontal / lost));
        }
        if (points.empty()) {
            r.note = "no steady glide was flown";
            return r;
        }
        auto best = std::max_element(points.begin(), points.end(),
                                     [](const auto& l, const auto& r2) { return l.second < r2.second; });
        double ratio = best->second, at = best->first;
        // Between two neighbours, the top of the parabola through the three.
        if (best != points.begin() && best + 1 != points.end()) {
            const auto [x0, y0] = *(best - 1);
            const auto [x1, y1] = *best;
            const auto [x2, y2] = *(best + 1);
            const double d = (x0 - x1) * (x0 - x2) * (x1 - x2);
            const double a = (x2 * (y1 - y0) + x1 * (y0 - y2) + x0 * (y2 - y1)) / d;
            const double bb = (x2 * x2 * (y0 - y1) + x1 * x1 * (y2 - y0) + x0 * x0 * (y1 - y2)) / d;
            if (a < 0) {
                const double x = -bb / (2 * a);
                const double y = y1 + a * (x - x1) * (x - x1) + (2 * a * x1 + bb) * (x - x1);
                if (std::isfinite(y) && x > x2 && x < x0) {
                    ratio = std::max(y, ratio);
                    at = x;
                }
            }
        }
        r.measured = ratio;
        r.atIasKmh = float(at / kmh);
        r.note = zeroThrust ? "zero thrust, the throttle holding it" : "engine off, propeller windmilling";
        return r;
    }

    FlightTestResult RollRate() {
        const Figure ref = Ref("rollRateDegS");
        FlightTestResult r = Result("roll-rate", "deg/s", ref);
        const float atKmh = FigureNumber(ref, "atIasKmh").value_or(card_.startingSpeed);
        r.atIasKmh = atKmh;
        Bench b(assets_, card_);
        if (!b.AirStart(1500, atKmh)) return NotFlown(r, "the aircraft could not be placed");
        Autopilot& p = *b.pilot;
        p.pitchMode = Autopilot::PitchMode::Airspeed;
        p.airspeedTarget = atKmh * kmh;
        p.speed.pidValues.y = 0.0033f;
        b.Seconds(20);
        const float tasOverIas = b.Tas() / std::max(b.Ias(), 1.0f);
        // Full right stick; the elevator stays where the speed hold left it.
        p.pitchMode = Autopilot::PitchMode::Off;
        p.rollOverride = 1;
        float peak = 0, rolled = 0, lastBank = b.data->bankAngle;
        for (int i = 0; i < 250 && rolled < 90 && b.Flying(); ++i) {
            b.Step();
            float step = lastBank - b.data->bankAngle;  // the right wing going down lowers the bank angle
            if (step < -180) step += 360;
            if (step > 180) step -= 360;
            rolled += step;
            lastBank = b.data->bankAngle;
            peak = std::max(peak, -p.RollRate());
        }
        if (rolled < 90) {
            r.note = "a quarter turn was not rolled within 5 s";
            return r;
        }
        r.measured = peak / tasOverIas;
        r.note = "reduced to sea level";
        return r;
    }

    Assets& assets_;
    const AircraftCard& card_;
    std::optional<bool> powered_;
    std::optional<float> bestClimb_, sweptCeiling_;
    std::map<float, std::optional<float>> climbs_;  ///< climb rates the ceiling's sweep found
};

/// The name the command line knows a card by: its file's name.
std::string CardName(const AircraftCard& card) {
    const std::string& p = card.assetPath();
    const std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

std::optional<double> FlightTestResult::DiffPercent() const {
    if (!measured || !reference || *reference == 0) return std::nullopt;
    return (*measured - *reference) / *reference * 100;
}

const std::vector<std::string>& FlightTestNames() { return testNames; }

std::vector<std::string> FlightTestAircraftNames(Assets& assets) {
    std::vector<std::string> names;
    if (const auto* list = assets.Get<AircraftsList>("aircraft/list"))
        for (const AircraftCard* c : list->list)
            if (c) names.push_back(CardName(*c));
    return names;
}

const AircraftCard* FindFlightTestCard(Assets& assets, const std::string& name) {
    if (const auto* list = assets.Get<AircraftsList>("aircraft/list"))
        for (const AircraftCard* c : list->list)
            if (c && (CardName(*c) == name || c->completeName == name)) return c;
    return nullptr;
}

std::vector<FlightTestResult> FlyFlightTest(Assets& assets, const AircraftCard& card, const std::string& test) {
    return Session(assets, card).Fly(test);
}

void LiftBreak::Step(float lift, float g, float dt) {
    const float k = std::clamp(dt / smoothing, 0.0f, 1.0f);
    lift_ += (lift - lift_) * k;
    g_ += (g - g_) * k;
    if (!broken_ && lift_ > maxLift_) {
        maxLift_ = lift_;
        gAtMax_ = g_;
        gSince_ = 10;
        return;
    }
    gSince_ = std::min(gSince_, g_);
    broken_ = broken_ || gSince_ < breakShare * gAtMax_;
    if (broken_) ++afterBreak_;
}

int RunFlightTest(const FlightTestOptions& options, Assets& assets) {
    const AircraftCard* card = FindFlightTestCard(assets, options.aircraft);
    if (!card) {
        std::fprintf(stderr, "propwash flighttest: unknown aircraft \"%s\"; known:", options.aircraft.c_str());
        for (const std::string& n : FlightTestAircraftNames(assets)) std::fprintf(stderr, " %s", n.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::vector<std::string> tests = options.tests.empty() ? testNames : options.tests;
    for (const std::string& t : tests)
        if (std::find(testNames.begin(), testNames.end(), t) == testNames.end()) {
            std::fprintf(stderr, "propwash flighttest: unknown test \"%s\"; known:", t.c_str());
            for (const std::string& n : testNames) std::fprintf(stderr, " %s", n.c_str());
            std::fprintf(stderr, "\n");
            return 2;
        }
    for (const auto& [path, what] : {std::pair{options.reportPath, "report"}, std::pair{options.plotPath, "plot"}}) {
        if (std::string error; !path.empty() && !CheckOutputTarget(path, what, error)) {
            Log::Error(error);
            return 1;
        }
    }
    if (!card->aircraft) {
        Log::Error(Cat(card->assetPath(), ": the card names no aircraft template"));
        return 1;
    }

    Session session(assets, *card);
    std::vector<FlightTestResult> results;
    for (const std::string& t : testNames)
        if (std::find(tests.begin(), tests.end(), t) != tests.end())
            for (FlightTestResult& r : session.Fly(t)) results.push_back(std::move(r));

    const std::string name = CardName(*card);
    std::fputs(FlightTestTable(card->completeName, results).c_str(), stdout);
    int code = 0;
    const auto write = [&](const std::string& path, const std::string& text, const char* what) {
        if (path.empty()) return;
        if (std::string error; !WriteFileAtomically(path, text, error)) {
            Log::Error(Cat(path, ": the ", what, " cannot be written (", error, ")"));
            code = 1;
        }
    };
    write(options.reportPath, FlightTestReportJson(name, results).dump(2) + "\n", "report");
    write(options.plotPath, FlightTestPlot(card->completeName, results), "plot");
    for (const FlightTestResult& r : results)
        if (!r.flown) {
            Log::Error(Cat(name, ": ", r.name, " could not be flown (", r.note, ")"));
            code = 1;
        }
    return code;
}

}  // namespace propwash
