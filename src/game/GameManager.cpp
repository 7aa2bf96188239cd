#include "game/GameManager.h"

#include "crew/CrewMember.h"
#include "environment/Weather.h"
#include "game/AircraftCard.h"
#include "game/Airfield.h"
#include "game/Formation.h"
#include "game/MapData.h"
#include "game/MapTool.h"
#include "game/PlayerCamera.h"
#include "game/Spawner.h"
#include "objects/AircraftVisual.h"
#include "objects/OrvAircraft.h"
#include "objects/OrvObject.h"
#include "platform/app/App.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/settings/Settings.h"
#include "ui/UIManager.h"
#include "ui/UIStyle.h"
#include "ui/UnitsConverter.h"

namespace propwash {
namespace {

const char* TypeName(SettingType t) {
    switch (t) {
        case SettingType::Int:
            return "a whole number";
        case SettingType::Float:
            return "a number";
        default:
            return "a text";
    }
}

/// Reads a mission key of the stored settings. A missing key gives the default; a key
/// stored with another type, or a value outside its range, is an error naming the key.
struct MissionReader {
    Settings& settings;
    int errors = 0;

    int Int(const std::string& key, int fallback) {
        if (!Check(key, SettingType::Int)) return fallback;
        return settings.GetInt(key, fallback);
    }
    float Float(const std::string& key, float fallback) {
        if (!Check(key, SettingType::Float)) return fallback;
        return settings.GetFloat(key, fallback);
    }
    /// The whole number under `key`, which must lie in [min, max].
    int Int(const std::string& key, int fallback, int min, int max, const char* expected) {
        int v = Int(key, fallback);
        if (v < min || v > max) Bad(key, v, expected);
        return v;
    }
    float Float(const std::string& key, float fallback, float min, float max, const char* expected) {
        float v = Float(key, fallback);
        if (!(v >= min && v <= max)) Bad(key, v, expected);
        return v;
    }
    bool Check(const std::string& key, SettingType expected) {
        auto t = settings.TypeOf(key);
        if (!t || *t == expected) return true;
        Log::Error("mission key \"" + key + "\" holds " + TypeName(*t) + ", expected " + TypeName(expected));
        ++errors;
        return false;
    }
    template <class T>
    void Bad(const std::string& key, T value, std::string_view expected) {
        Log::Error(Cat("mission key \"", key, "\": ", value, ": expected ", expected));
        ++errors;
    }
};

/// What a squadron's keys hold once read.
struct SquadronKeys {
    int team = 0, aircraft = 0, amount = 0, airfield = 0;
    bool player = false;
    Vec3 position;      ///< m, world: the leader's place at an air start
    float heading = 0;  ///< degrees
    const AircraftCard* card = nullptr;
};

/// One squadron's keys, checked against the list and the map's airfields.
SquadronKeys ReadSquadron(MissionReader& mission, int i, const AircraftsList* list,
                          const std::vector<Ref<Airfield>>& airfields) {
    SquadronKeys k;
    std::string key = "Squadron" + std::to_string(i);
    k.team = mission.Int(key + "Team", 0, 0, 2, "0 (Ally), 1 (Axis) or 2 (Neutral)");
    k.aircraft = mission.Int(key + "Aircraft", 0);
    k.amount = mission.Int(key + "Amount", 0, 0, Game::maxSquadronAircraft, "a number of aircraft from 0 to 256");
    k.player = mission.Int(key + "Player", 0) == 1;
    const float far = Game::maxStartCoordinate;
    const char* place = "metres from -1000000 to 1000000";
    k.position = {mission.Float(key + "PosX", 0, -far, far, place), mission.Float(key + "PosY", 0, -far, far, place),
                  mission.Float(key + "PosZ", 0, -far, far, place)};
    k.heading = mission.Float(key + "Heading", 0);
    // A place without an airfield is an air start; a squadron with neither is refused
    // rather than sent to airfield 0.
    bool placed = mission.settings.HasKey(key + "PosX") || mission.settings.HasKey(key + "PosY") ||
                  mission.settings.HasKey(key + "PosZ");
    if (!mission.settings.HasKey(key + "Airfield") && !placed) {
        Log::Error(Cat("mission key \"", key, "Airfield\": missing: expected an airfield index, or -1 and a position ",
                       "for an air start"));
        ++mission.errors;
    }
    k.airfield = mission.Int(key + "Airfield", -1);

    k.card = list ? list->CardAt(k.aircraft) : nullptr;
    if (!k.card)
        mission.Bad(key + "Aircraft", k.aircraft,
                    Cat("an aircraft of the list (", list ? list->list.size() : 0, " entries, some may be empty)"));
    if (k.airfield != -1 &&
        (k.airfield < 0 || std::size_t(k.airfield) >= airfields.size() || !airfields[std::size_t(k.airfield)]))
        mission.Bad(key + "Airfield", k.airfield,
                    Cat("-1 for an air start or an airfield of this map (", airfields.size(), " airfields)"));
    return k;
}

}  // namespace

void GameManager::Reflect(Fields& f) {
    f("playableScene", playableScene)("style", style)("playerCamera", playerCamera)("list", list)("mapData", mapData)(
        "airfields", airfields)("mapRb", mapRb);
}

void GameManager::ResetRegistries() {
    gm.Reset();
    ui.Reset();
    weather.Reset();
    map.Reset();
    mainCam.Reset();
    player.Reset();
    squadrons.clear();
    orvObjects.clear();
    axisAircrafts.clear();
    allyAircrafts.clear();
    battleLog.Clear();
    missionErrors = 0;
    PlayerCamera::Reset();
}

void GameManager::SetPlayer(OrvAircraft* aircraft) {
    player = aircraft;
    // The player flies as the aircraft's pilot, crew member 0.
    PlayerCamera::TakeControl(aircraft && !aircraft->crew.empty() ? aircraft->crew.front().get() : nullptr);
    // The player's throttle lever starts where the aircraft's throttle is (open in the air,
    // closed on the ground), not where the keys last left it.
    if (VirtualInput* input = aircraft ? aircraft->scene().services().input : nullptr)
        input->SetLever("Throttle", aircraft->throttle);
}

void GameManager::Unregister(OrvObject* object) {
    std::erase_if(orvObjects, [object](const Ref<OrvObject>& r) { return r.get() == object; });
}

void GameManager::OnCreate() {
    Settings* settings = scene().services().settings;
    App* app = scene().services().app;
    if (app && settings) {
        app->SetTargetFrameRate(settings->GetInt("TargetFrameRate", app->targetFrameRate()));
        app->SetQualityLevel(settings->GetInt("Quality", app->qualityLevel()));
    }
    UnitsConverter::Initialize(settings);
    if (!playableScene && settings) {
        settings->SetFloat("CockpitVolume", -80);
        settings->SetFloat("ExternalVolume", -80);
    }
    // What an earlier scene left here refers to destroyed objects: start clean.
    ResetRegistries();
    gm = this;
    weather = gameObject().Get<Weather>();
    map = gameObject().Get<MapTool>();
    if (list) list->UpdateCards();
    if (!playableScene) return;

    GameObject* interface = nullptr;
    if (style && style->Mobile) interface = scene().Clone(*style->Mobile.get());
    if (!interface) {
        // Name the content that failed: the style file and its field, or the missing style.
        if (!style)
            Log::Error(Cat(gameObject().Path(), ": GameManager field \"style\": no interface style was loaded (see ",
                           "the content errors above); using a bare flight interface"));
        else
            Log::Error(Cat(Assets::DisplayFile(style->assetPath()), ": /Mobile: ",
                           style->Mobile.path().empty()
                               ? std::string("no flight interface template is named")
                               : Cat("the template \"", style->Mobile.path(), "\" did not load"),
                           "; using a bare flight interface"));
        interface = scene().Create("Flight interface");
        interface->Add<UIManager>();
    }
    ui = interface->GetInChildren<UIManager>();
    if (playerCamera) mainCam = playerCamera->GetInChildren<Camera>();

    if (!settings) {
        Log::Error(gameObject().Path() + ": no settings store: the mission cannot be read");
        return;
    }
    MissionReader mission{*settings};
    war = mission.Int("War", 0) == 1;
    int n = mission.Int("SquadronsAmount", 0, 0, Game::maxSquadrons, "a number of squadrons from 0 to 64");
    // Every squadron is checked before any is spawned: a bad mission flies nothing, and
    // each of its bad keys is named.
    std::vector<SquadronKeys> planned;
    if (mission.errors == 0) {
        int total = 0;
        for (int i = 0; i < n; ++i) {
            SquadronKeys k = ReadSquadron(mission, i, list, airfields);
            total += std::clamp(k.amount, 0, Game::maxSquadronAircraft);  // a bad amount is named already
            if (total > Game::maxMissionAircraft) {
                mission.Bad(Cat("Squadron", i, "Amount"), k.amount,
                            Cat("at most ", Game::maxMissionAircraft, " aircraft in all squadrons, not ", total));
                break;
            }
            planned.push_back(k);
        }
    }
    missionErrors = mission.errors;
    if (missionErrors > 0) {
        Log::Error(Cat("the mission's squadrons are not spawned: ", missionErrors,
                       missionErrors == 1 ? " bad mission key" : " bad mission keys"));
        return;
    }
    for (SquadronKeys& k : planned) {
        Game::Squadron squad(k.card, Game::Team(k.team), k.amount, k.player);
        squad.startHeading = k.heading;
        squad.startPosition = k.position;
        squad.airfield = k.airfield;
        SpawnSquadron(squad);
    }
}

void GameManager::SpawnSquadron(Game::Squadron& squad) {
    if (squad.airfield == -1) {
        SpawnAir(squad);
        return;
    }
    squad.id = int32_t(squadrons.size());
    squadrons.push_back(airfields[std::size_t(squad.airfield)]->Spawn(squad));
}

void GameManager::SpawnAir(Game::Squadron& squad) {
    std::vector<Ref<OrvAircraft>> group(std::size_t(std::max(0, squad.amount)));
    GameObject* tmpl = squad.aircraftCard ? squad.aircraftCard->aircraft.get() : nullptr;
    const Formation* formation = squad.aircraftCard ? squad.aircraftCard->formation : nullptr;
    const int squadronIndex = int(squadrons.size());
    bool surplusLogged = false;
    for (int i = 0; i < squad.amount; ++i) {
        if (!tmpl) {
            Log::Error(squad.aircraftCard->assetPath() + ": the card has no aircraft template");
            break;
        }
        OrvAircraft* aircraft =
            CloneSquadronAircraft(scene(), *tmpl, squad.startPosition, Quat::Identity(), squad.team);
        if (!aircraft) continue;
        group[std::size_t(i)] = aircraft;
        aircraft->card = squad.aircraftCard;
        GameObject* o = &aircraft->gameObject();
        // Heading grows counter-clockwise seen from above: heading 90 points the nose along -x.
        Transform& t = o->transform();
        t.SetRotation(Quat::AngleAxis(-squad.startHeading, Vec3::Up()) * t.rotation());
        Vec3 offset;
        std::size_t places = formation ? formation->aircraftPositions.size() : 0;
        if (std::size_t(i) < places) {
            offset = formation->aircraftPositions[std::size_t(i)];
        } else {
            // More aircraft than the formation has places: the rest trail behind its last place.
            if (!surplusLogged) {
                Log::Warning(Cat(squad.aircraftCard->assetPath(), ": ", squad.amount,
                                 " aircraft but the formation has ", places, " places; the rest trail behind"));
                surplusLogged = true;
            }
            Vec3 last = places ? formation->aircraftPositions.back() : Vec3{};
            float k = float(std::size_t(i) - places + 1);
            offset = last + Vec3{0, -10 * k, -40 * k};
        }
        t.SetPosition(t.position() + t.rotation() * offset);
        if (auto* rb = o->Get<RigidBody>()) rb->SetVelocity(t.forward() * KmhToMs(squad.aircraftCard->startingSpeed));
        aircraft->SpawnInitialization(Spawner::Type::InAir);
        EnterSquadron(*aircraft, i, squadronIndex, i == 0 && squad.includePlayer);
    }
    squadrons.push_back(std::move(group));
}

OrvAircraft* GameManager::CloneSquadronAircraft(Scene& scene, const GameObject& tmpl, Vec3 position, Quat rotation,
                                                Game::Team team) {
    GameObject* o = scene.Clone(tmpl, position, rotation);
    auto* aircraft = o->Get<OrvAircraft>();
    if (!aircraft) {
        Log::Error(o->Path() + ": the aircraft template carries no OrvAircraft");
        scene.Destroy(o);
        return nullptr;
    }
    // In its side's list whatever its start, so that the other side's pilots find it.
    (team == Game::Team::Ally ? allyAircrafts : axisAircrafts).push_back(aircraft);
    o->SetTag(Game::TeamTag(team));
    return aircraft;
}

void GameManager::EnterSquadron(OrvAircraft& aircraft, int place, int squadronId, bool player) {
    aircraft.gameObject().Add<AircraftVisual>();
    aircraft.placeInSquad = place;
    aircraft.squadronId = squadronId;
    if (player) SetPlayer(&aircraft);
    if (UIManager* u = ui.get()) u->CreateMarker(&aircraft);
}

void GameManager::OnStep() {
    if (PhysicsWorld* physics = scene().physics()) physics->SyncTransforms();
}

}  // namespace propwash
