#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "environment/Weather.h"
#include "objects/ObjectsFixture.h"
#include "objects/OrvAircraft.h"
#include "objects/OrvComplex.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "support/Approx.h"

namespace propwash {
namespace {

using test::ObjectsTest;
constexpr float kDt = Time::fixedDeltaTime;
constexpr int kStepsPerInterval = 16;  ///< 0.32 s: the first whole number of steps beyond 0.3 s

class FlightDataTest : public ObjectsTest {
protected:
    /// A 1000 kg aircraft of 10 m span at `position`, floating (no gravity) unless asked.
    ObjectData* Aircraft(Vec3 position, Quat rotation = {}, bool gravity = false) {
        GameObject* root = Object("Fighter");
        root->transform().SetPose(position, rotation);
        aircraft_ = Attach<OrvAircraft>(root);
        aircraft_->wingSpan = 10;
        Attach<Part>(Object("Fuselage", root))->emptyMass = 1000;
        Create(root);
        ObjectData* data = aircraft_->data.get();
        data->rb->useGravity = gravity;
        return data;
    }
    void SetWeather(float seaLevelTemperature) {
        auto* w = Object("Weather")->Add<Weather>();
        w->localTemperature = seaLevelTemperature;
        GameManager::weather = w;
    }

    OrvAircraft* aircraft_ = nullptr;
};

// Reference values of the standard atmosphere at 1000 m (sea level 15 °C, 101325 Pa).
TEST_F(FlightDataTest, LevelGlideReadsTheAirAtItsAltitude) {
    struct Case {
        const char* name;
        bool weather;
        float seaLevel;     // °C
        float temperature;  // °C at 1000 m
    };
    const Case cases[] = {
        {"15 °C day", true, 15, 8.5f},
        {"no weather: 15 °C", false, 15, 8.5f},
        {"30 °C day", true, 30, 23.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRegistries();
        if (c.weather) SetWeather(c.seaLevel);
        ObjectData* data = Aircraft({0, 1000, 0});
        data->rb->SetVelocity({0, 0, 100});
        physics().Step(1);

        EXPECT_NEAR(data->ambientTemperature, c.temperature, 1e-3f);
        EXPECT_FLOAT_EQ(data->altitude, 1000);
        EXPECT_FLOAT_EQ(data->relativeAltitude, 1000);
        EXPECT_FLOAT_EQ(data->GroundSpeed(), 100);
        EXPECT_FLOAT_EQ(data->TrueAirSpeed(), 100);
        EXPECT_FLOAT_EQ(data->VerticalSpeed(), 0);
        EXPECT_NEAR(data->InAirSpeed(), 100 * std::sqrt(data->airDensity / data->seaLevelAirDensity), 1e-3f);
        if (c.seaLevel == 15) {
            EXPECT_NEAR(data->ambientPressure, 89875, 50);
            EXPECT_NEAR(data->airDensity, 1.1117f, 0.002f);
            EXPECT_NEAR(data->seaLevelAirDensity, 1.2250f, 0.001f);
            EXPECT_NEAR(data->InAirSpeed(), 95.26f, 0.1f);
        } else {
            EXPECT_LT(data->seaLevelAirDensity, 1.2250f);  // warmer air is thinner
        }
        EXPECT_EQ(data->angleOfAttack, 0);
        EXPECT_EQ(data->angleOfSlip, 0);
        EXPECT_NEAR(data->groundEffect, 1, 1e-4f);
        scene().Destroy(&data->gameObject());
        physics().Step(1);
    }
}

// Heading grows clockwise seen from above (90: nose along +x); pitch is positive nose
// down and bank positive with the right wing raised, both in (-180, 180].
TEST_F(FlightDataTest, AttitudeAnglesFollowTheFrame) {
    struct Case {
        Vec3 euler;  // degrees
        float heading, pitch, bank;
        Vec3 forward;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0, 0, 0, {0, 0, 1}},
        {{0, 90, 0}, 90, 0, 0, {1, 0, 0}},
        {{0, 270, 0}, 270, 0, 0, {-1, 0, 0}},
        {{10, 0, 0}, 0, 10, 0, {0, -0.17365f, 0.98481f}},
        {{-15, 0, 0}, 0, -15, 0, {0, 0.25882f, 0.96593f}},
        {{0, 0, 30}, 0, 0, 30, {0, 0, 1}},
        {{0, 0, -45}, 0, 0, -45, {0, 0, 1}},
        {{20, 135, -30}, 135, 20, -30, {0.66446f, -0.34202f, -0.66446f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.euler);
        ObjectData* data = Aircraft({0, 500, 0}, Quat::Euler(c.euler));
        physics().Step(1);
        EXPECT_NEAR(data->headingDirection, c.heading, 1e-3f);
        EXPECT_NEAR(data->pitchAngle, c.pitch, 1e-3f);
        EXPECT_NEAR(data->bankAngle, c.bank, 1e-3f);
        EXPECT_NEAR3(data->transform().forward(), c.forward, 1e-4f);
        Vec3 right = data->transform().right();
        if (c.bank != 0) {
            EXPECT_EQ(right.y > 0, c.bank > 0);
        }
        scene().Destroy(&data->gameObject());
        physics().Step(1);
    }
}

// Slip is positive with the flow coming from the right of the nose, attack positive with
// the velocity below the nose; a body at rest reads 0 for both.
TEST_F(FlightDataTest, SlipAndAttackAnglesComeFromTheVelocityInBodyAxes) {
    auto dir = [](float yawDeg, float downDeg) {
        float y = yawDeg * kDegToRad, p = downDeg * kDegToRad;
        return Vec3{std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p)};
    };
    struct Case {
        const char* name;
        Vec3 bodyVelocity;  // m/s, in the aircraft's axes
        float slip, attack;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, 120}, 0, 0},
        {"sinking 5°", dir(0, 5) * 120, 0, 5},
        {"climbing 5°", dir(0, -5) * 120, 0, -5},
        {"flow to the right 3°", dir(3, 0) * 120, 3, 0},
        {"flow to the left 8°", dir(-8, 0) * 120, -8, 0},
        {"at rest", {0, 0, 0}, 0, 0},
        {"all but at rest", {1e-7f, -1e-7f, 0}, 0, 0},
        {"straight down", {0, -50, 0}, 0, 90},
    };
    const Quat attitudes[] = {Quat::Identity(), Quat::Euler(10, 60, 25)};
    for (const Quat& q : attitudes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ObjectData* data = Aircraft({0, 500, 0}, q);
            data->rb->SetVelocity(q * c.bodyVelocity);
            physics().Step(1);
            // Angles between nearly parallel directions come from acos: a few hundredths of a degree.
            EXPECT_NEAR(data->angleOfSlip, c.slip, 0.05f);
            EXPECT_NEAR(data->angleOfAttack, c.attack, 0.05f);
            scene().Destroy(&data->gameObject());
            physics().Step(1);
        }
    }
}

