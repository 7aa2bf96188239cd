#include "main/HeadlessRunner.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "crew/CrewMember.h"
#include "crew/PilotSeat.h"
#include "flight/Airframe.h"
#include "game/GameManager.h"
#include "main/FlightTrace.h"
#include "main/MissionFile.h"
#include "main/MissionScene.h"
#include "main/OutputTarget.h"
#include "main/SceneFrame.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "objects/Part.h"
#include "platform/app/App.h"
#include "platform/app/Device.h"
#include "platform/app/FileWrite.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/input/InputScript.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/settings/Settings.h"
#include "platform/sound/NullSoundBackend.h"
#include "powerplant/FuelTank.h"
#include "powerplant/HydraulicSystem.h"
#include "powerplant/PistonEngine.h"
#include "ui/GunRounds.h"
#include "weapons/HardPoint.h"

namespace propwash {
namespace {

Json Vec(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

/// Longer lists (a terrain's heights, a mesh's vertices) are reported by their length only.
constexpr std::size_t kMaxReportedElements = 1024;

Json ObjectReport(GameObject& o) {
    Json j;
    j["name"] = o.name();
    j["path"] = o.Path();
    j["tag"] = o.tag();
    j["layer"] = o.layer();
    j["active"] = o.activeInHierarchy();
    j["position"] = Vec(o.transform().position());
    j["rotation"] = Vec(o.transform().eulerAngles());
    if (auto* body = o.Get<RigidBody>()) {
        j["velocity"] = Vec(body->velocity());
        j["angularVelocity"] = Vec(body->angularVelocity());
        j["sleeping"] = body->IsSleeping();
    }
    Json comps = Json::array();
    for (auto& c : o.components()) {
        Json cj = Fields::Dump(*c, kMaxReportedElements);
        cj["type"] = std::string(c->TypeName());
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    return j;
}

/// The flight data an aircraft measured at its last step, under the data's own field names.
Json FlightData(const ObjectData& d) {
    Json j;
    j["mass"] = d.mass;
    j["GroundSpeed"] = d.GroundSpeed();
    j["TrueAirSpeed"] = d.TrueAirSpeed();
    j["InAirSpeed"] = d.InAirSpeed();
    j["VerticalSpeed"] = d.VerticalSpeed();
    j["acceleration"] = Vec(d.acceleration);
    j["angularAcceleration"] = Vec(d.angularAcceleration);
    j["truegForce"] = d.truegForce;
    j["gForce"] = d.gForce;
    j["altitude"] = d.altitude;
    j["relativeAltitude"] = d.relativeAltitude;
    j["airDensity"] = d.airDensity;
    j["seaLevelAirDensity"] = d.seaLevelAirDensity;
    j["ambientTemperature"] = d.ambientTemperature;
    j["ambientPressure"] = d.ambientPressure;
    j["headingDirection"] = d.headingDirection;
    j["pitchAngle"] = d.pitchAngle;
    j["bankAngle"] = d.bankAngle;
    j["angleOfSlip"] = d.angleOfSlip;
    j["angleOfAttack"] = d.angleOfAttack;
    j["groundEffect"] = d.groundEffect;
    return j;
}

/// What an aircraft has lost: parts ripped (torn off or broken), parts on fire, and the
/// integrity of each part whose loss destroys it.
Json DamageReport(const ObjectData& d) {
    Json lost = Json::array(), burning = Json::array(), vital = Json::object();
    for (auto& ref : d.parts) {
        Part* p = ref.get();
        if (!p) continue;
        const std::string& name = p->gameObject().name();
        if (p->ripped) lost.push_back(name);
        if (p->burning) burning.push_back(name);
        if (auto* airframe = dynamic_cast<Airframe*>(p); airframe && airframe->vital) vital[name] = p->structureDamage;
    }
    Json j;
    j["partsLost"] = std::move(lost);
    j["partsBurning"] = std::move(burning);
    j["vitalParts"] = std::move(vital);
    return j;
}

/// One crew member as the report shows it; null for a seat nobody holds.
Json CrewReport(const Ref<CrewMember>& ref) {
    const CrewMember* m = ref.get();
    if (!m) return nullptr;
    Json j;
    j["name"] = m->gameObject().name();
    j["alive"] = !m->ripped;
    j["stamina"] = m->stamina;
    j["bloodState"] = m->bloodState;
    return j;
}

/// Each engine as it stands: switched on, running (on and giving power), seized (ripped),
/// its speed in revolutions per minute, its temperatures in °C and the boost time left in s.
/// Null for a type without engines.
Json EnginesReport(const OrvAircraft& a) {
    if (a.engines.empty()) return nullptr;
    Json list = Json::array();
    for (const Ref<PistonEngine>& ref : a.engines) {
        const PistonEngine* e = ref.get();
        if (!e) {
            list.push_back(nullptr);
            continue;
        }
        Json j;
        j["on"] = e->engineOn;
        j["running"] = e->engineOn && !e->ripped && e->brakePower > 0;
        j["seized"] = e->ripped;
        j["rpm"] = e->rps * 30 / kPi;
        j["temperature"] = e->temperature;
        j["waterTemperature"] = e->waterTemperature;
        j["oilTemperature"] = e->oilTemperature;
        j["boostTimeLeft"] = e->boostTime;
        list.push_back(std::move(j));
    }
    return list;
}

/// kg of fuel gone from the tanks since spawn (burnt, leaked, or lost with a tank torn
/// off): the tanks filled to capacity at spawn, less what the attached ones hold now. Null
/// for a type without fuel tanks.
Json FuelUsed(const OrvAircraft& a) {
    if (a.fuelTanks.empty()) return nullptr;
    double full = 0, now = 0;
    for (const Ref<FuelTank>& ref : a.fuelTanks)
        if (const FuelTank* t = ref.get()) {
            full += t->capacity;
            if (!t->ripped) now += t->currentAmount;
        }
    return full - now;
}

/// The computer pilot's mode and target (the target's name, or null) as they stand; the
/// mode reads "player" for the player's own aircraft. Null when the aircraft has no pilot's seat.
Json PilotReport(const OrvAircraft& a) {
    // The pilot's home seat, or else the first pilot's seat of the aircraft.
    const CrewMember* pilot = a.crew.empty() ? nullptr : a.crew.front().get();
    const CrewSeat* home = pilot && !pilot->seats.empty() ? pilot->seats.front().get() : nullptr;
    const auto* seat = dynamic_cast<const PilotSeat*>(home);
    if (!seat) seat = a.gameObject().GetInChildren<PilotSeat>();
    if (!seat) return nullptr;
    Json j;
    j["mode"] = GameManager::player.get() == &a ? "player" : seat->ModeName();
    const OrvAircraft* target = seat->Target();
    j["target"] = target ? Json(target->gameObject().name()) : Json(nullptr);
    return j;
}

/// Every aircraft and ground target destroyed, oldest first: when, which, what destroyed it
/// and by whom.
Json EventsReport() {
    Json list = Json::array();
    for (const BattleLog::Event& e : GameManager::battleLog.events()) list.push_back(e.Report());
    return list;
}

Json AircraftReport() {
    Json list = Json::array();
    for (std::size_t s = 0; s < GameManager::squadrons.size(); ++s)
        for (auto& ref : GameManager::squadrons[s]) {
            OrvAircraft* a = ref.get();
            if (!a) continue;
            Json j;
            j["name"] = a->gameObject().name();
            j["side"] = a->gameObject().tag();
            j["squadron"] = a->squadronId;
            j["place"] = a->placeInSquad;
            j["player"] = GameManager::player.get() == a;
            j["destroyed"] = a->destroyed;
            j["position"] = Vec(a->transform().position());
            if (auto* body = a->gameObject().Get<RigidBody>()) j["velocity"] = Vec(body->velocity());
            // The gear's position, 0 up to 1 down, and the flaps' position, 0..1.
            const HydraulicSystem* gear = a->gear.get();
            j["gearState"] = gear ? Json(gear->state) : Json(nullptr);
            j["flapsInput"] = a->flapsInput;
            j["fuelUsedKg"] = FuelUsed(*a);
            j["engines"] = EnginesReport(*a);
            // Rounds every gun fired and has left, and the rounds that struck the aircraft.
            j["roundsFired"] = GunRounds::Fired(*a);
            j["roundsLeft"] = GunRounds::Left(*a);
            j["hitsTaken"] = a->hitsTaken;
            int bombs = 0;  // released from every hard point
            for (const Ref<HardPoint>& h : a->hardPoints)
                if (const HardPoint* p = h.get()) bombs += p->released;
            j["bombsReleased"] = bombs;
            Json crew = Json::array();
            for (const Ref<CrewMember>& member : a->crew) crew.push_back(CrewReport(member));
            j["crew"] = std::move(crew);
            j["pilot"] = PilotReport(*a);
            if (auto* d = a->gameObject().Get<ObjectData>()) {
                j["flightData"] = FlightData(*d);
                j["damage"] = DamageReport(*d);
            }
            list.push_back(std::move(j));
        }
    return list;
}

Json RegistryReport() {
    Json j;
    j["squadrons"] = GameManager::squadrons.size();
    j["orvObjects"] = GameManager::orvObjects.size();
    j["allyAircrafts"] = GameManager::allyAircrafts.size();
    j["axisAircrafts"] = GameManager::axisAircrafts.size();
    j["war"] = GameManager::war;
    j["player"] = GameManager::player ? Json(GameManager::player->gameObject().name()) : Json(nullptr);
    return j;
}

/// The run's input script, checked whole before anything runs: nothing (every fault
/// logged) when it is bad; an empty player when the run has none.
std::optional<InputScriptPlayer> LoadInputs(const HeadlessOptions& options, const VirtualInput& input) {
    if (options.inputsPath.empty()) return InputScriptPlayer(InputScript{});
    auto loaded = LoadInputScript(options.inputsPath, input);
    for (const std::string& e : loaded.errors) Log::Error(e);
    if (!loaded.script) {
        Log::Error(Cat("the input script ", options.inputsPath, " was refused: nothing was run"));
        return std::nullopt;
    }
    return InputScriptPlayer(std::move(*loaded.script));
}

}  // namespace

Json SceneReport(Scene& scene, const HeadlessOptions& options) {
    Json r;
    r["scene"] = scene.name();
    if (!options.mission.empty()) r["mission"] = options.mission;
    r["seed"] = options.seed;
    r["seconds"] = scene.time().time;
    r["steps"] = scene.time().stepCount;
    r["faults"] = scene.faultCount();
    if (GameManager::gm && &GameManager::gm->scene() == &scene) {
        r["aircraft"] = AircraftReport();
        r["registries"] = RegistryReport();
        r["events"] = EventsReport();
    }
    Json objects = Json::array();
    for (GameObject* o : scene.objects()) objects.push_back(ObjectReport(*o));
    r["objects"] = std::move(objects);
    return r;
}

int RunHeadless(const HeadlessOptions& options, Assets& assets) {
    // A throw-away settings store (the user's settings are never touched) and a fixed clock,
    // so that nothing of the machine or the day reaches the run.
    Settings settings;
    AppDevices devices;
    devices.clock = std::make_unique<FixedClock>();
    App app(options.dataFolder, &settings, std::move(devices));
    // Headless: renderers and sounds are kept, nothing is drawn or played. The report holds
    // no draw counts, so they are not counted, and no one sees the screen's overlays.
    NullRenderBackend render;
    render.SetDrawCounting(false);
    render.SetOverlaysSeen(false);
    NullSoundBackend sound;
    SceneServices services;
    services.render = &render;
    services.sound = &sound;
    services.assets = &assets;
    services.settings = &settings;
    services.app = &app;
    // No devices: the virtual inputs move only as the input script says.
    VirtualInput input;
    services.input = &input;
    auto inputs = LoadInputs(options, input);
    if (!inputs) return 1;
    if (std::string error; !options.reportPath.empty() && !CheckOutputTarget(options.reportPath, "report", error)) {
        Log::Error(error);
        return 1;
    }

    std::string sceneName = options.scene;
    if (!options.mission.empty()) {
        auto mission = MissionFile::Load(options.mission);
        if (!mission) return 1;
        sceneName = PrepareMissionScene(*mission, options.mission, settings, assets);
        if (sceneName.empty()) return 1;
    }
    Scene scene(services, sceneName);
    scene.random().Seed(options.seed);
    if (!assets.LoadScene(scene, sceneName)) {
        Log::Error(Cat("scene \"", sceneName, "\" could not be loaded from ", assets.root()));
        return 1;
    }
    // A mission the game manager refused (an aircraft or airfield the scene lacks) is not
    // flown: no report that would look like a normal one.
    if (GameManager::missionErrors > 0 && GameManager::gm && &GameManager::gm->scene() == &scene) {
        Log::Error(Cat("the mission ", options.mission.empty() ? sceneName : options.mission,
                       " could not be flown: ", GameManager::missionErrors, " bad mission keys (see above)"));
        return 1;
    }
    // A recording's frames with the window's own time steps, then whole fixed steps, one
    // per frame: the same on every machine, however fast.
    const std::vector<double>& recorded = inputs->frames();
    const double seconds = options.seconds    ? *options.seconds
                           : recorded.empty() ? HeadlessOptions::defaultSeconds
                                              : 0.0;
    std::optional<FlightTrace> trace;
    if (!options.tracePath.empty()) {
        // At most as many steps as the recorded frames run at normal speed, and the fixed ones.
        int64_t steps = int64_t(std::llround(std::max(0.0, seconds) / Time::fixedDeltaTime));
        for (double dt : recorded)
            steps += std::min<int64_t>(Time::maxStepsPerFrame, int64_t(dt / Time::fixedDeltaTime) + 1);
        std::string error;
        if (!trace.emplace(options.tracePath, options.traceEvery).Begin(scene, steps, error)) {
            Log::Error(error);
            return 1;
        }
    }
    FrameInputs frameInputs;
    frameInputs.script = &*inputs;
    auto frame = [&](float dt) {
        RunSceneFrame(scene, input, dt, frameInputs);
        ++frameInputs.frame;
        if (trace) trace->AfterFrame(scene);
        render.RenderFrame(scene.time().deltaTime);
        sound.Update(scene.time().unscaledDeltaTime);
    };
    frameInputs.frame = 0;
    for (double dt : recorded) {
        // --seconds cuts a recording short: no frame starts at or past it.
        if (options.seconds && scene.time().time >= seconds - 1e-9) break;
        frame(float(dt));
    }
    const auto steps = int64_t(
        std::llround(std::max(0.0, seconds - (recorded.empty() ? 0.0 : scene.time().time)) / Time::fixedDeltaTime));
    for (int64_t i = 0; i < steps; ++i) frame(Time::fixedDeltaTime);
    if (trace) {
        std::string error;
        if (!trace->Write(error)) {
            Log::Error(error);
            return 1;
        }
    }
    Json report = SceneReport(scene, options);
    if (options.printSummary)
        std::printf("%s: %zu objects after %.2f s of game time, %lld steps, %d faults\n", scene.name().c_str(),
                    report["objects"].size(), scene.time().time, static_cast<long long>(scene.time().stepCount),
                    scene.faultCount());
    if (options.printSummary && report.contains("aircraft")) {
        std::printf("%-14s %-7s %4s %5s %9s %11s %8s %6s %5s %5s\n", "aircraft", "side", "sqn", "place", "alt m",
                    "speed km/h", "heading", "fired", "hits", "bombs");
        for (auto& a : report["aircraft"]) {
            const Json& d = a["flightData"];
            std::printf("%-14s %-7s %4d %5d %9.0f %11.0f %8.0f %6d %5d %5d\n", a["name"].get<std::string>().c_str(),
                        a["side"].get<std::string>().c_str(), a["squadron"].get<int>(), a["place"].get<int>(),
                        d["altitude"].get<double>(), MsToKmh(d["GroundSpeed"].get<double>()),
                        d["headingDirection"].get<double>(), a["roundsFired"].get<int>(), a["hitsTaken"].get<int>(),
                        a["bombsReleased"].get<int>());
        }
        // The battle log closes the summary.
        for (const BattleLog::Event& e : GameManager::battleLog.events()) std::printf("%s\n", e.Line().c_str());
    }
    if (!options.reportPath.empty()) {
        std::string error;
        if (!WriteFileAtomically(options.reportPath, report.dump(2) + "\n", error)) {
            Log::Error(Cat(options.reportPath, ": the report cannot be written (", error, ")"));
            return 1;
        }
        Log::Info(Cat("report written to ", options.reportPath));
    }
    return 0;
}

}  // namespace propwash
