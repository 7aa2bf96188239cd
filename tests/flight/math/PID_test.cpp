#include "flight/math/PID.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Fields.h"

namespace propwash {
namespace {

constexpr float dt = 0.02f;  // s, the physics step

PID Make(float kp, float ki, float kd, float integralLimit = 1) {
    PID pid;
    pid.pidValues = {kp, ki, kd};
    pid.integralLimit = integralLimit;
    return pid;
}

TEST(PID, ProportionalTermAndOutputClamp) {
    struct Case {
        float kp, error, expected;
    } cases[] = {{1, 0.3f, 0.3f}, {2.5f, -0.2f, -0.5f}, {1, 5, 1}, {1, -5, -1}, {0, 3, 0}};
    for (const Case& c : cases) {
        PID pid = Make(c.kp, 0, 0);
        EXPECT_NEAR(pid.Update(c.error, dt), c.expected, 1e-6f) << c.kp << " x " << c.error;
    }
}

TEST(PID, IntegralAccumulatesWithinItsLimit) {
    PID pid = Make(0, 2, 0);
    // 0.1 s of error 1 accumulates 0.1; the term is Ki times it.
    float out = 0;
    for (int i = 0; i < 5; ++i) out = pid.Update(1, dt);
    EXPECT_NEAR(pid.integral(), 0.1f, 1e-6f);
    EXPECT_NEAR(out, 0.2f, 1e-6f);

    // Held error: the integral stops at integralLimit / Ki, the term at integralLimit.
    for (int i = 0; i < 500; ++i) out = pid.Update(1, dt);
    EXPECT_NEAR(pid.integral(), 0.5f, 1e-6f);
    EXPECT_NEAR(out, 1.0f, 1e-6f);
    for (int i = 0; i < 1000; ++i) out = pid.Update(-1, dt);
    EXPECT_NEAR(pid.integral(), -0.5f, 1e-6f);

    // Lowering the limit between updates takes effect at the next one.
    pid.integralLimit = 0.2f;
    out = pid.Update(0, dt);
    EXPECT_NEAR(pid.integral(), -0.1f, 1e-6f);
    EXPECT_NEAR(out, -0.2f, 1e-6f);

    // A negative limit allows no integral action rather than an inverted range.
    pid.integralLimit = -1;
    EXPECT_EQ(pid.Update(1, dt), 0.0f);
    EXPECT_EQ(pid.integral(), 0.0f);
}

TEST(PID, NoIntegralWithoutAPositiveGain) {
    for (float ki : {0.0f, -1.0f}) {
        PID pid = Make(0.1f, ki, 0);
        float out = 0;
        for (int i = 0; i < 100; ++i) out = pid.Update(2, dt);
        EXPECT_EQ(pid.integral(), 0.0f) << ki;
        EXPECT_NEAR(out, 0.2f, 1e-6f) << "proportional only, Ki " << ki;
        EXPECT_EQ(pid.lastError(), 2.0f) << "the last error is kept whatever Ki is";
    }
}

TEST(PID, DerivativeGrowsWithTheSquareOfTheRateAndKeepsItsSign) {
    PID pid = Make(0, 0, 0.001f);
    // The first update compares against a last error of 0: rate 0.1 / 0.02 = 5 per s.
    EXPECT_NEAR(pid.Update(0.1f, dt), 0.001f * 25, 1e-6f);
    EXPECT_NEAR(pid.Update(0.1f, dt), 0, 1e-6f) << "a steady error has no derivative";
    EXPECT_NEAR(pid.Update(0.0f, dt), -0.001f * 25, 1e-6f) << "a falling error pulls back";
    EXPECT_NEAR(pid.Update(0.2f, dt), 0.001f * 100, 1e-6f) << "twice the rate, four times the term";
    EXPECT_EQ(pid.Update(1.2f, dt), 1.0f) << "clamped";
}

TEST(PID, ZeroLengthStepStaysFiniteAndKeepsItsState) {
    for (float kd : {0.0f, 0.5f}) {
        PID pid = Make(0.5f, 1, kd);
        pid.Update(0.4f, dt);
        float integral = pid.integral();
        float out = pid.Update(0.8f, 0);
        EXPECT_TRUE(std::isfinite(out)) << kd;
        EXPECT_NEAR(out, 0.5f * 0.8f + integral, 1e-6f) << "proportional and integral terms only";
        EXPECT_EQ(pid.integral(), integral);
        EXPECT_EQ(pid.lastError(), 0.4f) << "the change waits for the next real step";
    }
}

TEST(PID, GainsLoadFromContent) {
    PID pid;
    LoadContext ctx("test.json", nullptr);
    ASSERT_TRUE(Fields::Load(pid, Json::parse(R"({"pidValues": [0.8, 0.3, 0.01], "integralLimit": 0.4})"), ctx));
    EXPECT_EQ(pid.pidValues, Vec3(0.8f, 0.3f, 0.01f));
    EXPECT_EQ(pid.integralLimit, 0.4f);
    EXPECT_EQ(PID().integralLimit, 1.0f) << "default limit";
}

// A first-order plant (time constant 1 s, unit gain) driven by the controller towards a
// set point of 0.5, with the plant held at 0 for the first `blockedSeconds` (a jammed
// surface, a wheel on the ground): the error persists and the integral winds up.
struct PlantRun {
    float peak = 0;   // highest plant output after release
    float final = 0;  // plant output at the end
};

PlantRun Drive(PID pid, float blockedSeconds, float seconds) {
    const float setPoint = 0.5f, tau = 1;
    float x = 0;
    PlantRun run;
    for (float t = 0; t < seconds; t += dt) {
        float u = pid.Update(setPoint - x, dt);
        if (t < blockedSeconds) continue;
        x += dt * (u - x) / tau;
        run.peak = std::max(run.peak, x);
    }
    run.final = x;
    return run;
}

TEST(PID, SettlesAPlantAndTheWindUpClampBoundsTheOvershoot) {
    const float kp = 2, ki = 1, limit = 0.6f, setPoint = 0.5f;
    // With the integral term at most `limit`, the plant cannot pass the level where
    // the proportional pull-back cancels it: x = (kp * setPoint + limit) / (1 + kp).
    const float bound = (kp * setPoint + limit) / (1 + kp);

    for (float blocked : {0.0f, 10.0f}) {
        SCOPED_TRACE(testing::Message() << "plant held for " << blocked << " s");
        PlantRun run = Drive(Make(kp, ki, 0, limit), blocked, blocked + 30);
        EXPECT_NEAR(run.final, setPoint, 1e-3f) << "the integral removes the steady error";
        EXPECT_LE(run.peak, bound + 1e-4f);
    }

    // Without the clamp the wound-up integral drives the plant far past the set point.
    PlantRun unclamped = Drive(Make(kp, ki, 0, 100), 10, 40);
    EXPECT_GT(unclamped.peak, 0.9f);

    // A proportional controller alone leaves a steady error: kp / (1 + kp) of the set point.
    PlantRun pOnly = Drive(Make(kp, 0, 0), 0, 30);
    EXPECT_NEAR(pOnly.final, setPoint * kp / (1 + kp), 1e-3f);
}

}  // namespace
}  // namespace propwash
