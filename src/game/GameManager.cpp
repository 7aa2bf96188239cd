#include "game/GameManager.h"

#include "environment/Weather.h"
#include "game/AircraftCard.h"
#include "game/Airfield.h"
#include "game/Formation.h"
#include "game/MapData.h"
#include "game/MapTool.h"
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
/// stored with another type is an error naming the key (false).
struct MissionReader {
    Settings& settings;
    bool ok = true;

    int Int(const std::string& key, int fallback) {
        if (!Check(key, SettingType::Int)) return fallback;
        return settings.GetInt(key, fallback);
    }
    float Float(const std::string& key, float fallback) {
        if (!Check(key, SettingType::Float)) return fallback;
        return settings.GetFloat(key, fallback);
    }
    bool Check(const std::string& key, SettingType expected) {
        auto t = settings.TypeOf(key);
        if (!t || *t == expected) return true;
        Log::Error("mission key \"" + key + "\" holds " + TypeName(*t) + ", expected " + TypeName(expected));
        ok = false;
        return false;
    }
};

}  // namespace

void GameManager::Reflect(Fields& f) {
    f("playableScene", playableScene)("style", style)("playerCamera", playerCamera)("list", list)("mapData", mapData)(
        "airfields", airfields)("mapRb", mapRb);
}

void GameManager::SetPlayer(OrvAircraft* aircraft) { player = aircraft; }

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
    gm = this;
    weather = gameObject().Get<Weather>();
    map = gameObject().Get<MapTool>();
    if (list) list->UpdateCards();
    squadrons.clear();
    orvObjects.clear();
    axisAircrafts.clear();
    allyAircrafts.clear();
    // What an earlier scene left here refers to destroyed objects: start clean.
    player.Reset();
    ui.Reset();
    mainCam.Reset();
    if (!playableScene) return;

    GameObject* interface = nullptr;
    if (style && style->Mobile) interface = scene().Clone(*style->Mobile.get());
    if (!interface) {
        Log::Error(gameObject().Path() + ": the game manager has no flight interface template; using a bare one");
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
    int n = mission.Int("SquadronsAmount", 0);
    if (!mission.ok) return;
    for (int i = 0; i < n; ++i)
        if (!SpawnSquadron(*settings, i)) {
            Log::Error(Cat("start-up stopped at squadron ", i, " of ", n));
            return;
        }
}

bool GameManager::SpawnSquadron(Settings& settings, int i) {
    MissionReader mission{settings};
    std::string key = "Squadron" + std::to_string(i);
    int team = mission.Int(key + "Team", 0);
    int aircraft = mission.Int(key + "Aircraft", 0);
    int amount = mission.Int(key + "Amount", 0);
    int playerFlag = mission.Int(key + "Player", 0);
    int airfield = mission.Int(key + "Airfield", 0);
    Vec3 position{mission.Float(key + "PosX", 0), mission.Float(key + "PosY", 0), mission.Float(key + "PosZ", 0)};
    float heading = mission.Float(key + "Heading", 0);
    if (!mission.ok) return false;

    const AircraftCard* card = list ? list->CardAt(aircraft) : nullptr;
    if (!card) {
        Log::Error(Cat("mission key \"", key, "Aircraft\": ", aircraft, " is not an aircraft of the list (",
                       list ? list->list.size() : 0, " entries)"));
        return false;
    }
    if (amount < 0) {
        Log::Error(Cat("mission key \"", key, "Amount\": ", amount, " aircraft cannot be spawned"));
        return false;
    }
    Game::Squadron squad(card, Game::Team(team), amount, playerFlag == 1);
    if (airfield == -1) {
        squad.startHeading = heading;
        squad.startPosition = position;
        SpawnAir(squad);
        return true;
    }
    if (airfield < 0 || std::size_t(airfield) >= airfields.size() || !airfields[std::size_t(airfield)]) {
        Log::Error(Cat("mission key \"", key, "Airfield\": ", airfield, " is not an airfield of this map (",
                       airfields.size(), " airfields)"));
        return false;
    }
    squad.id = int32_t(squadrons.size());
    squad.airfield = airfield;
    squadrons.push_back(airfields[std::size_t(airfield)]->Spawn(squad));
    return true;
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
        GameObject* o = scene().Clone(*tmpl, squad.startPosition, Quat::Identity());
        auto* aircraft = o->Get<OrvAircraft>();
        if (!aircraft) {
            Log::Error(o->Path() + ": the aircraft template carries no OrvAircraft");
            scene().Destroy(o);
            continue;
        }
        group[std::size_t(i)] = aircraft;
        (squad.team == Game::Team::Ally ? allyAircrafts : axisAircrafts).push_back(aircraft);
        o->SetTag(Game::TeamTag(squad.team));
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
        o->Add<AircraftVisual>();
        aircraft->placeInSquad = i;
        aircraft->squadronId = squadronIndex;
        if (i == 0 && squad.includePlayer) SetPlayer(aircraft);
        if (UIManager* u = ui.get()) u->CreateMarker(aircraft);
    }
    squadrons.push_back(std::move(group));
}

void GameManager::OnStep() {
    if (PhysicsWorld* physics = scene().physics()) physics->SyncTransforms();
}

}  // namespace propwash
