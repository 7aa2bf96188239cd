// The gunner seat on the crew fixture's aircraft, with a tail gunner at a free mount of two
// guns: the lead and salvo laws, the computer gunner's aim, salvos and reasons to hold fire,
// the shared reload, and the player at the guns.

#include "crew/GunnerSeat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "crew/CrewFixture.h"
#include "platform/core/Fields.h"
#include "platform/time/Time.h"
#include "support/Approx.h"
#include "weapons/Ballistics.h"
#include "weapons/Gun.h"
#include "weapons/GunPreset.h"
#include "weapons/Turret.h"

namespace propwash {
namespace {

using test::CrewTest;
using test::Rig;

constexpr float kStep = Time::fixedDeltaTime;

class GunnerSeatTest : public CrewTest {
protected:
    struct Bomber {
        Rig rig;
        CrewMember* gunner = nullptr;
        GunnerSeat* seat = nullptr;
        Turret* turret = nullptr;
        std::vector<Gun*> guns;
        HydraulicSystem* hatch = nullptr;

        int RoundsFired() const {
            int n = 0;
            for (const Gun* g : guns) n += g->roundsFired;
            return n;
        }
    };

    /// An Ally aircraft at `position` facing +z at `velocity`, with a tail gunner 3 m aft at a
    /// free mount facing aft (40 degree cone, 90 deg/s), two guns of `clip` rounds and one spare
    /// clip each, and a hatch the player may work through the seat.
    Bomber MakeBomber(Vec3 position = {0, 500, 0}, Vec3 velocity = {}, int clip = 200) {
        Bomber b;
        const GunPreset* preset = assets().Get<GunPreset>("presets/guns/an-m2");
        b.rig = Build(position, [&](Rig& r) {
            GameObject* gunner = Object("Tail gunner", r.root, {0, 0, -3});
            b.gunner = AttachCrew(gunner);
            GameObject* seatObject = Object("Tail", gunner);
            seatObject->transform().SetLocalRotation(Quat::AngleAxis(180, Vec3::Up()));
            b.seat = Attach<GunnerSeat>(seatObject);
            b.gunner->seats = {b.seat};
            GameObject* mount = Object("Mount", seatObject, {0, 0, 0.5f});
            b.turret = Attach<Turret>(mount);
            GameObject* rotator = Object("Rotator", mount);
            b.turret->rotator = rotator;
            b.turret->rotationSpeed = 90;
            b.turret->alphaConstrains = Curve::Linear({{0, 40}, {360, 40}});
            for (float x : {-0.15f, 0.15f}) {
                auto* g = Attach<Gun>(Object("Tail gun", rotator, {x, 0, 0.8f}));
                g->gunPreset = preset;
                g->clipAmmo = clip;
                g->additionalClips = 1;
                g->reloadTime = 5;
                b.guns.push_back(g);
            }
            b.hatch = Attach<HydraulicSystem>(Object("Hatch", r.root));
            b.hatch->loweringTime = 4;
            b.hatch->retractingTime = 2;
            b.seat->turret = b.turret;
            b.seat->reloadableGuns = {b.guns[0], b.guns[1]};
            b.seat->progressiveHydraulic = b.hatch;
            r.aircraft->crew = {r.pilot, b.gunner};
        });
        b.rig.root->SetTag("Ally");
        Coast(b.rig, velocity);
        GameManager::allyAircrafts.push_back(b.rig.aircraft);
        return b;
    }
    /// A free body without gravity, coasting at `velocity`.
    static void Coast(Rig& r, Vec3 velocity) {
        r.body().isKinematic = false;
        r.body().useGravity = false;
        r.body().SetVelocity(velocity);
    }
    /// An Axis aircraft at `position` moving at `velocity`.
    OrvAircraft* Enemy(Vec3 position, Vec3 velocity = {}) {
        Rig r = Build(position);
        r.root->SetTag("Axis");
        r.aircraft->wingSpan = 11;
        Coast(r, velocity);
        GameManager::axisAircrafts.push_back(r.aircraft);
        return r.aircraft;
    }
};

// The salvo grows with the square of the closeness from 0.8 s at 700 m to 3 s at point blank,
// and stays at 0.8 s beyond 700 m; the lead is the relative velocity over the time of flight,
// raised by half the drop's g·t².
TEST_F(GunnerSeatTest, SalvoLengthAndLeadLaws) {
    struct Salvo {
        float distance, base;
    };
    for (const Salvo& c : {Salvo{0, 3}, Salvo{350, 1.35f}, Salvo{700, 0.8f}, Salvo{1000, 0.8f}, Salvo{1400, 0.8f}}) {
        SCOPED_TRACE(c.distance);
        EXPECT_NEAR(GunnerSeat::SalvoeBase(c.distance), c.base, 1e-5f);
    }

    struct Lead {
        const char* name;
        Vec3 position, velocity;  ///< relative to the shooter
        Vec3 lead;
    };
    const float crossing = 650 / std::sqrt(650.0f * 650 - 100 * 100);  // s of flight to a crossing target
    const Lead cases[] = {
        {"at rest 650 m away: the drop of one second", {0, 0, 650}, {}, {0, 0.5f * 9.81f, 0}},
        {"crossing at 100 m/s", {0, 0, 650}, {100, 0, 0}, {100 * crossing, 0.5f * 9.81f * crossing * crossing, 0}},
        {"closing at 50 m/s", {0, 0, 700}, {0, 0, -50}, {0, 0.5f * 9.81f, -50}},
    };
    for (const Lead& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR3(GunnerSeat::Lead(c.position, c.velocity), c.lead, 1e-3f);
    }
}

// The computer gunner aims at the target plus the lead on the velocity relative to its own
// aircraft (a target flying along with it needs none but the drop) and sets the fuze there.
TEST_F(GunnerSeatTest, ComputerGunnerLeadsOnTheRelativeVelocity) {
    struct Case {
        const char* name;
        Vec3 own, target;        ///< velocities, m/s
        Vec3 mount{0, 0, 0.5f};  ///< the turret's place in the seat's axes, m
    };
    const Case cases[] = {
        {"flying along behind", {0, 0, 100}, {0, 0, 100}},
        {"crossing behind", {0, 0, 100}, {60, 0, 100}},
        {"standing", {}, {0, 0, 80}},
        {"turret above and beside its gunner", {0, 0, 100}, {0, 0, 100}, {1.5f, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bomber b = MakeBomber({0, 500, 0}, c.own);
        b.turret->transform().SetLocalPosition(c.mount);
        OrvAircraft* enemy = Enemy({0, 500, -400}, c.target);
        b.seat->TryForTarget();
        ASSERT_EQ(b.seat->Target(), enemy);
        Frames(1);
        const Vec3 rel = enemy->data->rb->velocity() - b.rig.body().velocity();
        ASSERT_TRUE(test::Near(rel, c.target - c.own, 0.01f)) << "the bodies coast";
        const Vec3 dir = enemy->transform().position() - b.rig.root->transform().position();
        const float t = Ballistics::InterceptionTime(650, dir, rel);
        const Vec3 aim = enemy->transform().position() + rel * t + Vec3::Up() * (0.5f * 9.81f * t * t);
        // Aimed from the turret the guns turn about, not from the gunner's seat half a metre off.
        const Vec3 guns = b.turret->transform().position();
        EXPECT_TRUE(b.turret->aiming);
        EXPECT_LT(Angle(b.turret->targetDirection, aim - guns), 0.01f);
        EXPECT_NEAR(b.turret->fuzeDistance, Distance(guns, aim), 0.01f);
        ResetRegistries();
        scene().Clear();
    }
}

// Aimed at a target 300 m behind, the computer fires salvos with pauses of at least 2.2 s; it
// holds fire while its aircraft's gunners are told not to fire, while dead, and a main gun
// stands down while the player flies the aircraft.
TEST_F(GunnerSeatTest, ComputerGunnerFiresSalvosOnlyWhenAllowed) {
    enum class Why { Fires, GunnersOff, Dead, MainGunPlayerFlies, OutOfRange };
    struct Case {
        const char* name;
        Why why;
    };
    const Case cases[] = {{"free to fire", Why::Fires},
                          {"gunners told not to fire", Why::GunnersOff},
                          {"dead gunner", Why::Dead},
                          {"main gun while the player flies", Why::MainGunPlayerFlies},
                          {"target beyond the firing range", Why::OutOfRange}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bomber b = MakeBomber();
        Enemy({0, 500, c.why == Why::OutOfRange ? -1203.0f : -303.0f});
        if (c.why == Why::GunnersOff) b.rig.aircraft->gunnersFire = false;
        if (c.why == Why::Dead) b.gunner->Rip();
        if (c.why == Why::MainGunPlayerFlies) {
            b.seat->mainGun = true;
            PlayerCamera::TakeControl(b.rig.pilot);
        }
        b.seat->TryForTarget();
        std::vector<float> starts, ends;
        bool was = false;
        for (int i = 0; i < int(12 / kStep); ++i) {
            Frames(1);
            const bool now = b.turret->firing;
            if (now && !was) starts.push_back(float(i) * kStep);
            if (!now && was) ends.push_back(float(i) * kStep);
            was = now;
        }
        if (c.why == Why::Fires) {
            ASSERT_GE(starts.size(), 2u);
            EXPECT_GT(b.RoundsFired(), 0);
            for (std::size_t k = 1; k < starts.size(); ++k) {
                EXPECT_GE(starts[k] - ends[k - 1], GunnerSeat::salvoePause) << "salvo " << k;
                // 0.8..3 s of base, times 0.6..1.5.
                EXPECT_LE(ends[k - 1] - starts[k - 1], 3 * 1.5f + kStep);
                EXPECT_GE(ends[k - 1] - starts[k - 1], 0.8f * 0.6f - kStep);
            }
        } else {
            EXPECT_TRUE(starts.empty());
            EXPECT_EQ(b.RoundsFired(), 0);
        }
        if (c.why == Why::MainGunPlayerFlies) {
            EXPECT_FALSE(b.turret->aiming);
        }
        if (c.why == Why::OutOfRange) {
            EXPECT_TRUE(b.turret->aiming) << "it tracks the target it may not fire at yet";
        }
        PlayerCamera::TakeControl(nullptr);
        ResetRegistries();
        scene().Clear();
    }
}

// A gunner killed in the middle of a salvo stops his guns at once.
TEST_F(GunnerSeatTest, AGunnerKilledMidSalvoStopsHisGuns) {
    Bomber b = MakeBomber();
    b.turret->Salvoe(3);
    Frames(5);
    ASSERT_TRUE(b.turret->firing);
    b.gunner->Rip();
    Frames(1);
    EXPECT_FALSE(b.turret->firing);
    const int fired = b.RoundsFired();
    Frames(100);
    EXPECT_EQ(b.RoundsFired(), fired);
}

// One gunner reloads his guns at a shared pace: two reloading at once with a 5 s reload both
// become ready after 10 s; with one reloading it takes its 5 s and the other stays ready.
TEST_F(GunnerSeatTest, ReloadingIsSharedBetweenTheGunsBeingReloaded) {
    struct Case {
        int reloading;
        float readyAfter;  ///< s
    };
    for (const Case& c : {Case{2, 10}, Case{1, 5}}) {
        SCOPED_TRACE(c.reloading);
        Bomber b = MakeBomber();
        for (int i = 0; i < c.reloading; ++i) {
            b.guns[std::size_t(i)]->ammo = 0;
            b.guns[std::size_t(i)]->Reload();
            ASSERT_FLOAT_EQ(b.guns[std::size_t(i)]->reloadCounter, 5);
        }
        Frames(int(std::lround((c.readyAfter - 0.1f) / kStep)));
        for (int i = 0; i < c.reloading; ++i) EXPECT_GT(b.guns[std::size_t(i)]->reloadCounter, 0) << i;
        Frames(int(std::lround(0.2f / kStep)));
        for (const Gun* g : b.guns) EXPECT_LE(g->reloadCounter, 0);
        if (c.reloading == 1) {
            // The gun that was not reloading is ready all along: its trigger takes.
            b.guns[1]->Trigger(true);
            EXPECT_TRUE(b.guns[1]->firing);
        }
        ResetRegistries();
        scene().Clear();
    }
}

// The player's turret follows the camera and fires from the press to the release, in the same
// frames; a clip running out under a held button is reloaded but does not fire again until the
// next press.
TEST_F(GunnerSeatTest, PlayerGunnerFiresFromPressToRelease) {
    Bomber b = MakeBomber({0, 500, 0}, {}, 20);
    for (Gun* g : b.guns) g->reloadTime = 1;
    PlayerCamera::TakeControl(b.gunner);
    EXPECT_TRUE(b.turret->aiming);
    const Vec3 look = Vec3{0.3f, 0.2f, -1}.Normalized();
    LookAlong(look);
    input.NewFrame();
    Frames(1);
    EXPECT_LT(Angle(b.turret->targetDirection, look), 0.01f);

    input.Press("FirePrimary");
    input.NewFrame();
    Frames(1);
    EXPECT_TRUE(b.turret->firing);
    EXPECT_TRUE(b.guns[0]->firing);
    Frames(10);
    input.Release("FirePrimary");
    input.NewFrame();
    Frames(1);
    EXPECT_FALSE(b.turret->firing);
    EXPECT_FALSE(b.guns[0]->firing);

    // Held through the clip and its reload (1 s shared by two guns: 2 s): one clip's rounds only.
    const int before = b.RoundsFired();
    input.Press("FirePrimary");
    for (int i = 0; i < int(4 / kStep); ++i) {
        input.NewFrame();
        Frames(1);
    }
    ASSERT_GT(before, 0);
    EXPECT_EQ(b.RoundsFired(), 2 * 20);
    input.Release("FirePrimary");
    input.NewFrame();
    Frames(1);
    input.Press("FirePrimary");
    input.NewFrame();
    Frames(1);
    EXPECT_TRUE(b.guns[0]->firing) << "a fresh press fires the new clip";
    PlayerCamera::TakeControl(nullptr);
    EXPECT_FALSE(b.turret->firing) << "leaving the seat stops the guns";
    EXPECT_FALSE(b.turret->aiming);
}

// The player's "Roll" axis works the seat's mechanism at its travel times; no input moves
// nothing, and a mechanism without travel time goes to its end at once (never a NaN).
TEST_F(GunnerSeatTest, PlayerWorksTheProgressiveMechanismWithRoll) {
    struct Case {
        float lowering, retracting;  ///< s
        float roll;
        float start, after;  ///< the state before and after one frame
    };
    const Case cases[] = {
        {4, 2, -1, 0.5f, 0.5f + kStep / 4},
        {4, 2, 1, 0.5f, 0.5f - kStep / 2},
        {4, 2, 0, 0.5f, 0.5f},
        {0, 0, 0, 0.5f, 0.5f},
        {0, 0, -1, 0.5f, 1},
        {0, 0, 0.5f, 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "times " << c.lowering << "/" << c.retracting << ", roll " << c.roll);
        Bomber b = MakeBomber();
        b.hatch->loweringTime = c.lowering;
        b.hatch->retractingTime = c.retracting;
        b.hatch->SetInstant(c.start);
        PlayerCamera::TakeControl(b.gunner);
        input.SetAxis("Roll", c.roll);
        input.NewFrame();
        Frames(1);
        EXPECT_NEAR(b.hatch->state, c.after, 1e-5f);
        input.SetAxis("Roll", 0);
        PlayerCamera::TakeControl(nullptr);
        ResetRegistries();
        scene().Clear();
    }
}

}  // namespace
}  // namespace propwash
