#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "crew/AI.h"
#include "crew/CrewFixture.h"
#include "game/AircraftCard.h"
#include "game/Formation.h"
#include "game/MapData.h"
#include "game/MapTool.h"
#include "support/Approx.h"
#include "weapons/Ballistics.h"

namespace propwash {
namespace {

using test::CrewTest;
using test::Near;
using test::Rig;

/// Computer-flown rigs on the content-free crew fixture: a fighter card with a V of three,
/// and squadrons and side lists filled by hand.
class ComputerPilotTest : public CrewTest {
protected:
    ComputerPilotTest() {
        vee_.aircraftPositions = {{0, 0, 0}, {-30, -3, -20}, {30, -3, -20}};
        vee_.breakDirections = {{0, 0, 1}, {-1, 0, 0.5f}, {1, 0, 0.5f}};
        vee_.minDistance = 15;
        fighter_.fighter = fighter_.forwardGuns = true;
        fighter_.formation = &vee_;
        bomber_.bomber = true;
        bomber_.formation = &vee_;
    }

    /// A computer-flown aircraft of `side` at `position`, facing +z at `speed` m/s.
    Rig Aircraft(Vec3 position, const char* side, float speed = 100, const AircraftCard* card = nullptr) {
        Rig r = Build(position);
        r.root->SetTag(side);
        r.aircraft->card = card ? card : &fighter_;
        r.body().SetVelocity({0, 0, speed});
        r.data().relativeAltitude = position.y;
        (r.root->CompareTag("Ally") ? GameManager::allyAircrafts : GameManager::axisAircrafts).push_back(r.aircraft);
        return r;
    }
    /// Enters `r` at `place` of squadron 0.
    void Enter(Rig& r, int place) {
        auto& squad =
            GameManager::squadrons.empty() ? GameManager::squadrons.emplace_back() : GameManager::squadrons[0];
        if (squad.size() <= std::size_t(place)) squad.resize(std::size_t(place) + 1);
        squad[std::size_t(place)] = r.aircraft;
        r.aircraft->squadronId = 0;
        r.aircraft->placeInSquad = place;
    }
    /// Steps once after the seat has looked for its target.
    void Engage(Rig& r) {
        r.cockpit->TryForTarget();
        Frames(1);
    }

    Formation vee_;
    AircraftCard fighter_;
    AircraftCard bomber_;
};

// ---- target finding -------------------------------------------------------------------------

TEST_F(ComputerPilotTest, TheTargetFinderPicksANearLivingEnemyByItsTag) {
    Rig me = Aircraft({0, 1000, 0}, "Ally");
    Aircraft({0, 1000, 3100}, "Axis");
    Aircraft({0, 1000, -2900}, "Axis");
    const GameObject& self = *me.root;
    // The one 3100 m ahead outscores the one 2900 m behind (about 400 against 100), and the
    // range test then rejects it: the lower-scored one is not taken instead.
    EXPECT_EQ(AI::FindTarget(self, nullptr, Vec3::Forward()), nullptr);

    Rig left = Aircraft({-1000, 1000, 0}, "Axis");
    Rig right = Aircraft({1000, 1000, 0}, "Axis");
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(AI::FindTarget(self, left.root, Vec3::Forward()), left.aircraft)
            << "the target fought keeps its lead";
        EXPECT_EQ(AI::FindTarget(self, right.root, Vec3::Forward()), right.aircraft);
    }
    left.aircraft->destroyed = true;
    EXPECT_EQ(AI::FindTarget(self, left.root, Vec3::Forward()), right.aircraft) << "a wreck is never chosen";

    GameManager::axisAircrafts.insert(GameManager::axisAircrafts.begin(), Ref<OrvAircraft>());
    EXPECT_EQ(AI::FindTarget(self, nullptr, Vec3::Forward()), right.aircraft) << "an emptied entry is skipped";

