// The run report's entry for each aircraft of a flight scene: its systems and crew as
// they stand, read from the aircraft the game manager keeps in its squadrons.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "crew/CrewMember.h"
#include "game/GameManager.h"
#include "main/FlightTrace.h"
#include "main/GameTypes.h"
#include "main/HeadlessRunner.h"
#include "main/MissionFile.h"
#include "main/MissionScene.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "objects/OrvSimple.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/settings/Settings.h"
#include "powerplant/FuelTank.h"
#include "powerplant/HydraulicSystem.h"
#include "powerplant/PistonEngine.h"
#include "powerplant/Propeller.h"
#include "support/MissionRun.h"
#include "support/TestScene.h"
#include "weapons/Gun.h"

namespace propwash {
namespace {

/// The channel patrol, loaded as the headless runner loads it, not yet flown.
struct SceneReportTest : ::testing::Test {
    LogCapture log;
    Settings settings;
    Assets assets{test::TestScene::ContentRoot()};
    VirtualInput input;
    NullRenderBackend render;
    std::unique_ptr<Scene> scene;
    OrvAircraft* player = nullptr;

    void SetUp() override {
        RegisterGameTypes();
        scene = test::LoadMissionScene(test::TestScene::ContentRoot() + "/missions/channel-patrol.json",
                                       {settings, assets, input, render});
        ASSERT_NE(scene, nullptr) << log.Dump();
        player = GameManager::player.get();
        ASSERT_NE(player, nullptr);
    }