TEST_F(FlightDataTest, BodiesAtRestOrFallingReadTheirLoadFactor) {
    struct Case {
        const char* name;
        Quat rotation;
        bool gravity;
        bool ground;
        float g;  // truegForce after the first step
        float tolerance;
    };
    const Case cases[] = {
        {"level at rest", Quat::Identity(), false, false, 1, 1e-5f},
        {"inverted at rest", Quat::Euler(0, 0, 180), false, false, -1, 1e-5f},
        {"on its side at rest", Quat::Euler(0, 0, 90), false, false, 0, 1e-5f},
        {"free fall", Quat::Identity(), true, false, 0, 1e-3f},
        {"standing on the ground", Quat::Identity(), true, true, 1, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* floor = nullptr;
        if (c.ground) floor = &physics().AddStaticBox({0, -5, 0}, {100, 10, 100})->gameObject();
        ObjectData* data = Aircraft({0, c.ground ? 0.5f : 300, 0}, c.rotation, c.gravity);
        if (c.ground) data->gameObject().Add<BoxCollider>()->size = {2, 1, 2};
        // Rest it like the 2 x 1 x 2 m box it is: with an aircraft's far larger inertia, resting
        // contact on four corners jitters the measured load factor.
        if (c.ground) data->rb->SetInertiaTensor(Vec3{5.0f / 12, 8.0f / 12, 5.0f / 12} * data->mass);
        physics().Step(2);  // the first step measures from the zero previous velocity
        for (int i = 2; i < kStepsPerInterval * 3; ++i) {
            physics().Step(1);
            EXPECT_NEAR(data->truegForce, c.g, c.tolerance);
        }
        EXPECT_NEAR(data->gForce, c.g, c.tolerance);
        scene().Destroy(&data->gameObject());
        if (floor) scene().Destroy(floor);
        physics().Step(1);
    }
}

// The averaged g-load changes only when an interval ends (every 16 steps of 0.02 s) and
// holds in between. A body dropped from rest reads 1 at its first step (still at rest)
// and 0 afterwards.
TEST_F(FlightDataTest, AveragedLoadChangesOnlyAtTheEndOfEachInterval) {
    ObjectData* data = Aircraft({0, 300, 0}, {}, true);
    physics().Step(kStepsPerInterval - 1);
    EXPECT_EQ(data->gForce, 1);
    EXPECT_NEAR(data->truegForce, 0, 1e-3f);
    physics().Step(1);
    EXPECT_NEAR(data->gForce, 1.0f / kStepsPerInterval, 1e-3f);  // one step of 1 g in sixteen
    physics().Step(kStepsPerInterval - 1);
    EXPECT_NEAR(data->gForce, 1.0f / kStepsPerInterval, 1e-3f);
    physics().Step(1);
    EXPECT_NEAR(data->gForce, 0, 1e-3f);
}

// A level turn at bank φ pulls 1 / cos φ. The velocity is driven round the circle each
// step: heading rate g·tan φ / V, the right wing lowered in a turn to the right.
TEST_F(FlightDataTest, SteadyLevelTurnPullsOneOverCosineOfBank) {
    const float speed = 100;  // m/s
    for (float bank : {0.0f, 30.0f, 60.0f, 75.0f}) {
        SCOPED_TRACE(testing::Message() << bank << "° of bank");
        ObjectData* data = Aircraft({0, 2000, 0}, Quat::Euler(0, 0, -bank));
        RigidBody* body = data->rb.get();
        float rate = 9.81f * std::tan(bank * kDegToRad) / speed;  // rad/s
        float heading = 0;
        for (int i = 0; i < kStepsPerInterval * 2; ++i) {
            body->transform().SetRotation(Quat::Euler(0, heading * kRadToDeg, -bank));
            body->SetVelocity(Vec3{std::sin(heading), 0, std::cos(heading)} * speed);
            physics().Step(1);
            heading += rate * kDt;
        }
        EXPECT_NEAR(data->gForce, 1 / std::cos(bank * kDegToRad), 2e-3f);
        EXPECT_NEAR(data->truegForce, 1 / std::cos(bank * kDegToRad), 2e-3f);
        EXPECT_NEAR(data->bankAngle, -bank, 1e-3f);
        EXPECT_NEAR(data->angleOfSlip, 0, 0.2f);
        scene().Destroy(&data->gameObject());
        physics().Step(1);
    }
}

TEST_F(FlightDataTest, AccelerationsAreTheChangeOverTheLastStep) {
    ObjectData* data = Aircraft({0, 300, 0});
    RigidBody* body = data->rb.get();
    body->SetVelocity({0, 0, 50});
    physics().Step(2);
    body->SetVelocity({0, 1, 51});
    body->SetAngularVelocity({0, 0.5f, 0});
    physics().Step(1);
    EXPECT_NEAR3(data->acceleration, Vec3(0, 1, 1) / kDt, 1e-2f);
    EXPECT_NEAR3(data->angularAcceleration, Vec3(0, 0.5f, 0) / kDt, 1e-2f);
    EXPECT_NEAR(data->truegForce, 1 + (1 / kDt) / 9.81f, 1e-3f);
    physics().Step(1);
    EXPECT_NEAR3(data->acceleration, Vec3(), 1e-2f);
    EXPECT_NEAR3(data->angularAcceleration, Vec3(), 1e-2f);
}

TEST_F(FlightDataTest, BelowOneMetreTheBodyIsDitched) {
    struct Case {
        float y;  // m
        float drag, angularDrag;
        float altitude;
    };
    const Case cases[] = {
        {0.5f, 1, 0.5f, 0.5f}, {0.99f, 1, 0.5f, 0.99f}, {-2, 1, 0.5f, 0},  // below sea level: altitude reads 0
        {1.5f, 0, 0, 1.5f},    {100, 0, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y);
        ObjectData* data = Aircraft({0, c.y, 0});
        RigidBody* body = data->rb.get();
        body->drag = 7;  // whatever it had, the step sets it
        body->angularDrag = 7;
        physics().Step(1);
        EXPECT_EQ(body->drag, c.drag);
        EXPECT_EQ(body->angularDrag, c.angularDrag);
        EXPECT_FLOAT_EQ(data->altitude, c.altitude);
        scene().Destroy(&data->gameObject());
        physics().Step(1);
    }
}

TEST_F(FlightDataTest, GroundEffectGrowsNearTheGroundAndStaysFinite) {
    struct Case {
        float y;  // m, over flat terrain at 0
        float groundEffect;
    };
    const Case cases[] = {
        {10, 34.0f / 33.0f},                   // one span
        {40, 265.0f / 264.0f},                 // four spans: k = 33 · 8
        {0, ObjectData::GroundEffect(1, 10)},  // held at a tenth of the span
        {-1, ObjectData::GroundEffect(1, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y);
        ObjectData* data = Aircraft({0, c.y, 0});
        physics().Step(1);
        EXPECT_NEAR(data->groundEffect, c.groundEffect, 1e-5f);
        scene().Destroy(&data->gameObject());
        physics().Step(1);
    }

    // Everywhere, including at and below the terrain: finite, at least 1, never growing
    // with height, and at most about 2.
    float previous = ObjectData::GroundEffect(-20, 10);
    for (float h = -20; h <= 100; h += 0.25f) {
        float ge = ObjectData::GroundEffect(h, 10);
        ASSERT_TRUE(std::isfinite(ge)) << h;
        EXPECT_GE(ge, 1) << h;
        EXPECT_LE(ge, previous) << h;
        previous = ge;
    }
    EXPECT_LT(ObjectData::GroundEffect(0, 10), 2);
    EXPECT_EQ(ObjectData::GroundEffect(5, 0), 1);  // no span, no effect
}

// Complex objects get mass, altitude and heading only; the air data stays at its defaults.
TEST_F(FlightDataTest, ComplexObjectsGetTheBasicMeasurementsOnly) {
    GameObject* root = Object("Ship");
    root->transform().SetPose({0, 30, 0}, Quat::Euler(0, 200, 0));
    auto* ship = Attach<OrvComplex>(root);
    Attach<Part>(Object("Hull", root))->emptyMass = 5000;
    Create(root);
    ObjectData* data = ship->data.get();
    RigidBody* body = data->rb.get();
    body->useGravity = false;
    data->mass = 4200;  // a part lost some of its mass
    physics().Step(1);
    EXPECT_EQ(data->type, ObjectData::Type::Complex);
    EXPECT_EQ(body->mass, 4200);
    EXPECT_FLOAT_EQ(data->altitude, 30);
    EXPECT_NEAR(data->headingDirection, 200, 1e-3f);
    EXPECT_EQ(data->ambientTemperature, 20);
    EXPECT_EQ(data->truegForce, 0);
    EXPECT_EQ(data->relativeAltitude, 5);
}

}  // namespace
}  // namespace propwash