    Rig axis = Aircraft({0, 1000, 500}, "Axis");
    EXPECT_EQ(AI::FindTarget(*axis.root, nullptr, Vec3::Forward()), me.aircraft) << "any other tag hunts the allies";
    axis.root->SetTag("Neutral");
    EXPECT_EQ(AI::FindTarget(*axis.root, nullptr, Vec3::Forward()), nullptr);
}

TEST_F(ComputerPilotTest, AFighterKeepsTheTargetItFightsBeyondTheSearchRangeUntilItIsFarOff) {
    Rig me = Aircraft({0, 1000, 0}, "Ally");
    Rig them = Aircraft({0, 1000, 2000}, "Axis");
    Frames(110);  // the first search comes within 2 s
    ASSERT_EQ(me.cockpit->Target(), them.aircraft);
    struct Step {
        const char* name;
        float range;  ///< m ahead, where the target is moved before the next searches
        bool destroyed;
        bool kept;
    };
    const Step steps[] = {
        {"fought, 5 km off", 5000, false, true},
        {"fought, 7.9 km off", 7900, false, true},
        {"beyond 8 km: lost", 8100, false, false},
        {"lost, back at 5 km: not taken anew", 5000, false, false},
        {"within the search range again", 2000, false, true},
        {"a wreck, 2 km off", 2000, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        them.root->transform().SetPosition({0, 1000, step.range});
        them.aircraft->destroyed = step.destroyed;
        Frames(110);
        EXPECT_EQ(me.cockpit->Target(), step.kept ? them.aircraft : nullptr);
    }
}

TEST_F(ComputerPilotTest, ATargetIsInSightUnlessWellBelowOrBehind) {
    struct Case {
        Vec3 at;
        bool inSight;
    };
    const Case cases[] = {
        {{0, 0, 100}, true},    {{100, 0, 0}, true},   {{0, 100, 0}, true},    {{0, -15, 100}, true},
        {{0, -25, 100}, false}, {{0, 0, -100}, false}, {{20, 0, -100}, false}, {{0, -100, 0}, false},
    };
    GameObject* pilot = Object("Pilot", nullptr, {0, 500, 0});
    GameObject* target = Object("Target");
    for (const Case& c : cases) {
        target->transform().SetPosition(Vec3{0, 500, 0} + c.at);
        EXPECT_EQ(AI::TargetInSight(*pilot, *target), c.inSight) << c.at.x << " " << c.at.y << " " << c.at.z;
    }
}

// ---- pursuit and fire -----------------------------------------------------------------------

TEST_F(ComputerPilotTest, ItFiresOnlyWhenAimedInRangeAtALivingTargetThatIsNotRushingIn) {
    struct Case {
        const char* name;
        Vec3 offset;        ///< target position from the shooter
        float targetSpeed;  ///< m/s along +z; the shooter flies at 100
        bool destroyed;
        bool fires;
    };
    const Case cases[] = {
        {"aimed at 300 m, same speed", {0, 0, 300}, 100, false, true},
        {"beyond 450 m", {0, 0, 500}, 100, false, false},
        {"30 m off the nose at 300 m", {0, 30, 300}, 100, false, false},
        {"8 degrees off at 200 m: the pointed guns bear", {0, 28, 200}, 100, false, true},
        {"20 degrees off at 200 m: beyond the guns' reach", {0, 73, 200}, 100, false, false},
        {"a wreck", {0, 0, 300}, 100, true, false},
        {"closing at 170 m/s", {0, 0, 300}, -70, false, false},
        {"closing at 150 m/s", {0, 0, 300}, -50, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameManager::ResetRegistries();
        Rig me = Aircraft({0, 1000, 0}, "Ally");
        Rig them = Aircraft(Vec3{0, 1000, 0} + c.offset, "Axis", c.targetSpeed);
        Engage(me);
        // The rigs' bodies are kinematic: their velocities hold for one step only.
        them.aircraft->destroyed = c.destroyed;
        me.body().SetVelocity({0, 0, 100});
        them.body().SetVelocity({0, 0, c.targetSpeed});
        Frames(1);
        EXPECT_STREQ(me.cockpit->ModeName(), "engage");
        EXPECT_EQ(me.aircraft->primaryFire, c.fires);
        EXPECT_EQ(me.aircraft->secondaryFire, c.fires);
        me.root->SetActive(false);
        them.root->SetActive(false);
    }
}

TEST_F(ComputerPilotTest, GunsTurnedOnATargetGoBackToRestWhenTheBurstEnds) {
    // The guns' aim at rest, gunAimDistance ahead of the aircraft; firing on a target 8
    // degrees above the nose turns them up, and every burst's end brings them back.
    Rig me = Aircraft({0, 1000, 0}, "Ally");
    Rig them = Aircraft({0, 1028, 200}, "Axis");
    const auto restError = [&] {
        const Transform& gun = me.primary->transform();
        const Transform& root = me.root->transform();
        return Angle(gun.forward(), root.position() + root.forward() * OrvAircraft::gunAimDistance - gun.position());
    };
    Engage(me);
    for (int burst = 0; burst < 2; ++burst) {
        SCOPED_TRACE(burst);
        them.aircraft->destroyed = false;
        me.body().SetVelocity({0, 0, 100});
        them.body().SetVelocity({0, 0, 100});
        Frames(1);
        ASSERT_TRUE(me.aircraft->primaryFire);
        EXPECT_GT(restError(), 5) << "turned on the target";
        them.aircraft->destroyed = true;
        Frames(2);
        ASSERT_FALSE(me.aircraft->primaryFire);
        EXPECT_LT(restError(), 0.01f) << "back at rest";
    }
}

TEST_F(ComputerPilotTest, TheLeadFollowsTheRelativeVelocityAndAimsAboveByTheDrop) {
    Rig me = Aircraft({0, 1000, 0}, "Ally", 100);
    Rig them = Aircraft({0, 1000, 300}, "Axis", 0);
    them.body().SetVelocity({100, 0, 0});  // crossing from left to right
    Engage(me);
    const Vec3 dir = them.root->transform().position() - me.root->transform().position();
    const Vec3 rel = Vec3{100, 0, -100};
    const float t = Ballistics::InterceptionTime(PilotSeat::shotSpeed, dir, rel);
    ASSERT_GT(t, 0.3f);
    const Vec3 lead = me.cockpit->leadPoint - them.root->transform().position();
    EXPECT_TRUE(Near(lead, rel * t + Vec3{0, 0.5f * 9.81f * t * t, 0}, 0.5f));
    EXPECT_GT(lead.x, 40) << "ahead of a crossing target";
    EXPECT_LT(lead.z, -40) << "the shooter's own speed is carried by the bullets";
    EXPECT_NEAR(lead.y, 0.5f * 9.81f * t * t, 0.1f) << "half g t squared, upwards";
}

// ---- out of sight -----------------------------------------------------------------------------

TEST_F(ComputerPilotTest, TheLevelTurnGoesToTheTargetsSideWhateverThePitchAndEndsOnceItIsInSight) {
    // Nose 40 degrees down, the target astern, above and a little to the right: the turn is
    // level, to the right, not the dive that the perpendicular to the nose would give.
    Rig me = Aircraft({0, 2000, 0}, "Ally");
    me.root->transform().SetRotation(Quat::AngleAxis(40, Vec3::Right()));
    Rig them = Aircraft({50, 2300, -1000}, "Axis", 0);
    me.cockpit->dogfightAction = 2;
    me.cockpit->TryForTarget();
    me.body().SetVelocity(me.root->transform().forward() * 100);
    Frames(1);
    ASSERT_STREQ(me.cockpit->ModeName(), "priority");
    EXPECT_TRUE(Near(me.cockpit->priorityDirection, Vec3{1, 0, 0}, 1e-3f));

    // The target now ahead: the pursuit takes over at once.
    them.root->transform().SetPosition({0, 1800, 600});
    me.body().SetVelocity(me.root->transform().forward() * 100);
    Frames(1);
    EXPECT_STREQ(me.cockpit->ModeName(), "engage");
    EXPECT_LE(me.cockpit->priorityCounter, 0);
}

// ---- formation --------------------------------------------------------------------------------

TEST_F(ComputerPilotTest, AFollowerBreaksFormationOnlyWithin1200Metres) {
    struct Case {
        float range;
        bool breaks;
    };
    for (const Case c : {Case{1500, false}, Case{1199, true}}) {
        SCOPED_TRACE(c.range);
        GameManager::ResetRegistries();
        Rig lead = Aircraft({0, 1000, 0}, "Ally");
        Rig wing = Aircraft({-30, 997, -20}, "Ally");
        Enter(lead, 0);
        Enter(wing, 1);
        Rig them = Aircraft({-30, 997, -20 + c.range}, "Axis");
        Engage(wing);
        EXPECT_EQ(wing.cockpit->formationBroke, c.breaks);
        if (c.breaks) {
            EXPECT_NEAR(wing.cockpit->priorityCounter, 2 - Time::fixedDeltaTime, 1e-4f);
            EXPECT_TRUE(Near(wing.cockpit->priorityDirection, Vec3{-1, 0, 0.5f}));
            EXPECT_FALSE(wing.aircraft->primaryFire) << "the break step fires nothing";
        } else {
            EXPECT_EQ(wing.cockpit->priorityCounter, 0);
            EXPECT_TRUE(Near(wing.cockpit->steerPoint, Vec3{-30, 997, -20 + 320}, 1)) << "it keeps its station";
        }
        for (Rig* r : {&lead, &wing, &them}) r->root->SetActive(false);
    }
}

TEST_F(ComputerPilotTest, TheFormationThrottleIsFiniteAtRestAndTrailingStationsTrail) {
    Rig lead = Aircraft({0, 1000, 0}, "Ally");
    Rig wing = Aircraft({-30, 997, 0}, "Ally", 0);  // abreast of the leader and standing still
    Enter(lead, 0);
    GameManager::squadrons[0].emplace_back();  // an empty place: skipped by every loop
    Enter(wing, 2);
    vee_.aircraftPositions[2] = {-30, -3, -20};
    wing.aircraft->throttle = 0.5f;  // given power, so not left standing
    Frames(1);
    EXPECT_STREQ(wing.cockpit->ModeName(), "formation");
    const float leaderThrottle = lead.aircraft->throttle;  // the leader patrols at 0.95
    const float throttle = wing.aircraft->throttle;
    EXPECT_TRUE(std::isfinite(throttle));
    EXPECT_LT(throttle, leaderThrottle * 0.95f) << "20 m ahead of its station, it drops back";
    EXPECT_GT(throttle, 0);

    wing.root->transform().SetPosition({-30, 997, -20});
    lead.body().SetVelocity({0, 0, 100});
    wing.body().SetVelocity({0, 0, 100});
    Frames(1);
    EXPECT_NEAR(wing.aircraft->throttle, leaderThrottle, 1e-3f) << "on its station, the leader's throttle";
    EXPECT_EQ(scene().faultCount(), 0);

    wing.aircraft->placeInSquad = 7;  // beyond the formation's places
    wing.body().SetVelocity({0, 0, 100});
    Frames(1);
    EXPECT_STREQ(wing.cockpit->ModeName(), "patrol");
}

// ---- safety -----------------------------------------------------------------------------------

TEST_F(ComputerPilotTest, GroundAvoidancePullsTowardsTheSkyAndNeverInAClimb) {
    struct Case {
        const char* name;
        float verticalSpeed;
        Quat attitude;
        bool pulls;
        Vec3 towards;
    };
    const Case cases[] = {
        {"climbing low", 5, Quat::Identity(), false, {}},
        {"level low", 0, Quat::Identity(), false, {}},
        {"sinking, ground in 5 s", -10, Quat::Identity(), true, Vec3::Up()},
        {"inverted, ground in 5 s", -10, Quat::AngleAxis(180, Vec3::Forward()), true, Vec3::Up()},
        {"sinking, ground in 10 s", -5, Quat::Identity(), false, {}},
        // Nose 80 degrees down, top facing +z: the pull-out goes towards +z and up.
        {"diving steeply", -10, Quat::AngleAxis(80, Vec3::Right()), true, {0, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameManager::ResetRegistries();
        Rig r = Aircraft({0, 50, 0}, "Ally", 0);
        r.root->transform().SetRotation(c.attitude);
        r.body().SetVelocity({0, c.verticalSpeed, 100});
        r.data().relativeAltitude = 50;
        r.cockpit->pitchTrim = -0.5f;  // wound forward by a long push
        Frames(1);
        EXPECT_EQ(r.cockpit->priorityCounter > 0, c.pulls);
        if (c.pulls) {
            EXPECT_TRUE(Near(r.cockpit->priorityDirection, c.towards, 1e-3f));
            EXPECT_GE(r.cockpit->pitchTrim, 0) << "the forward trim does not hold the pull-up off";
            EXPECT_EQ(log.Count(LogLevel::Info, "Trainer: crashing"), 1) << log.Dump();
        }
        log.Clear();
        r.root->SetActive(false);
    }
}

TEST_F(ComputerPilotTest, OverspeedCutsTheThrottleAndPullsUp) {
    Rig r = Aircraft({0, 1000, 0}, "Ally", 0);
    const float limit = r.aircraft->maxSpeed;
    r.body().SetVelocity({0, 0, 0.85f * limit});
    Frames(1);
    EXPECT_NEAR(r.aircraft->throttle, 0.95f * 0.25f, 1e-3f) << "a quarter of the way from 90 % back to 70 %";
    EXPECT_TRUE(Near(r.cockpit->priorityDirection, Vec3::Up()));

    r.body().SetVelocity({0, 0, 0.6f * limit});
    r.cockpit->priorityCounter = 0;
    Frames(1);
    EXPECT_FLOAT_EQ(r.aircraft->throttle, 0.95f);

    // Nose 80 degrees down, the sky behind the tail: the pull-up is the pull-out, towards the
    // horizon the top faces (+z) and up, not towards a point no steering finds.
    r.root->transform().SetRotation(Quat::AngleAxis(80, Vec3::Right()));
    r.body().SetVelocity(r.root->transform().forward() * (0.85f * limit));
    Frames(1);
    EXPECT_TRUE(Near(r.cockpit->priorityDirection, Vec3{0, 0.5f, 1}, 1e-3f));
}

TEST_F(ComputerPilotTest, ASlowAircraftSteersForNoSteepClimb) {
    struct Case {
        float speed;        ///< m/s
        float steerHeight;  ///< m, of the point 500 m ahead
    };
    // The rig's top speed is 194 m/s: climbs are cut below 40 % of it (indicated) and level at 24 %.
    for (const Case c : {Case{120, 1500}, Case{40, 1000}}) {
        SCOPED_TRACE(c.speed);
        GameManager::ResetRegistries();
        Rig r = Aircraft({0, 1000, 0}, "Ally");
        Frames(1);
        r.cockpit->targetAltitude = 1500;
        r.body().SetVelocity({0, 0, c.speed});
        Frames(1);
        EXPECT_NEAR(r.cockpit->steerPoint.y, c.steerHeight, 1);
        r.root->SetActive(false);
    }
}

TEST_F(ComputerPilotTest, APatrolClimbsOverARidgeAndKeepsTheHeight) {
    // A map 2 km square at 100 m spacing from (-1000, -1000): flat at 100 m but for a ridge
    // at 900 m between z = 400 and z = 600.
    GameObject* world = Object("World", nullptr, {-1000, 0, -1000});
    auto* manager = Attach<GameManager>(world);
    auto* map = Attach<MapData>(world);
    auto* tool = Attach<MapTool>(world);
    map->maxHeight = 1000;
    HeightGrid& grid = map->heightMap.grid;
    grid.xLength = grid.zLength = 21;
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j) {
            const float z = -1000 + 100.0f * float(j);
            grid.codes.push_back(HeightGrid::Encode(z >= 400 && z <= 600 ? 900 : 100, map->maxHeight));
        }
    manager->mapData = map;
    tool->spaceBetweenPoints = 100;
    GameManager::map = tool;

    Rig r = Aircraft({0, 800, -1000}, "Ally");
    Frames(1);
    ASSERT_FLOAT_EQ(r.cockpit->targetAltitude, 800);
    struct Leg {
        float z;         ///< where the aircraft is; it looks 500 m ahead
        float altitude;  ///< the patrol altitude afterwards
    };
    for (const Leg leg : {Leg{-600, 800}, Leg{0, 950}, Leg{300, 950}, Leg{900, 950}}) {
        r.root->transform().SetPosition({0, 800, leg.z});
        r.body().SetVelocity({0, 0, 100});
        Frames(1);
        EXPECT_NEAR(r.cockpit->targetAltitude, leg.altitude, 0.1f) << "at z " << leg.z;
        EXPECT_NEAR(r.cockpit->steerPoint.y, leg.altitude, 0.1f);
    }
    GameManager::map = nullptr;
}

TEST_F(ComputerPilotTest, PastTheBestAngleOfAttackTheStickStaysForwardAndTheTrimUnwinds) {
    Rig r = Aircraft({0, 1000, 0}, "Ally");
    Frames(1);
    r.cockpit->pitchTrim = 0.3f;
    r.data().angleOfAttack = r.aircraft->optiAlpha + 5;
    r.body().SetVelocity({0, 0, 60});
    Frames(1);
    EXPECT_LE(r.aircraft->pitchInput, 0) << "a stalled wing is not pulled harder";
    EXPECT_LT(r.cockpit->pitchTrim, 0.3f);

    r.data().angleOfAttack = 2;
    r.body().SetVelocity({0, 0, 100});
    const float trim = r.cockpit->pitchTrim;
    Frames(1);
    EXPECT_NEAR(r.aircraft->pitchInput, trim, 1e-4f) << "flying again, the trim is on the stick";
}

}  // namespace
}  // namespace propwash