    /// The report's entry for `aircraft`.
    Json EntryOf(const OrvAircraft& aircraft) {
        Json report = SceneReport(*scene, HeadlessOptions{});
        for (const Json& a : report.at("aircraft"))
            if (a.at("squadron") == aircraft.squadronId && a.at("place") == aircraft.placeInSquad) return a;
        ADD_FAILURE() << "no entry for squadron " << aircraft.squadronId << " place " << aircraft.placeInSquad;
        return Json::object();
    }
};

// Gear and flaps as they stand, and each seat's crew member with its name, whether it
// lives, its stamina and its g-load state; an empty seat reads null.
TEST_F(SceneReportTest, AnAircraftReportsItsGearFlapsAndCrew) {
    GameObject& root = player->gameObject();
    HydraulicSystem* gear = scene->Create("Gear", &root)->Add<HydraulicSystem>();
    gear->state = 0.25f;
    player->gear = gear;
    player->flapsInput = 0.5f;
    CrewMember* pilot = scene->Create("Pilot", &root)->Add<CrewMember>();
    pilot->stamina = 0.75f;
    pilot->bloodState = 0.5f;
    CrewMember* gunner = scene->Create("Gunner", &root)->Add<CrewMember>();
    gunner->ripped = true;
    gunner->bloodState = -0.25f;
    player->crew = {pilot, Ref<CrewMember>(), gunner};

    const Json entry = EntryOf(*player);
    EXPECT_EQ(entry.at("gearState"), 0.25);
    EXPECT_EQ(entry.at("flapsInput"), 0.5);
    const Json& crew = entry.at("crew");
    ASSERT_EQ(crew.size(), 3u) << crew.dump();
    EXPECT_EQ(crew[0].at("name"), "Pilot");
    EXPECT_EQ(crew[0].at("alive"), true);
    EXPECT_EQ(crew[0].at("stamina"), 0.75);
    EXPECT_EQ(crew[0].at("bloodState"), 0.5);
    EXPECT_TRUE(crew[1].is_null()) << "an empty seat";
    EXPECT_EQ(crew[2].at("name"), "Gunner");
    EXPECT_EQ(crew[2].at("alive"), false) << "a ripped member is dead";
    EXPECT_EQ(crew[2].at("stamina"), 1.0);
    EXPECT_EQ(crew[2].at("bloodState"), -0.25) << "stamina and bloodState are each the member's own";

    // A crew member whose object is gone leaves its seat empty.
    scene->Destroy(&pilot->gameObject());
    scene->Frame(0);
    EXPECT_TRUE(EntryOf(*player).at("crew")[0].is_null());
}

TEST_F(SceneReportTest, AnAircraftWithoutGearReportsNull) {
    player->gear = Ref<HydraulicSystem>();
    player->crew = {};
    const Json entry = EntryOf(*player);
    EXPECT_TRUE(entry.at("gearState").is_null()) << entry.at("gearState").dump();
    EXPECT_EQ(entry.at("crew"), Json::array());
}

/// The trace's cells for the player's row after one more frame, by column name.
std::map<std::string, std::string> TraceRow(Scene& scene, const OrvAircraft& aircraft,
                                            const std::function<void()>& before) {
    FlightTrace trace("unused.csv", 1);
    scene.Frame(0.02f);
    before();  // after the frame's own work, so the values traced are the ones set
    trace.AfterFrame(scene);
    std::istringstream text(trace.text());
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(text, line);) {
        std::vector<std::string> cells;
        std::stringstream cellText(line);
        for (std::string cell; std::getline(cellText, cell, ',');) cells.push_back(cell);
        if (!line.empty() && line.back() == ',') cells.emplace_back();
        rows.push_back(cells);
    }
    const std::vector<std::string> header = FlightTrace::Columns();
    std::map<std::string, std::size_t> col;
    for (std::size_t i = 0; i < header.size(); ++i) col[header[i]] = i;
    for (std::size_t r = 1; r < rows.size(); ++r)
        if (rows[r].size() == header.size() && rows[r][col["squadron"]] == std::to_string(aircraft.squadronId) &&
            rows[r][col["place"]] == std::to_string(aircraft.placeInSquad)) {
            std::map<std::string, std::string> out;
            for (std::size_t i = 0; i < header.size(); ++i) out[header[i]] = rows[r][i];
            return out;
        }
    ADD_FAILURE() << "no row for the aircraft in\n" << trace.text();
    return {};
}

// A type without engines or fuel tanks reports null for both, and its trace cells for the
// engine's speed, the thrust and the fuel are empty.
TEST_F(SceneReportTest, AnAircraftWithoutEnginesReportsNullAndTracesEmptyCells) {
    auto strip = [&] {
        player->engines.clear();
        player->fuelTanks.clear();
    };
    strip();
    const Json entry = EntryOf(*player);
    EXPECT_TRUE(entry.at("engines").is_null()) << entry.at("engines").dump();
    EXPECT_TRUE(entry.at("fuelUsedKg").is_null()) << entry.at("fuelUsedKg").dump();
    const auto row = TraceRow(*scene, *player, strip);
    EXPECT_EQ(row.at("rpm"), "");
    EXPECT_EQ(row.at("thrust"), "");
    EXPECT_EQ(row.at("fuel"), "");
    EXPECT_NE(row.at("throttle"), "") << "the throttle is the aircraft's own";
}

// Each engine as it stands, in the aircraft's order: switched on, running only when on and
// giving power, seized when ripped, its speed in rpm, its three temperatures and the boost
// left; the fuel used is what the tanks held at spawn less what the attached ones hold now,
// so a tank torn off counts as lost. The trace shows the first engine's rpm, the thrust of
// every engine's propeller and the fuel on board.
TEST_F(SceneReportTest, EnginesAndFuelAsTheyStandInTheReportAndTheTrace) {
    GameObject& root = player->gameObject();
    struct EngineCase {
        bool on, ripped;
        float rps, brakePower, thrust;
        bool running;
    } cases[] = {{true, false, 200, 900000, 6000, true},  // at power
                 {true, false, 60, 0, 0, false},          // switched on, not giving power (starting)
                 {false, true, 0, 0, 0, false}};          // seized
    std::vector<PistonEngine*> engines;
    std::vector<Propeller*> props;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        GameObject* e = scene->Create("Engine " + std::to_string(i), &root);
        engines.push_back(e->Add<PistonEngine>());
        props.push_back(scene->Create("Propeller", e)->Add<Propeller>());
    }
    std::vector<FuelTank*> tanks;
    for (const char* name : {"Main tank", "Drop tank"}) tanks.push_back(scene->Create(name, &root)->Add<FuelTank>());
    player->engines.assign(engines.begin(), engines.end());
    player->fuelTanks.assign(tanks.begin(), tanks.end());

