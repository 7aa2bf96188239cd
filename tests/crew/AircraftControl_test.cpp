#include "crew/AircraftControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "crew/CrewFixture.h"
#include "support/Approx.h"

namespace propwash {
namespace {

using test::CrewTest;
using test::Near;
using test::Rig;

class AircraftControlTest : public CrewTest {};

// ---- MaxDeflection ----------------------------------------------------------------------------

TEST_F(AircraftControlTest, MaxDeflectionGivesTheInputWhoseDeflectionLiftsAsTheAngleWould) {
    struct Case {
        const char* name;
        float csFractionSqrt;  ///< -1: the surface whose sine of deflection is the lift coefficient
        float alpha;
        float expected;
    };
    const Case cases[] = {
        {"half the maximum lift: 30 degrees of a 30 degree limit", -1, 5, 1},
        {"a quarter: asin(0.25) = 14.4775 degrees", -1, 2.5f, 14.4775f / 30},
        {"negative angles use the negative limit", -1, -5, -30.0f / 15},
        {"zero angle, zero deflection", -1, 0, 0},
        {"full lift asks for 90 degrees", -1, 10, 3},
        {"more lift than the surface gives is full deflection, not NaN", 0.5f, 10, 3},
        {"likewise pushing", 0.5f, -15, -90.0f / 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stabilizer* tail = c.csFractionSqrt < 0 ? Tail() : Tail(c.csFractionSqrt * (10 * kDegToRad));
        const float v = AircraftControl::MaxDeflection(tail, c.alpha);
        EXPECT_NEAR(v, c.expected, 1e-4f);
    }
}

TEST_F(AircraftControlTest, MaxDeflectionWithoutTheMeansIsZeroAndSilent) {
    struct Case {
        const char* name;
        std::function<Stabilizer*()> make;
        float alpha;
    };
    const Case cases[] = {
        {"no surface", [] { return nullptr; }, 5},
        {"no profile",
         [&] {
             Stabilizer* s = Tail();
             s->airfoil = nullptr;
             return s;
         },
         5},
        {"no control surface",
         [&] {
             Stabilizer* s = Tail();
             s->controlSurface.Reset();
             return s;
         },
         5},
        {"a zero stall angle (infinite slope)", [&] { return Tail(1, 30, 15, 1, 0); }, 5},
        {"a flat profile (zero slope)", [&] { return Tail(1, 30, 15, 0, 10); }, 5},
        {"no control chord", [&] { return Tail(0); }, 5},
        {"a zero upward limit", [&] { return Tail(-1, 0, 15); }, 5},
        {"a zero downward limit", [&] { return Tail(-1, 30, 0); }, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(AircraftControl::MaxDeflection(c.make(), c.alpha), 0);
    }
    EXPECT_TRUE(log.entries().empty()) << log.Dump();
}

// ---- the player's frame ----------------------------------------------------------------------

TEST_F(AircraftControlTest, EachFrameInputReachesTheAircraft) {
    struct Case {
        const char* name;
        std::function<void(VirtualInput&, Rig&)> act;  ///< before the frame's NewFrame
        std::function<void(const Rig&)> check;
        int frames = 1;
    };
    const Case cases[] = {
        {"throttle", [](VirtualInput& in, Rig&) { in.SetAxis("Throttle", 0.7f); },
         [](const Rig& r) { EXPECT_FLOAT_EQ(r.aircraft->throttle, 0.7f); }},
        {"throttle below 0",
         [](VirtualInput& in, Rig& r) {
             r.aircraft->throttle = 0.5f;
             in.SetAxis("Throttle", -0.5f);
         },
         [](const Rig& r) { EXPECT_EQ(r.aircraft->throttle, 0); }},
        {"brake", [](VirtualInput& in, Rig&) { in.SetAxis("Brake", 0.6f); },
         [](const Rig& r) { EXPECT_FLOAT_EQ(r.aircraft->brake, 0.6f); }},
        {"brake below 0, clamped like the throttle", [](VirtualInput& in, Rig&) { in.SetAxis("Brake", -0.4f); },
         [](const Rig& r) { EXPECT_EQ(r.aircraft->brake, 0); }},
        {"boost", [](VirtualInput& in, Rig&) { in.Press("Boost"); },
         [](const Rig& r) { EXPECT_TRUE(r.aircraft->boost); }},
        {"yaw button steers on the ground", [](VirtualInput& in, Rig&) { in.Press("Yaw"); },
         [](const Rig& r) { EXPECT_TRUE(r.aircraft->groundYawing); }},
        {"engine start toggles the engines", [](VirtualInput& in, Rig&) { in.Press("EngineStart"); },
         [](const Rig& r) {
             EXPECT_TRUE(r.aircraft->enginesOn);
             EXPECT_TRUE(r.engine->engineOn);
         }},
        {"flaps with the axis up",
         [](VirtualInput& in, Rig&) {
             in.SetAxis("Flaps", 1);
             in.Press("Flaps");
         },
         [](const Rig& r) { EXPECT_EQ(r.flaps->offsets, std::vector<int>{1}); }},
        {"flaps with the axis at exactly 0 step down", [](VirtualInput& in, Rig&) { in.Press("Flaps"); },
         [](const Rig& r) { EXPECT_EQ(r.flaps->offsets, std::vector<int>{-1}); }},
        {"flaps with the axis down",
         [](VirtualInput& in, Rig&) {
             in.SetAxis("Flaps", -1);
             in.Press("Flaps");
         },
         [](const Rig& r) { EXPECT_EQ(r.flaps->offsets, std::vector<int>{-1}); }},
        {"gear", [](VirtualInput& in, Rig&) { in.Press("LandingGear"); },
         [](const Rig& r) {
             EXPECT_EQ(r.gear->toggles, 1);
             EXPECT_EQ(r.airBrakes->toggles + r.bombBay->toggles + r.cannopy->toggles, 0);
         }},
        {"air brakes", [](VirtualInput& in, Rig&) { in.Press("Airbrakes"); },
         [](const Rig& r) { EXPECT_EQ(r.airBrakes->toggles, 1); }},
        {"bomb bay", [](VirtualInput& in, Rig&) { in.Press("BombBay"); },
         [](const Rig& r) { EXPECT_EQ(r.bombBay->toggles, 1); }},
        {"canopy", [](VirtualInput& in, Rig&) { in.Press("Cannopy"); },
         [](const Rig& r) { EXPECT_EQ(r.cannopy->toggles, 1); }},
        {"gunners", [](VirtualInput& in, Rig&) { in.Press("ToggleGunners"); },
         [](const Rig& r) { EXPECT_FALSE(r.aircraft->gunnersFire); }},
        {"primary trigger", [](VirtualInput& in, Rig&) { in.Press("FirePrimary"); },
         [](const Rig& r) {
             EXPECT_TRUE(r.aircraft->primaryFire);
             EXPECT_TRUE(r.primary->firing);
             EXPECT_FALSE(r.secondary->firing);
         }},
        {"secondary trigger", [](VirtualInput& in, Rig&) { in.Press("FireSecondary"); },
         [](const Rig& r) {
             EXPECT_TRUE(r.aircraft->secondaryFire);
             EXPECT_TRUE(r.secondary->firing);
             EXPECT_FALSE(r.primary->firing);
         }},
        {"reload",
         [](VirtualInput& in, Rig& r) {
             r.primary->ammo = 3;
             in.Press("Reload");
         },
         [](const Rig& r) {
             EXPECT_EQ(r.primary->ammo, r.primary->clipAmmo);
             EXPECT_EQ(r.primary->clips, 0);
         }},
        {"bomb", [](VirtualInput& in, Rig&) { in.Press("Bomb"); },
         [](const Rig& r) { EXPECT_EQ(r.hardPoint->drops, 1); }},
        {"trim at full axis moves a quarter in a second", [](VirtualInput& in, Rig&) { in.SetAxis("Trim", 1); },
         [](const Rig& r) { EXPECT_NEAR(r.aircraft->pitchTrim, 0.25f, 1e-4f); }, 50},
        {"trim stops at full travel", [](VirtualInput& in, Rig&) { in.SetAxis("Trim", -1); },
         [](const Rig& r) { EXPECT_EQ(r.aircraft->pitchTrim, -1); }, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r = Build();
        PlayerCamera::TakeControl(r.pilot);
        c.act(input, r);
        input.NewFrame();
        Frames(c.frames);
        c.check(r);
        // Leave nothing held for the next case.
        input = VirtualInput();
    }
}

TEST_F(AircraftControlTest, PausedNothingIsReadSoHeldTriggersStayAsTheyWere) {
    Rig r = Build();
    PlayerCamera::TakeControl(r.pilot);
    input.Press("FirePrimary");
    input.NewFrame();
    Frames(1);
    ASSERT_TRUE(r.aircraft->primaryFire);

    scene().time().SetTimeScale(0);
    input.Release("FirePrimary");
    input.Press("LandingGear");
    input.SetAxis("Throttle", 1);
    input.NewFrame();
    scene().Frame(0.02f);
    AircraftControl::PlayerUpdate(*r.aircraft);
    EXPECT_TRUE(r.aircraft->primaryFire);
    EXPECT_EQ(r.gear->toggles, 0);
    EXPECT_EQ(r.aircraft->throttle, 0);

    scene().time().SetTimeScale(1);
    Frames(1);
    EXPECT_FALSE(r.aircraft->primaryFire);
    EXPECT_EQ(r.aircraft->throttle, 1);
}

TEST_F(AircraftControlTest, TrimStartsCentredAtEverySpawn) {
    Rig r = Build();
    r.aircraft->pitchTrim = 0.6f;
    r.aircraft->SpawnInitialization(Spawner::Type::InAir);
    EXPECT_EQ(r.aircraft->pitchTrim, 0);
}

// ---- the player's step ------------------------------------------------------------------------

TEST_F(AircraftControlTest, StickAndPedalsBecomeControlInputsEveryStep) {
    struct Case {
        const char* name;
        int fullElevatorControl;  ///< the stored setting; -1 for none stored
        float pitch, roll, trim;
        float pitchInput;  ///< expected
    };
    const float quarter = 14.4775f / 30;  // the elevator input for 2.5 degrees of attack
    const Case cases[] = {
        {"direct: the stick is the elevator", 1, 0.6f, -0.4f, 0, 0.6f},
        {"direct, trimmed", 1, 0.25f, 0, 0.25f, 0.5f},
        {"direct, trim adds no more than full stick", 1, 1, 0, 0.5f, 1},
        {"no setting: half stick asks for half of optiAlpha", -1, 0.5f, 0, 0, 1},
        {"setting 0 asks for an angle of attack", 0, 0.25f, 0, 0, quarter},
        {"setting 2 asks for an angle of attack too", 2, 0.25f, 0, 0, quarter},
        {"rolling right takes half the roll off the pull", 0, 0.5f, 0.5f, 0, quarter},
        {"rolling left likewise", 0, 0.5f, -0.5f, 0, quarter},
        {"rolling with the stick centred neither pulls nor pushes", 0, 0, 1, 0, 0},
        {"rolling takes a small pull away, not past neutral", 0, 0.2f, 1, 0, 0},
        {"the trim is added before the conversion", 0, 0, 0, 0.25f, quarter},
        {"a full push with full roll asks for full deflection", 0, -1, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fullElevatorControl < 0)
            settings.DeleteKey("FullElevatorControl");
        else
            settings.SetInt("FullElevatorControl", c.fullElevatorControl);
        Rig r = Build();
        r.aircraft->optiAlpha = 10;
        r.aircraft->hStab = Tail();
        r.aircraft->pitchTrim = c.trim;
        PlayerCamera::TakeControl(r.pilot);
        input.SetAxis("Pitch", c.pitch);
        input.SetAxis("Roll", c.roll);
        input.SetAxis("Yaw", 0.3f);
        Frames(1);
        EXPECT_NEAR(r.aircraft->pitchInput, c.pitchInput, 1e-4f);
        EXPECT_FLOAT_EQ(r.aircraft->rollInput, c.roll);
        EXPECT_FLOAT_EQ(r.aircraft->yawInput, -0.3f) << "the right pedal is a negative yaw input";
        EXPECT_TRUE(std::isfinite(r.aircraft->pitchInput));
    }
}

TEST_F(AircraftControlTest, WithoutAHorizontalTailTheStickAsksForNothing) {
    Rig r = Build();
    PlayerCamera::TakeControl(r.pilot);
    input.SetAxis("Pitch", 1);
    input.SetAxis("Roll", 0.5f);
    Frames(1);
    EXPECT_EQ(r.aircraft->pitchInput, 0);
    EXPECT_FLOAT_EQ(r.aircraft->rollInput, 0.5f);
    EXPECT_TRUE(log.entries().empty()) << log.Dump();
}

// ---- the pilot seat without the player, and dead --------------------------------------------

TEST_F(AircraftControlTest, AComputerOrDeadPilotLeavesTheControlsNeutral) {
    struct Case {
        const char* name;
        bool player;
        bool dead;
    };
    const Case cases[] = {
        {"the computer, without the type card it needs, holds them neutral", false, false},
        {"a dead computer pilot", false, true},
        {"a dead player", true, true},
    };
    settings.SetInt("FullElevatorControl", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r = Build();
        if (c.player) PlayerCamera::TakeControl(r.pilot);
        input.SetAxis("Pitch", 1);
        input.SetAxis("Roll", 1);
        input.SetAxis("Yaw", 1);
        input.Press("FirePrimary");
        input.NewFrame();
        Frames(1);
        r.aircraft->SetPrimaries(true);
        r.aircraft->SetControls({0.7f, 0.7f, 0.7f});
        r.aircraft->throttle = 0.8f;
        if (c.dead) r.pilot->Damage(1e6f);
        Frames(2);
        EXPECT_TRUE(Near(Vec3{r.aircraft->pitchInput, r.aircraft->rollInput, r.aircraft->yawInput}, Vec3{}));
        EXPECT_FLOAT_EQ(r.aircraft->throttle, 0.8f) << "the throttle stays as set";
        if (!c.player && !c.dead) {
            EXPECT_EQ(r.aircraft->brake, 0) << "with power on the computer rolls";
            r.aircraft->throttle = 0;
            Frames(1);
            EXPECT_EQ(r.aircraft->brake, 1) << "at idle it stands on the brakes";
        }
        if (c.dead) {
            EXPECT_FALSE(r.aircraft->primaryFire);
            EXPECT_FALSE(r.aircraft->secondaryFire);
            EXPECT_FALSE(r.primary->firing) << "a dead hand holds no trigger";
        }
        input = VirtualInput();
        PlayerCamera::Reset();
    }
}

// ---- AutoTargetFlight -------------------------------------------------------------------------

class AutoTargetFlightTest : public AircraftControlTest {
protected:
    void SetUp() override {
        rig = Build();
        OrvAircraft& a = *rig.aircraft;
        a.hStab = Tail();
        a.vStab = Tail();
        a.optiAlpha = 10;
        a.cruiseSpeed = 100;
        a.bankTurnAngle = 15;
        a.pidPitch.pidValues = {1, 0, 0};
        a.pidRoll.pidValues = {1, 0, 0};
    }
    void Speed(float v) { rig.body().SetVelocity(rig.aircraft->transform().forward() * v); }
    /// The point `distance` m from the aircraft along `direction` (world).
    Vec3 Ahead(Vec3 direction, float distance = 1000) const {
        return rig.aircraft->transform().position() + direction.Normalized() * distance;
    }
    Rig rig;
};

TEST_F(AutoTargetFlightTest, BelowFiveMetresASecondItSteersNothingAndTouchesNoController) {
    OrvAircraft& a = *rig.aircraft;
    a.pidPitch.pidValues = a.pidRoll.pidValues = {1, 1, 1};
    Speed(4.9f);
    const Vec3 out = AircraftControl::AutoTargetFlight(Ahead({1, 1, 0}), a, Vec3::Up(), 1, 1);
    EXPECT_EQ(out, Vec3{});
    EXPECT_EQ(a.pidPitch.integral(), 0);
    EXPECT_EQ(a.pidRoll.lastError(), 0);
    EXPECT_EQ(a.pidPitch.integralLimit, 1);
}

TEST_F(AutoTargetFlightTest, ATargetDeadAheadRollsOnlyToMatchTheWantedRightAxis) {
    struct Case {
        const char* name;
        float bank;  ///< degrees the aircraft is rolled about its forward axis
        float wantedBank;
        float levelingFactor;
    };
    const Case cases[] = {
        {"level, asked to bank 30 degrees", 0, 30, 0.5f},
        {"banked 30 degrees, asked to level", 30, 0, 2},
        {"banked as asked", 30, 30, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.root->transform().SetRotation(Quat::AngleAxis(c.bank, Vec3::Forward()));
        rig.data().bankAngle = c.bank;
        Speed(80);
        const Vec3 wantedRight = Quat::AngleAxis(c.wantedBank, Vec3::Forward()) * Vec3::Right();
        const Vec3 out = AircraftControl::AutoTargetFlight(Ahead(rig.aircraft->transform().forward()), *rig.aircraft,
                                                           wantedRight, c.levelingFactor, 1);
        const float leveling = 2 * (rig.aircraft->transform().right().y - wantedRight.y) * c.levelingFactor;
        ASSERT_NEAR(std::fabs(leveling),
                    2 * std::fabs(std::sin(c.bank * kDegToRad) - std::sin(c.wantedBank * kDegToRad)) * c.levelingFactor,
                    1e-5f);
        EXPECT_NEAR(out.y, leveling, 1e-4f);
        EXPECT_NEAR(out.x, 0, 1e-5f) << "no pitch error";
        EXPECT_NEAR(out.z, AircraftControl::MaxDeflection(rig.aircraft->vStab.get(), 0), 1e-6f);
        EXPECT_NEAR(out.z, 0, 1e-6f) << "a symmetric fin: no rudder for 0 degrees";
    }
}

TEST_F(AutoTargetFlightTest, ThePitchIntegralActsOnlyBelowCruiseSpeed) {
    struct Case {
        float speed;
        float limit;
    };
    for (const Case& c : {Case{50, 0.1f}, Case{100, 0}, Case{250, 0}, Case{5, 0.19f}}) {
        SCOPED_TRACE(c.speed);
        Speed(c.speed);
        AircraftControl::AutoTargetFlight(Ahead(Vec3::Forward()), *rig.aircraft, Vec3::Right(), 1, 1);
        EXPECT_NEAR(rig.aircraft->pidPitch.integralLimit, c.limit, 1e-6f);
    }
}

TEST_F(AutoTargetFlightTest, ATargetAboveIsPulledForWithinTheGivenPitch) {
    struct Case {
        float maxPitch;
        float pitch;  ///< expected: the controller's output times the input for optiAlpha (3 here)
    };
    // 30 degrees above the nose at cruise speed: an error of 30 / 100.
    for (const Case& c : {Case{1, 0.3f * 3}, Case{0.1f, 0.1f * 3}}) {
        SCOPED_TRACE(c.maxPitch);
        Speed(100);
        const Vec3 out = AircraftControl::AutoTargetFlight(Ahead({0, std::tan(30 * kDegToRad), 1}), *rig.aircraft,
                                                           Vec3::Right(), 1, c.maxPitch);
        EXPECT_NEAR(out.x, c.pitch, 1e-4f);
    }
}

TEST_F(AutoTargetFlightTest, FarOffTheNoseItBanksTowardsTheTargetWithoutRudder) {
    Speed(100);
    const Vec3 out = AircraftControl::AutoTargetFlight(Ahead(Vec3::Right()), *rig.aircraft, Vec3::Right(), 1, 1);
    EXPECT_NEAR(out.y, 90.0f / 100, 1e-4f) << "the roll controller's answer to 90 degrees at 100 m/s";
    EXPECT_NEAR(out.z, 0, 1e-4f) << "the tenth power suppresses the rudder";
    EXPECT_NEAR(out.x, 0, 1e-5f);
}

TEST_F(AutoTargetFlightTest, AZeroBankTurnAngleDoesNotBreakTheArithmetic) {
    rig.aircraft->bankTurnAngle = 0;
    Speed(100);
    for (Vec3 dir : {Vec3::Forward(), Vec3{1, 0, 1}}) {
        const Vec3 out = AircraftControl::AutoTargetFlight(Ahead(dir), *rig.aircraft, Vec3::Right(), 1, 1);
        EXPECT_TRUE(out.IsFinite()) << out;
    }
}

}  // namespace
}  // namespace propwash
