#include <gtest/gtest.h>

#include <string>

#include "crew/BombardierSeat.h"
#include "crew/CrewFixture.h"
#include "crew/GunnerSeat.h"
#include "crew/SeatPath.h"
#include "platform/core/Fields.h"

namespace propwash {
namespace {

using test::CrewTest;
using test::Rig;

class SeatsTest : public CrewTest {
protected:
    /// A bomber as content describes one: crew and seats are paths in the hierarchy.
    OrvAircraft* LoadBomber() {
        const Json description = Json::parse(R"({
          "name": "Bomber",
          "components": [
            {"type": "OrvAircraft", "crew": ["Pilot", "Nose"], "bombardierPath": {"crew": 1, "seat": 1},
             "bombSight": "Nose/Bombsight"},
            {"type": "ObjectData"},
            {"type": "RigidBody"}
          ],
          "children": [
            {"name": "Body", "components": [{"type": "Part", "emptyMass": 5000, "material": "materials/crew"}]},
            {"name": "Pilot", "position": [0, 1, 2],
             "components": [{"type": "CrewMember", "material": "materials/crew", "seats": ["Pilot/Cockpit"]}],
             "children": [{"name": "Cockpit", "components": [{"type": "PilotSeat"}]}]},
            {"name": "Nose", "position": [0, 0.5, 5],
             "components": [{"type": "CrewMember", "material": "materials/crew",
                             "seats": ["Nose/Gun", "Nose/Bombsight"]}],
             "children": [
               {"name": "Gun", "components": [{"type": "GunnerSeat", "audioCockpitRatio": 0.4}]},
               {"name": "Bombsight", "components": [{"type": "BombardierSeat"}]}
             ]}
          ]
        })");
        LoadContext ctx("bomber.json", &assets());
        GameObject* root = assets().Instantiate(description, scene(), nullptr, ctx);
        return root ? root->Get<OrvAircraft>() : nullptr;
    }
};

TEST_F(SeatsTest, SeatsAndCrewAreAuthoredAsPathsInTheHierarchy) {
    OrvAircraft* bomber = LoadBomber();
    ASSERT_NE(bomber, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0) << log.Dump();
    ASSERT_EQ(bomber->crew.size(), 2u);
    CrewMember* nose = bomber->crew[1].get();
    ASSERT_NE(nose, nullptr);
    ASSERT_EQ(nose->seats.size(), 2u);
    EXPECT_EQ(nose->seats[0]->SeatUI(), SeatInterface::Gunner);
    EXPECT_EQ(nose->currentInterface, SeatInterface::Gunner);
    EXPECT_FLOAT_EQ(bomber->data->mass, 5000 + 2 * CrewMember::humanWeight);

    CrewSeat* sight = bomber->bombardierPath.Seat(*bomber);
    EXPECT_EQ(sight, bomber->bombSight.get());
    EXPECT_EQ(bomber->bombardierPath.Crew(*bomber), nose);
    nose->SwitchSeat(bomber->bombardierPath.seat, true);
    EXPECT_EQ(nose->currentInterface, SeatInterface::Bombardier);

    // A copy of the aircraft gets its own crew, seats and heads.
    GameObject* copy = scene().Clone(bomber->gameObject(), {100, 500, 0}, Quat::Identity());
    auto* twin = copy->Get<OrvAircraft>();
    CrewMember* twinNose = twin->crew[1].get();
    ASSERT_NE(twinNose, nullptr);
    EXPECT_NE(twinNose, nose);
    EXPECT_EQ(&twinNose->seats[1]->gameObject().transform().root(), &copy->transform());
    ASSERT_TRUE(twinNose->head);
    EXPECT_EQ(twinNose->head->parentObject(), &twinNose->gameObject());
    EXPECT_EQ(twinNose->gameObject().transform().childCount(), 3) << "its gun, its sight and one head";
}

TEST_F(SeatsTest, APathOutsideTheCrewOrItsSeatsIsNamedAndGivesNothing) {
    OrvAircraft* bomber = LoadBomber();
    ASSERT_NE(bomber, nullptr);
    const Component* sight = bomber->bombSight.get();
    struct Case {
        SeatPath path;
        const Component* owner;
        const char* message;  ///< "" for a path that leads to a seat
    };
    const Case cases[] = {
        {{1, 1}, nullptr, ""},
        {{0, 0}, nullptr, ""},
        {{2, 0}, nullptr, "Bomber: OrvAircraft seat path crew 2 is outside its crew of 2"},
        {{-1, 0}, nullptr, "Bomber: OrvAircraft seat path crew -1 is outside its crew of 2"},
        {{1, 2}, nullptr, "Bomber: OrvAircraft seat path seat 2 is outside the seats of Nose (2)"},
        {{0, -1}, nullptr, "Bomber: OrvAircraft seat path seat -1 is outside the seats of Pilot (1)"},
        {{1, 5}, sight, "Bomber/Nose/Bombsight: BombardierSeat seat path seat 5 is outside the seats of Nose (2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "crew " << c.path.crew << ", seat " << c.path.seat);
        log.Clear();
        CrewSeat* seat = c.path.Seat(*bomber, c.owner);
        if (*c.message == '\0') {
            EXPECT_NE(seat, nullptr);
            EXPECT_TRUE(log.entries().empty()) << log.Dump();
        } else {
            EXPECT_EQ(seat, nullptr);
            EXPECT_EQ(log.Count(LogLevel::Error, c.message), 1) << log.Dump();
            EXPECT_EQ(log.entries().size(), 1u) << log.Dump();
        }
    }

    // An empty crew slot is named too; the scene runs on untouched.
    bomber->crew.push_back(Ref<CrewMember>());
    log.Clear();
    EXPECT_EQ((SeatPath{2, 0}).Crew(*bomber), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "Bomber: OrvAircraft seat path crew 2 is empty"), 1) << log.Dump();
    bomber->data->gForce = 8;
    bomber->data->SetEnabled(false);
    Frames(5);
    EXPECT_EQ(scene().faultCount(), 0);
    EXPECT_GT(bomber->crew[1]->bloodState, 0) << "the crew works on";
}

TEST_F(SeatsTest, ThePlayersAircraftHandsThePlayerItsPilot) {
    Rig a = Build({0, 500, 0});
    Rig b = Build({100, 500, 0});
    GameManager::SetPlayer(a.aircraft);
    EXPECT_EQ(PlayerCamera::targetCrew.get(), a.pilot);
    input.SetAxis("Throttle", 0.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(a.aircraft->throttle, 0.5f);
    EXPECT_EQ(b.aircraft->throttle, 0) << "the computer's aircraft ignores the player's inputs";

    a.pilot->SwitchSeat(-1, true);
    GameManager::SetPlayer(b.aircraft);
    EXPECT_EQ(PlayerCamera::targetCrew.get(), b.pilot);
    EXPECT_EQ(a.pilot->currentSeat, 0) << "the player left from the home seat";
    input.SetAxis("Throttle", 0.9f);
    Frames(1);
    EXPECT_FLOAT_EQ(a.aircraft->throttle, 0.5f);
    EXPECT_FLOAT_EQ(b.aircraft->throttle, 0.9f);

    // An aircraft without a pilot gives the player no crew member.
    Rig glider = Build({200, 500, 0}, [](Rig& r) { r.aircraft->crew = {Ref<CrewMember>()}; });
    GameManager::SetPlayer(glider.aircraft);
    EXPECT_FALSE(PlayerCamera::targetCrew);
    GameManager::SetPlayer(nullptr);
    EXPECT_FALSE(PlayerCamera::targetCrew);
    EXPECT_FALSE(GameManager::player);
}

TEST_F(SeatsTest, ANewSceneForgetsThePlayersSeatState) {
    Rig r = Build();
    GameManager::SetPlayer(r.aircraft);
    PlayerCamera::zoomed = true;
    GameObject* manager = Object("Game manager");
    auto* gm = manager->AddComponent(std::make_unique<GameManager>(), false);
    static_cast<GameManager*>(gm)->playableScene = false;
    scene().RunCreation(*manager);
    EXPECT_FALSE(PlayerCamera::targetCrew);
    EXPECT_FALSE(PlayerCamera::zoomed);
}

}  // namespace
}  // namespace propwash