    auto set = [&] {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            PistonEngine& e = *engines[i];
            e.engineOn = cases[i].on;
            e.ripped = cases[i].ripped;
            e.rps = cases[i].rps;
            e.brakePower = cases[i].brakePower;
            e.temperature = 150 + float(i);
            e.waterTemperature = 80 + float(i);
            e.oilTemperature = 70 + float(i);
            e.boostTime = 12 - float(i);
            e.prop = props[i];
            props[i]->thrust = cases[i].thrust + float(i);  // the stopped ones' blades still drag a little
        }
        tanks[0]->capacity = 300;
        tanks[0]->currentAmount = 260;
        tanks[1]->capacity = 100;
        tanks[1]->currentAmount = 100;
        tanks[1]->ripped = false;
    };
    set();
    Json entry = EntryOf(*player);
    const Json& list = entry.at("engines");
    ASSERT_EQ(list.size(), std::size(cases)) << list.dump();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Json& e = list[i];
        EXPECT_EQ(e.at("on"), cases[i].on);
        EXPECT_EQ(e.at("running"), cases[i].running);
        EXPECT_EQ(e.at("seized"), cases[i].ripped);
        EXPECT_NEAR(e.at("rpm").get<double>(), cases[i].rps * 60 / (2 * 3.14159265358979), 0.01);
        EXPECT_EQ(e.at("temperature"), 150.0 + double(i));
        EXPECT_EQ(e.at("waterTemperature"), 80.0 + double(i));
        EXPECT_EQ(e.at("oilTemperature"), 70.0 + double(i));
        EXPECT_EQ(e.at("boostTimeLeft"), 12.0 - double(i));
    }
    EXPECT_NEAR(entry.at("fuelUsedKg").get<double>(), 40, 1e-3);
    tanks[1]->ripped = true;
    EXPECT_NEAR(EntryOf(*player).at("fuelUsedKg").get<double>(), 140, 1e-3) << "the torn-off tank's fuel is lost";

    const auto row = TraceRow(*scene, *player, set);
    EXPECT_NEAR(std::strtod(row.at("rpm").c_str(), nullptr), 200 * 60 / (2 * 3.14159265358979), 0.01)
        << "the first engine's";
    EXPECT_EQ(row.at("thrust"), "6003") << "N, every engine's propeller's";
    EXPECT_EQ(row.at("fuel"), "360") << "kg in the tanks";
}

