#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"
#include "support/Approx.h"
#include "support/PhysicsFixture.h"

namespace propwash {
namespace {

using test::PhysicsFixture;
constexpr float kDt = Time::fixedDeltaTime;

/// I⁻¹·v for a diagonal body-axis tensor I, in world axes.
Vec3 InverseInertiaWorld(Quat q, Vec3 diag, Vec3 v) {
    Vec3 local = q.Inverse() * v;
    return q * Vec3{local.x / diag.x, local.y / diag.y, local.z / diag.z};
}

TEST(RigidBody, FallsUnderGravityAndComesToRestOnTheGround) {
    PhysicsFixture f;
    RigidBody* box = f.AddBox({0, 5, 0});
    f.Step(1);
    // One semi-implicit Euler step: v = g·dt, y = y0 + v·dt.
    EXPECT_NEAR(box->velocity().y, -9.81f * kDt, 1e-5f);
    EXPECT_NEAR(box->transform().position().y, 5 - 9.81f * kDt * kDt, 1e-5f);
    f.Step(150);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
    EXPECT_LT(box->velocity().Length(), 0.05f);

    // Gravity is the world's to set; a body may opt out of it.
    f.physics().SetGravity({0, -1.62f, 0});
    EXPECT_NEAR3(f.physics().gravity(), Vec3(0, -1.62f, 0), 0);
    RigidBody* moon = f.AddSphere({5, 10, 0});
    RigidBody* floating = f.AddSphere({-5, 10, 0});
    floating->useGravity = false;
    f.Step(1);
    EXPECT_NEAR(moon->velocity().y, -1.62f * kDt, 1e-6f);
    EXPECT_EQ(floating->velocity().y, 0);
}

// A force through the object's origin, with the centre of mass elsewhere, turns the body
// as r × F / I about the centre of mass.
TEST(RigidBody, ForceAtTheOriginTurnsAboutAnOffsetCentreOfMass) {
    struct Case {
        const char* name;
        Vec3 com;       // m, object frame
        Vec3 inertia;   // kg·m², body axes
        Quat rotation;  // of the object
        Vec3 force;     // N, world
    };
    const Case cases[] = {
        {"com ahead, push up", {0, 0, 1.5f}, {2, 3, 4}, Quat::Identity(), {0, 100, 0}},
        {"com right and low, push forward", {0.8f, -0.4f, 0}, {5, 1, 2}, Quat::Identity(), {0, 0, 60}},
        {"rotated body", {0.5f, 0.2f, -1}, {3, 2, 6}, Quat::Euler(20, 45, -10), {30, -20, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsFixture f(PhysicsFixture::Ground::None);
        RigidBody* body = f.AddBox({1, 2, 3}, {1, 1, 1}, 10);
        body->transform().SetRotation(c.rotation);
        body->useGravity = false;
        body->angularDrag = 0;
        body->SetCenterOfMass(c.com);
        body->SetInertiaTensor(c.inertia);
        f.Step(1);  // settles the body at rest
        Vec3 origin = body->transform().position();
        Vec3 com = body->worldCenterOfMass();
        EXPECT_NEAR3(com, origin + c.rotation * c.com, 1e-4f);

        body->AddForceAtPosition(c.force, origin);
        f.Step(1);
        Vec3 expectedOmega = InverseInertiaWorld(c.rotation, c.inertia, Cross(origin - com, c.force)) * kDt;
        EXPECT_NEAR3(body->angularVelocity(), expectedOmega, 1e-4f);
        EXPECT_NEAR3(body->velocity(), c.force / 10.0f * kDt, 1e-5f);
    }
}

TEST(RigidBody, AutomaticCentreOfMassAndInertiaComeFromTheColliders) {
    PhysicsFixture f(PhysicsFixture::Ground::None);
    GameObject* root = f.scene().Create("Plane");
    auto* body = root->Add<RigidBody>();
    body->mass = 8;
    // Two equal 2 m cubes at x = -1 and x = 3: the centre of mass lies halfway.
    for (float x : {-1.0f, 3.0f}) {
        GameObject* part = f.scene().Create("Part", root);
        part->transform().SetLocalPosition({x, 0, 0});
        part->Add<BoxCollider>()->size = {2, 2, 2};
    }
    f.Step(1);
    EXPECT_NEAR3(body->centerOfMass, Vec3(1, 0, 0), 1e-5f);
    // Each cube: m/6·a² about its own centre, plus the parallel axis m·d² off the x axis.
    float own = 4.0f * 4.0f / 6.0f;
    EXPECT_NEAR(body->inertiaTensor.x, 2 * own, 1e-4f);
    EXPECT_NEAR(body->inertiaTensor.y, 2 * (own + 4 * 4), 1e-3f);
    EXPECT_NEAR(body->inertiaTensor.z, 2 * (own + 4 * 4), 1e-3f);

    // The mass changes every step in flight: the automatic tensor follows it.
    body->mass = 4;
    f.Step(1);
    EXPECT_NEAR(body->inertiaTensor.x, own, 1e-4f);
}

TEST(RigidBody, ForceModesChangeTheVelocityAsTheirUnitsSay) {
    struct Case {
        ForceMode mode;
        Vec3 input;
        Vec3 expected;  // m/s after one step, mass 2 kg, from rest
    };
    const Case cases[] = {
        {ForceMode::Force, {10, 0, 0}, {10 / 2.0f * kDt, 0, 0}},
        {ForceMode::Acceleration, {0, 3, 0}, {0, 3 * kDt, 0}},
        {ForceMode::Impulse, {0, 0, 4}, {0, 0, 2}},
        {ForceMode::VelocityChange, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        PhysicsFixture f(PhysicsFixture::Ground::None);
        RigidBody* body = f.AddSphere({0, 10, 0}, 0.5f, 2);
        body->useGravity = false;
        f.Step(1);
        body->AddForce(c.input, c.mode);
        f.Step(1);
        EXPECT_NEAR3(body->velocity(), c.expected, 1e-5f);
        f.Step(1);  // forces last one step; impulses are not repeated
        EXPECT_NEAR3(body->velocity(), c.expected, 1e-5f);
    }
}

TEST(RigidBody, TorqueModesAndRelativeAxes) {
    PhysicsFixture f(PhysicsFixture::Ground::None);
    RigidBody* body = f.AddBox({0, 10, 0}, {1, 1, 1}, 6);
    body->useGravity = false;
    body->angularDrag = 0;
    body->transform().SetRotation(Quat::Euler(0, 90, 0));  // object +x is world -z
    body->SetInertiaTensor({2, 4, 8});
    f.Step(1);
    body->AddRelativeTorque({1, 0, 0}, ForceMode::VelocityChange);
    f.Step(1);
    EXPECT_NEAR3(body->angularVelocity(), Vec3(0, 0, -1), 1e-4f);

    body->SetAngularVelocity({});
    body->transform().SetRotation(Quat::Euler(0, 90, 0));
    body->AddTorque({0, 8, 0});  // N·m about world y, the body's y axis
    f.Step(1);
    EXPECT_NEAR3(body->angularVelocity(), Vec3(0, 8 / 4.0f * kDt, 0), 1e-4f);
}

TEST(RigidBody, DragScalesVelocityByOneOverOnePlusDragTimesDt) {
    PhysicsFixture f(PhysicsFixture::Ground::None);
    RigidBody* body = f.AddSphere({0, 10, 0});
    body->useGravity = false;
    body->drag = 2;
    body->angularDrag = 3;
    body->SetVelocity({10, 0, 0});
    body->SetAngularVelocity({0, 5, 0});
    f.Step(1);
    EXPECT_NEAR(body->velocity().x, 10 / (1 + 2 * kDt), 1e-4f);
    EXPECT_NEAR(body->angularVelocity().y, 5 / (1 + 3 * kDt), 1e-4f);
}

TEST(RigidBody, PointVelocityAddsTheSpinAboutTheCentreOfMass) {
    PhysicsFixture f(PhysicsFixture::Ground::None);
    RigidBody* body = f.AddBox({0, 0, 0});
    body->useGravity = false;
    body->angularDrag = 0;
    body->SetVelocity({1, 0, 0});
    body->SetAngularVelocity({0, 2, 0});
    f.Step(1);
    Vec3 com = body->worldCenterOfMass();
    EXPECT_NEAR3(body->GetPointVelocity(com), Vec3(1, 0, 0), 1e-5f);
    // 1 m ahead (+z) of the centre, spinning +y (z towards x): moves +x at 2 m/s more.
    EXPECT_NEAR3(body->GetPointVelocity(com + Vec3{0, 0, 1}), Vec3(3, 0, 0), 1e-5f);
}

TEST(RigidBody, GameCodeMovingTheTransformTeleportsTheBody) {
    PhysicsFixture f;
    RigidBody* box = f.AddBox({0, 0.5f, 0});
    f.Step(10);
    box->transform().SetPosition({20, 30, 40});
    box->transform().SetRotation(Quat::Euler(0, 30, 0));
    f.Step(1);
    Vec3 p = box->transform().position();
    EXPECT_NEAR(p.x, 20, 1e-4f);
    EXPECT_NEAR(p.z, 40, 1e-4f);
    EXPECT_LT(p.y, 30.0f);  // and falls from there
    EXPECT_TRUE(test::Near(box->transform().rotation(), Quat::Euler(0, 30, 0), 0.01f));
}

TEST(RigidBody, KinematicBodyFollowsItsTransformAndReportsItsVelocity) {
    PhysicsFixture f;
    RigidBody* body = f.AddBox({0, 5, 0});
    body->isKinematic = true;
    f.Step(2);
    EXPECT_NEAR(body->transform().position().y, 5, 1e-6f);  // no gravity for kinematic bodies
    body->transform().SetPosition({0.1f, 5, 0});
    f.Step(1);
    EXPECT_NEAR(body->velocity().x, 0.1f / kDt, 1e-3f);
    EXPECT_NEAR(body->transform().position().x, 0.1f, 1e-6f);

    // Moving on, it pushes a dynamic box out of its way.
    RigidBody* crate = f.AddBox({2, 5, 0}, {1, 1, 1}, 1, "Crate");
    crate->useGravity = false;
    for (int i = 0; i < 20; ++i) {
        body->transform().SetPosition(body->transform().position() + Vec3{0.1f, 0, 0});
        f.Step(1);
    }
    EXPECT_GT(crate->transform().position().x, 2.5f);
    EXPECT_GT(crate->velocity().x, 1.0f);

    // Back to dynamic: it falls again.
    body->isKinematic = false;
    f.Step(5);
    EXPECT_LT(body->transform().position().y, 5.0f);
}

TEST(RigidBody, ContinuousCollisionStopsAFastBodyAtAThinWall) {
    for (bool ccd : {false, true}) {
        SCOPED_TRACE(ccd);
        PhysicsFixture f(PhysicsFixture::Ground::None);
        f.AddStaticBox({0, 0, 10}, {10, 10, 0.1f});
        RigidBody* shot = f.AddSphere({0, 0, 0}, 0.1f, 0.01f);
        shot->useGravity = false;
        shot->continuousCollision = ccd;
        shot->SetVelocity({0, 0, 300});  // 6 m a step
        f.Step(5);
        if (ccd)
            EXPECT_LT(shot->transform().position().z, 10.0f);
        else
            EXPECT_GT(shot->transform().position().z, 10.0f);
    }
}

TEST(RigidBody, NonFiniteInputsAreRefusedAndLoggedOncePerBody) {
    Log::SetStderr(false);
    LogCapture log;
    PhysicsFixture f;
    RigidBody* box = f.AddBox({0, 3, 0}, {1, 1, 1}, 5, "Crate");
    f.Step(2);
    const float nan = std::nanf(""), inf = INFINITY;
    box->AddForce({nan, 0, 0});
    box->AddForceAtPosition({0, 10, 0}, {inf, 0, 0});
    box->AddTorque({0, 0, inf});
    box->SetVelocity({0, nan, 0});
    box->SetAngularVelocity({inf, 0, 0});
    f.Step(1);
    box->transform().SetPosition({nan, 1, 2});
    f.Step(1);
    box->mass = nan;
    f.Step(1);
    Log::SetStderr(true);

    EXPECT_EQ(log.Count(LogLevel::Error, "Crate: RigidBody refused a non-finite"), 1) << log.Dump();
    EXPECT_TRUE(box->transform().position().IsFinite());
    EXPECT_TRUE(box->transform().rotation().IsFinite());
    EXPECT_TRUE(box->velocity().IsFinite());
    EXPECT_TRUE(box->angularVelocity().IsFinite());
    EXPECT_NEAR(box->transform().position().x, 0, 1e-3f);

    // The world itself is unharmed: another body still falls normally.
    RigidBody* other = f.AddSphere({5, 10, 0});
    f.Step(1);
    EXPECT_NEAR(other->velocity().y, -9.81f * kDt, 1e-5f);
    f.Step(100);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
}

TEST(RigidBody, RestingBodyFallsAsleepAndAForceWakesIt) {
    PhysicsFixture f;
    RigidBody* box = f.AddBox({0, 0.5f, 0});
    f.Step(200);  // four seconds: settles, then two seconds below the threshold
    ASSERT_TRUE(box->IsSleeping());
    Vec3 parked = box->transform().position();
    f.Step(10);
    EXPECT_EQ(box->transform().position(), parked);

    box->AddForce({0, 0, 2000});
    f.Step(1);
    EXPECT_FALSE(box->IsSleeping());
    EXPECT_GT(box->velocity().z, 0.0f);

    // An infinite threshold puts a body to sleep even in flight (distant objects).
    RigidBody* far = f.AddSphere({100, 500, 0});
    far->sleepThreshold = INFINITY;
    f.Step(110);
    EXPECT_TRUE(far->IsSleeping());
}

}  // namespace
}  // namespace propwash
