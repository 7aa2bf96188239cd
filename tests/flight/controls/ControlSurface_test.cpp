#include "flight/ControlSurface.h"

#include <gtest/gtest.h>

#include <cmath>

#include "flight/Airfoil.h"
#include "flight/Flap.h"
#include "flight/Stabilizer.h"
#include "flight/airframe/AirframeFixture.h"
#include "objects/OrvComplex.h"
#include "support/Approx.h"

namespace propwash {
namespace {

class ControlTest : public test::AirframeTest {
protected:
    /// A control surface alone on the aircraft, hinged along the aircraft's span; its shape
    /// is mirrored (negative span) when `mirrored`.
    ControlSurface* Surface(bool mirrored = false) {
        auto* cs = AddPart<ControlSurface>("Elevator", root, {0, 0, -5}, 10);
        Shape(&cs->gameObject(), {}, {mirrored ? -2.0f : 2.0f, 1, 0.5f});
        return cs;
    }
    /// Flies one physics step at `speed` m/s straight ahead, the aircraft held level.
    void Fly(float speed) {
        Body().transform().SetRotation(Quat::Identity());
        Body().SetVelocity({0, 0, speed});
        Body().SetAngularVelocity({});
        physics().Step(1);
    }
};

struct DeflectionCase {
    const char* name;
    float command;
    float speed;     ///< m/s; flown at sea level, where it is also the indicated airspeed
    float expected;  ///< degrees
};

TEST_F(ControlTest, DeflectionFollowsTheCommandWithinTheAirspeedLimit) {
    const DeflectionCase cases[] = {
        {"full up, slow", 1, 50, 20},
        {"full down, slow: the smaller negative limit", -1, 50, -15},
        {"half up, slow", 0.5f, 50, 10},
        {"full up, fast", 1, 100, 12.644016f},
        {"full down, fast", -1, 100, -9.534659f},
        {"half up, fast: below the limit", 0.5f, 100, 10},
        {"half up, very fast: held at the limit", 0.5f, 160, 4.905067f},
        {"neutral", 0, 100, 0},
    };
    Aircraft({0, 0, 0});
    ControlSurface* cs = Surface();
    cs->minDeflection = 15;
    Build();
    for (const DeflectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        cs->controlState = c.command;
        Fly(c.speed);
        Fly(c.speed);
        EXPECT_NEAR(cs->controlAngle, c.expected, 1e-3f);
        EXPECT_NEAR(cs->sinControlAngle, -std::sin(c.expected * kDegToRad), 1e-6f);
        // The model turns about the hinge: a positive deflection raises the trailing edge.
        const Vec3 chord = cs->transform().forward();
        EXPECT_NEAR3(chord, Vec3(0, -std::sin(c.expected * kDegToRad), std::cos(c.expected * kDegToRad)), 1e-5f);
        EXPECT_NEAR3(cs->transform().localPosition(), Vec3(0, 0, -5), 1e-6f) << "about its own pivot";
    }
    EXPECT_TRUE(std::signbit(cs->sinControlAngle)) << "neutral gives sin(-0)";
}

TEST_F(ControlTest, LimitIsFullUpToTheEffectiveSpeedAndShrinksAboveIt) {
    ControlSurface cs;
    cs.maxDeflection = 20;
    cs.minDeflection = 15;
    EXPECT_EQ(cs.DeflectionLimit(1, 80), 20) << "at the effective speed";
    EXPECT_EQ(cs.DeflectionLimit(-1, 80), 15);
    EXPECT_EQ(cs.DeflectionLimit(0, 80), 15) << "a neutral command takes the negative limit";
    EXPECT_NEAR(cs.DeflectionLimit(1, 100), 12.644016f, 1e-4f);
    cs.effectiveSpeed = 120;
    EXPECT_EQ(cs.DeflectionLimit(1, 100), 20) << "a surface authored for a faster effective speed";
}

TEST_F(ControlTest, MirroredSurfaceTurnsTheSameWay) {
    Aircraft({0, 0, 0});
    ControlSurface* cs = Surface(true);
    Build();
    cs->controlState = 1;
    Fly(50);
    EXPECT_NEAR3(cs->transform().forward(), Vec3(0, -std::sin(20 * kDegToRad), std::cos(20 * kDegToRad)), 1e-5f)
        << "trailing edge up whatever the sign of the span";
    const Vec3 hinge = cs->miniFoil.tipLiftPos - cs->miniFoil.rootLiftPos;
    EXPECT_LT(hinge.x, 0) << "the lift line runs the other way";
}

TEST_F(ControlTest, SweptHingeTurnsAboutItsSpanAndAHeldDeflectionLeavesThePoseAlone) {
    Aircraft({0, 0, 0});
    auto* cs = AddPart<ControlSurface>("Aileron", root, {3, 0, -1}, 10);
    GameObject* shape = Shape(&cs->gameObject(), {}, {2, 1, 0.5f}, {0, 25, 0});  // hinge swept by 25°
    Build();
    const Vec3 hinge = Quat::Euler({0, 25, 0}) * Vec3::Right();
    cs->controlState = 1;
    Fly(50);
    Fly(50);
    EXPECT_NEAR3(shape->transform().right(), hinge, 1e-5f) << "the hinge stays where it was authored";
    EXPECT_NEAR3(cs->transform().forward(), Quat::AngleAxis(20, hinge) * Vec3::Forward(), 1e-5f);
    const uint32_t held = cs->transform().poseVersion();
    Fly(50);
    EXPECT_EQ(cs->transform().poseVersion(), held) << "same deflection: the surface did not move";
    cs->controlState = 0.5f;
    Fly(50);
    EXPECT_NE(cs->transform().poseVersion(), held);
    EXPECT_NEAR3(cs->transform().forward(), Quat::AngleAxis(10, hinge) * Vec3::Forward(), 1e-5f);
}

struct TailCase {
    float pitchInput;
    int liftOrder;  ///< -1 less tail lift than neutral, +1 more
};

TEST_F(ControlTest, ElevatorCommandChangesTheTailLiftBySinControlAngle) {
    Aircraft({0, 500, 0});
    auto* tail = AddPart<Stabilizer>("Stabilizer", root, {0, 0, -5}, 2000);
    tail->airfoil = &foil;
    Shape(&tail->gameObject(), {}, {4, 1, 1});
    auto* elevator = AddPart<ControlSurface>("Elevator", &tail->gameObject(), {0, 0, -0.6f}, 10);
    Shape(&elevator->gameObject(), {}, {4, 1, 0.25f});
    tail->controlSurface = elevator;
    Build();
    Fly(60);
    const float neutral = Body().velocity().y;
    const float q = 0.5f * Data().airDensity * 60 * 60;
    const TailCase cases[] = {{1, -1}, {-1, 1}, {0.3f, -1}};
    for (const TailCase& c : cases) {
        SCOPED_TRACE(c.pitchInput);
        aircraft->pitchInput = c.pitchInput;
        for (int i = 0; i < 25; ++i) Fly(60);  // the tail's rate limit, then the surface's step
        EXPECT_EQ(tail->controlState, c.pitchInput);
        const float dv = Body().velocity().y - neutral;
        EXPECT_EQ(dv > 0 ? 1 : -1, c.liftOrder) << "a nose-up command lowers the tail's lift";
        const float expected = q * tail->area * tail->csFractionSqrt * foil.gradient() * elevator->sinControlAngle;
        EXPECT_NEAR(dv * Body().mass / Time::fixedDeltaTime, expected, std::fabs(expected) * 0.03f);
    }
}

TEST_F(ControlTest, RightStickRollsTheRightWingDown) {
    for (const float stick : {1.0f, -1.0f}) {
        SCOPED_TRACE(stick);
        Aircraft({0, 500, 0});
        for (const float side : {1.0f, -1.0f}) {
            auto* w = AddPart<Airfoil>(side > 0 ? "RightWing" : "LeftWing", root, {}, 500);
            w->airfoil = &foil;
            for (Subdivision& s : w->subdivisions) s.control = Subdivision::ControlAffected::Main;
            Shape(&w->gameObject(), {side * 2.5f, 0, 0}, {4, 1, 2});
            auto* aileron = AddPart<ControlSurface>(side > 0 ? "RightAileron" : "LeftAileron", &w->gameObject(),
                                                    {side * 3, 0, -0.8f}, 10);
            Shape(&aileron->gameObject(), {}, {2, 1, 0.5f});
            w->controlSurface = aileron;
        }
        Build();
        aircraft->SetControls({0, stick, 0});
        for (int i = 0; i < 50; ++i) {
            Body().SetVelocity(Body().transform().forward() * 70);
            physics().Step(1);
        }
        // Positive bank is the right wing raised.
        EXPECT_LT(stick * Data().bankAngle, -5) << "a right stick banks right, a left one left";
        scene().Destroy(root);
        physics().Step(1);
    }
}

struct LooseCase {
    const char* name;
    bool flap;
    float height;  ///< m
    bool flies;
};

TEST_F(ControlTest, TornOffSurfaceFliesLowWhileATornFlapRestsThere) {
    const LooseCase cases[] = {
        {"control surface, high", false, 5, true},
        {"control surface, just above the ground", false, 0.3f, true},
        {"flap, high", true, 5, true},
        {"flap, just above the ground", true, 0.3f, false},
    };
    for (const LooseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Aircraft({0, c.height, 0});
        Airframe* part = c.flap ? static_cast<Airframe*>(AddPart<Flap>("Flap", root, {}, 10))
                                : static_cast<Airframe*>(AddPart<ControlSurface>("Aileron", root, {}, 10));
        Shape(&part->gameObject(), {}, {2, 1, 0.5f});
        Build();
        part->Rip();
        ASSERT_FALSE(part->aircraft) << "torn off onto a body of its own";
        RigidBody* piece = part->rb.get();
        ASSERT_NE(piece, &Body());
        piece->useGravity = false;
        const Vec3 v = test::FlightAt(30, 10);
        piece->SetVelocity(v);
        piece->SetAngularVelocity({});
        physics().Step(1);
        const Vec3 change = piece->velocity() - v;
        EXPECT_EQ(change.Length() > 0.01f, c.flies) << change;
        if (c.flies) {
            EXPECT_GT(change.y, 0) << "it lifts";
        }
        scene().Destroy(root);
        scene().Destroy(&piece->gameObject());
        physics().Step(1);
    }
}

}  // namespace
}  // namespace propwash