// The guns' rounds fired count every gun the aircraft ever had, one torn off with its
// wing and one shot off included; the rounds left only those still on it. Hits are the
// aircraft's own count. The trace carries the fired rounds and the hits too.
TEST_F(SceneReportTest, RoundsFiredAndLeftAndHitsTakenInTheReportAndTheTrace) {
    GameObject& root = player->gameObject();
    ObjectData* data = player->data.get();
    ASSERT_NE(data, nullptr);
    // The aircraft's own guns are taken off its books so that only these count.
    std::erase_if(data->parts, [](const Ref<Part>& p) { return dynamic_cast<const Gun*>(p.get()) != nullptr; });
    player->primaries.clear();
    player->secondaries.clear();
    ASSERT_EQ(EntryOf(*player).at("roundsLeft"), 0);
    struct GunCase {
        const char* name;
        bool primary;
        int32_t ammo, clips, fired;
        bool ripped, detached;
    } cases[] = {{"Gun left", true, 300, 1, 100, false, false},    // 300 + 400 left
                 {"Gun right", true, 250, 0, 150, false, false},   // 250 left
                 {"Cannon", false, 20, 2, 5, false, false},        // 20 + 2 × 400 left
                 {"Gun shot off", true, 400, 1, 30, true, false},  // ripped: none left
                 {"Gun on a torn wing", true, 400, 0, 7, false, true}};
    std::vector<Gun*> guns;
    for (const GunCase& c : cases) {
        GameObject* o = scene->Create(c.name, &root);
        Gun* g = c.primary ? static_cast<Gun*>(o->Add<PrimaryGun>()) : o->Add<SecondaryGun>();
        guns.push_back(g);
        data->parts.emplace_back(g);
        (c.primary ? player->primaries : player->secondaries).emplace_back(g);
    }
    auto set = [&] {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            Gun& g = *guns[i];
            g.clipAmmo = 400;
            g.ammo = cases[i].ammo;
            g.clips = cases[i].clips;
            g.roundsFired = cases[i].fired;
            g.ripped = cases[i].ripped;
            g.orvObject = cases[i].detached ? nullptr : player;
        }
        player->hitsTaken = 12;
    };
    set();
    const Json entry = EntryOf(*player);
    EXPECT_EQ(entry.at("roundsFired"), 292);
    EXPECT_EQ(entry.at("roundsLeft"), 300 + 400 + 250 + 20 + 800);
    EXPECT_EQ(entry.at("hitsTaken"), 12);

    const auto row = TraceRow(*scene, *player, set);
    EXPECT_EQ(row.at("roundsFired"), "292");
    EXPECT_EQ(row.at("hitsTaken"), "12");
}

}  // namespace
}  // namespace propwash

namespace propwash {
namespace {

// The battle log as the report gives it: every aircraft and ground target destroyed, oldest
// first, the attacker named or null; and each aircraft's computer pilot with its mode and target.
TEST_F(SceneReportTest, TheBattleLogAndThePilotsInTheReport) {
    ASSERT_GE(GameManager::axisAircrafts.size(), 2u);
    OrvAircraft* shot = GameManager::axisAircrafts[0].get();
    OrvAircraft* broken = GameManager::axisAircrafts[1].get();
    shot->NoteDamage(OrvComplex::DamageCause::Gunfire, player);
    shot->SetDestroyed();
    broken->SetDestroyed(OrvComplex::DamageCause::StructuralFailure);
    // A ground target of the map's depot, shot up.
    GameObject* truck = scene->Find("Rail depot/Truck");
    ASSERT_NE(truck, nullptr);
    truck->Get<OrvSimple>()->BulletDamage(1e6);

    const Json report = SceneReport(*scene, HeadlessOptions{});
    const Json& events = report.at("events");
    ASSERT_EQ(events.size(), 3u) << events.dump();
    const Json expected = Json::parse(R"([
        {"time": 0.0, "aircraft": "Bf 109 G-6", "side": "Axis", "event": "destroyed", "kind": "aircraft",
         "cause": "gunfire", "by": "P-51D", "weapon": null},
        {"time": 0.0, "aircraft": "Bf 109 G-6", "side": "Axis", "event": "destroyed", "kind": "aircraft",
         "cause": "structural failure", "by": null, "weapon": null},
        {"time": 0.0, "target": "Truck", "side": "Axis", "event": "destroyed", "kind": "target", "cause": "gunfire",
         "by": null}])");
    EXPECT_EQ(events, expected) << events.dump();
    for (const Json& a : report.at("aircraft")) {
        // Nobody has a target yet: the leaders patrol, the others keep their stations.
        const std::string mode = a.at("pilot").at("mode");
        EXPECT_TRUE(mode == "patrol" || mode == "formation" || mode == "player") << a.dump();
        EXPECT_TRUE(a.at("pilot").at("target").is_null());
    }
}

}  // namespace
}  // namespace propwash
