#include "powerplant/Wheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "game/GameManager.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "objects/Part.h"
#include "objects/PartMaterial.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelContact.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/ParticleEmitter.h"
#include "support/Approx.h"
#include "support/PhysicsFixture.h"

namespace propwash {
namespace {

using test::Near;
using test::PhysicsFixture;

constexpr float kRunway = 50;       // m, height of the ground's top, clear of the water
constexpr float kWheelBase = 2.5f;  // m from the nose wheel to the main wheels' axle
constexpr float kMainZ = -0.5f;     // m, main wheels behind the centre of mass
constexpr float kNoseZ = kMainZ + kWheelBase;
constexpr float kRestHeight = 1.1f;  // m from the ground to the centre at full extension
constexpr float kKmh = 1 / 3.6f;     // m/s per km/h

/// One wheel: its steering pivot on the aircraft, the wheel model under it, and the
/// contact beside them on the aircraft, its ray starting 0.3 m (one travel) above the
/// model's centre.
struct Leg {
    Transform* pivot = nullptr;
    Ref<Wheel> wheel;
    WheelContact* contact = nullptr;
    Ref<Collider> collider;
};

/// A tricycle trainer of about 1060 kg: a box fuselage with its centre of mass at the
/// root, a steerable nose wheel and two braked main wheels 1.5 m either side.
struct Trainer {
    GameObject* root = nullptr;
    OrvAircraft* aircraft = nullptr;
    Leg nose, left, right;

    ObjectData& data() const { return *aircraft->data; }
    RigidBody& body() const { return *data().rb; }
};

class WheelsTest : public ::testing::Test {
protected:
    WheelsTest() : physics_(PhysicsFixture::Ground::None, 1000, SceneServices{.render = &render_}) {
        Log::SetStderr(false);
        ResetRegistries();
        physics_.AddStaticBox({0, kRunway - 5, 0}, {2000, 10, 2000}, "Runway")
            ->gameObject()
            .SetLayer(PhysicsFixture::kTerrainLayer);
        metal.hp = 20;
        metal.hpPerSq = 5;
    }
    ~WheelsTest() override {
        ResetRegistries();
        Log::SetStderr(true);
    }
    static void ResetRegistries() { GameManager::ResetRegistries(); }

    Scene& scene() { return physics_.scene(); }

    template <class T>
    T* Attach(GameObject* o) {
        return static_cast<T*>(o->AddComponent(std::make_unique<T>(), false));
    }
    GameObject* Object(const std::string& name, GameObject* parent, Vec3 localPosition) {
        GameObject* o = scene().Create(name, parent);
        o->transform().SetLocalPosition(localPosition);
        return o;
    }
    Leg AddLeg(Trainer& t, const std::string& name, Vec3 place) {
        Leg leg;
        GameObject* pivot = Object(name + "Strut", t.root, place);
        leg.pivot = &pivot->transform();
        GameObject* model = Object(name + "Wheel", pivot, {0, -0.4f, 0});
        auto* wheel = Attach<Wheel>(model);
        wheel->material = &metal;
        wheel->emptyMass = 20;
        auto* tyre = Attach<SphereCollider>(model);
        tyre->radius = 0.3f;
        leg.collider = tyre;
        leg.contact = Attach<WheelContact>(Object(name + "Contact", t.root, place + Vec3{0, -0.1f, 0}));
        leg.contact->radius = 0.3f;
        wheel->wheel = leg.contact;
        leg.wheel = wheel;
        return leg;
    }
    /// Moves the leg's contact onto the wheel model itself, its ray now starting at the
    /// model's centre.
    void ContactOnModel(Leg& leg) {
        GameObject& model = leg.wheel->gameObject();
        scene().Destroy(&leg.contact->gameObject());
        leg.contact = Attach<WheelContact>(&model);
        leg.contact->radius = 0.3f;
        leg.wheel->wheel = leg.contact;
    }
    /// The trainer with its wheels' centres at full extension `clearance` m above the
    /// runway, level and facing +z; `author` edits it before it is created.
    Trainer Build(float x, float clearance, const std::function<void(Trainer&)>& author = {}) {
        Trainer t;
        t.root = Object("Trainer", nullptr, {x, kRunway + kRestHeight + clearance, 0});
        t.aircraft = Attach<OrvAircraft>(t.root);
        GameObject* fuselage = Object("Fuselage", t.root, {});
        auto* structure = Attach<Part>(fuselage);
        structure->material = &metal;
        structure->emptyMass = 1000;
        Attach<BoxCollider>(fuselage)->size = {1.2f, 1, 5};
        t.nose = AddLeg(t, "Nose", {0, -0.4f, kNoseZ});
        t.left = AddLeg(t, "Left", {-1.5f, -0.4f, kMainZ});
        t.right = AddLeg(t, "Right", {1.5f, -0.4f, kMainZ});
        t.nose.wheel->steering = true;
        t.left.wheel->brake = t.right.wheel->brake = true;
        if (author) author(t);
        scene().RunCreation(*t.root);
        return t;
    }
    /// Frames of one physics step each.
    void Run(float seconds) { physics_.Step(int(std::lround(seconds / Time::fixedDeltaTime))); }

    NullRenderBackend render_;
    PhysicsFixture physics_;
    LogCapture log;
    PartMaterial metal;
};

/// The brake share the contact was given.
float Share(const Leg& leg) { return leg.contact->brakeTorque / leg.wheel->brakeTorque; }

TEST_F(WheelsTest, ParkedWithEnginesOffHoldsFullBrakeAndTheModelRisesOntoTheSuspension) {
    Trainer t = Build(0, 0.02f);
    Run(3);
    for (const Leg* leg : {&t.nose, &t.left, &t.right}) {
        ASSERT_TRUE(leg->contact->isGrounded());
        EXPECT_EQ(leg->contact->motorTorque, Wheel::motorTorque);
    }
    EXPECT_EQ(t.left.contact->brakeTorque, 600) << "no brake asked, engines off, standing: parked";
    EXPECT_EQ(t.right.contact->brakeTorque, 600);
    EXPECT_EQ(t.nose.contact->brakeTorque, 0) << "the nose wheel has no brake";
    EXPECT_LT(t.body().velocity().Length(), 0.01f);

    // The model's centre starts at full extension and climbs towards the compressed
    // suspension at 2 cm/s.
    const float risen = t.left.wheel->transform().localPosition().y - (-0.4f);
    EXPECT_NEAR(risen, 0.02f * 3, 0.002f);

    struct Case {
        const char* name;
        bool enginesOn;
        float speed;  // m/s along +z
        float brake;
        float share;
    };
    const Case cases[] = {
        {"engines on: the pilot's brake", true, 0, 0.3f, 0.3f},
        {"engines on, no brake", true, 0, 0, 0},
        {"engines off but rolling: the pilot's brake", false, 5, 0.3f, 0.3f},
        {"engines off, standing: parked whatever the pilot asks", false, 0, 0.3f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.aircraft->enginesOn = c.enginesOn;
        t.aircraft->brake = c.brake;
        t.body().WakeUp();
        t.body().SetVelocity({0, 0, c.speed});
        Run(Time::fixedDeltaTime);
        EXPECT_NEAR(Share(t.left), c.share, 1e-6f);
        EXPECT_NEAR(Share(t.right), c.share, 1e-6f);
    }
}

TEST_F(WheelsTest, RudderBrakesOneSideWhileGroundYawing) {
    Trainer t = Build(0, 0.02f);
    t.aircraft->enginesOn = true;  // no parking brake
    Run(1);
    struct Case {
        const char* name;
        bool splitBraking, groundYawing;
        float yaw, brake;
        float left, right;  // brake shares
    };
    const Case cases[] = {
        {"positive rudder brakes the left wheel", true, true, 1, 0, 1, 0},
        {"negative rudder brakes the right wheel", true, true, -1, 0.2f, 0.2f, 1},
        {"the pilot's brake wins when it is stronger", true, true, 0.5f, 0.8f, 0.8f, 0.8f},
        {"half rudder, half brake on the left", true, true, 0.5f, 0, 0.5f, 0},
        {"no split braking off the yaw button", true, false, 1, 0.2f, 0.2f, 0.2f},
        {"no split braking on wheels without it", false, true, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.left.wheel->splitBraking = t.right.wheel->splitBraking = c.splitBraking;
        t.aircraft->groundYawing = c.groundYawing;
        t.aircraft->yawInput = c.yaw;
        t.aircraft->brake = c.brake;
        Run(Time::fixedDeltaTime);
        EXPECT_NEAR(Share(t.left), c.left, 1e-6f);
        EXPECT_NEAR(Share(t.right), c.right, 1e-6f);
    }
}

TEST_F(WheelsTest, BrakingOnTheRollPressesTheNoseDownButNotAtAStandstill) {
    // Two trainers side by side, one with its brakes taken out, on tyres without forward grip,
    // so that the brakes' own torque about the right axis is all that differs between them:
    // rolling, it moves load onto the nose wheel, T / wheel base, and tips the nose; standing,
    // a brake that holds a stopped wheel makes no moment, and the braked one stands level.
    const struct {
        const char* what;
        float speed;  // m/s along +z
        float share;  // of the full torque's load on the nose
    } cases[] = {{"rolling", 5, 1}, {"standing", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto slick = [](Trainer& t) {
            for (Leg* leg : {&t.nose, &t.left, &t.right}) leg->contact->forwardFriction.stiffness = 0;
        };
        Trainer braked = Build(-10, 0.02f, slick);
        Trainer free = Build(10, 0.02f, [&](Trainer& t) {
            slick(t);
            t.left.wheel->brake = t.right.wheel->brake = false;
        });
        braked.aircraft->brake = 1;
        Run(1);
        for (Trainer* t : {&braked, &free}) t->body().SetVelocity({0, 0, c.speed});
        Run(1);
        WheelHit a, b;
        ASSERT_TRUE(braked.nose.contact->GetGroundHit(a));
        ASSERT_TRUE(free.nose.contact->GetGroundHit(b));
        EXPECT_GT(braked.body().velocity().z, 0.9f * c.speed - 0.01f) << "the tyres do not grip";
        const float torque = 2 * 600;  // N·m, both main wheels at full brake
        EXPECT_NEAR(a.force - b.force, c.share * torque / kWheelBase, 0.1f * torque / kWheelBase);
        const float tipped = braked.data().pitchAngle - free.data().pitchAngle;  // positive: nose down
        if (c.share > 0)
            EXPECT_GT(tipped, 0.05f);
        else
            EXPECT_NEAR(tipped, 0, 0.02f);
    }
}

TEST_F(WheelsTest, SteeringFadesWithSpeedAndTurnsThePivot) {
    // High in the air with gravity off, so the speed holds; a main wheel also steers, to
    // show a wheel behind the centre turning the other way.
    Trainer t = Build(0, 50, [](Trainer& a) { a.left.wheel->steering = true; });
    t.body().useGravity = false;
    t.aircraft->yawInput = 1;
    struct Case {
        float speedKmh;
        float nose;  // degrees the nose wheel settles at
    };
    const Case cases[] = {{0, -30}, {30, -15}, {45, -7.5f}, {60, 0}, {120, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speedKmh);
        t.body().SetVelocity({0, 0, c.speedKmh * kKmh});
        Run(6);
        EXPECT_NEAR(t.nose.contact->steerAngle, c.nose, 0.01f);
        EXPECT_NEAR(t.left.contact->steerAngle, -c.nose, 0.01f);
        EXPECT_TRUE(Near(t.nose.pivot->localRotation(), Quat::AngleAxis(c.nose, Vec3::Up()), 0.01f));
        EXPECT_EQ(t.nose.contact->motorTorque, 0) << "no drive off the ground";
    }

    // A paused frame leaves the steering where it is.
    const float before = t.nose.contact->steerAngle;
    t.aircraft->yawInput = -1;
    scene().time().SetTimeScale(0);
    for (int i = 0; i < 10; ++i) scene().Frame(0.02f);
    EXPECT_EQ(t.nose.contact->steerAngle, before);
}

TEST_F(WheelsTest, ModelSpinsWithTheWheel) {
    Trainer t = Build(0, 0.02f);
    t.aircraft->enginesOn = true;
    Run(1);
    t.body().SetVelocity({0, 0, 5});
    Run(0.5f);
    const Quat before = t.left.wheel->transform().localRotation();
    Run(Time::fixedDeltaTime);
    const float rpm = t.left.contact->rpm();
    ASSERT_GT(rpm, 100) << "rolling at about 5 m/s on 0.3 m wheels";
    const float degrees = rpm * 360 / 60 * Time::fixedDeltaTime;
    EXPECT_TRUE(Near(t.left.wheel->transform().localRotation(), before * Quat::AngleAxis(degrees, Vec3::Up()), 0.05f));
}

// Off the ground the model eases back to its rest place at the suspension's speed and
// then rests there exactly; once it also stops turning it sets no pose a frame, while a
// wheel still spinning free keeps turning.
TEST_F(WheelsTest, OffTheGroundTheModelEasesBackToRestAndThenHoldsStill) {
    Trainer t = Build(0, 0.02f);
    t.aircraft->enginesOn = true;
    Run(3);
    t.body().SetVelocity({0, 0, 5});
    Run(0.5f);
    Transform& model = t.left.wheel->transform();
    const Vec3 rest{0, -0.4f, 0};
    const float risen = model.localPosition().y - rest.y;
    ASSERT_GT(risen, 0.04f) << "rolling on the compressed suspension";

    t.body().useGravity = false;
    t.root->transform().SetPosition(t.root->transform().position() + Vec3{0, 30, 0});
    t.aircraft->brake = 1;  // stops the main wheels; the nose wheel has no brake
    Run(1);
    ASSERT_FALSE(t.left.contact->isGrounded());
    EXPECT_NEAR(model.localPosition().y - rest.y, risen - Wheel::suspensionSpeed * 1, 0.002f);
    Run(risen / Wheel::suspensionSpeed);
    EXPECT_EQ(model.localPosition(), rest);
    ASSERT_EQ(t.left.contact->rpm(), 0) << "braked to a stop";
    ASSERT_GT(t.nose.contact->rpm(), 100) << "spinning free";

    const uint32_t still = model.poseVersion();
    Transform& nose = t.nose.wheel->transform();
    const Quat before = nose.localRotation();
    Run(0.1f);
    EXPECT_EQ(model.poseVersion(), still) << "at rest and not turning: no pose set";
    EXPECT_NE(nose.localRotation(), before) << "the free wheel keeps turning";
    EXPECT_EQ(nose.localPosition(), rest);
}

TEST_F(WheelsTest, HardTouchdownRipsTheWheels) {
    struct Case {
        float sinkRate;  // m/s
        bool ripped;
    };
    for (const Case& c : {Case{1, false}, Case{12, true}}) {
        SCOPED_TRACE(c.sinkRate);
        Trainer t = Build(c.ripped ? 20 : -20, 0.05f);
        t.body().SetVelocity({0, -c.sinkRate, 0});
        const float mass = t.data().mass;
        Run(1);
        for (const Leg* leg : {&t.nose, &t.left, &t.right}) {
            EXPECT_EQ(leg->wheel.get() == nullptr, c.ripped) << "a ripped wheel's component goes";
            ASSERT_TRUE(leg->collider);
            EXPECT_EQ(leg->collider->isTrigger, !c.ripped) << "a torn-off wheel collides solidly";
        }
        if (c.ripped) {
            EXPECT_NE(scene().Find("LeftWheel Ripped Off"), nullptr);
            EXPECT_NEAR(t.data().mass, mass - 3 * 20, 1e-3f);
            for (auto& name : {"NoseContact", "LeftContact", "RightContact"})
                EXPECT_EQ(t.root->Find(name), nullptr) << name;
        } else {
            EXPECT_TRUE(t.left.contact->isGrounded());
        }
    }
}

TEST_F(WheelsTest, ContactOnTheModelLeavesTheModelWhereThePhysicsNeedsIt) {
    // The model's travel and spin would carry the contact's own ray with them.
    Trainer t = Build(0, 0.02f, [&](Trainer& a) { ContactOnModel(a.left); });
    t.aircraft->enginesOn = true;
    Run(1);
    t.body().SetVelocity({0, 0, 5});
    Run(1);
    Transform& model = t.left.wheel->transform();
    ASSERT_TRUE(t.left.contact->isGrounded());
    EXPECT_GT(t.left.contact->rpm(), 100);
    EXPECT_TRUE(Near(model.localPosition(), {0, -0.4f, 0}, 1e-6f));
    EXPECT_TRUE(Near(model.localRotation(), Quat::Identity(), 1e-3f));

    // Torn off, the contact goes but the wheel's object falls with the piece.
    t.left.wheel->Rip();
    Run(Time::fixedDeltaTime);
    GameObject* piece = scene().Find("LeftWheel Ripped Off");
    ASSERT_NE(piece, nullptr);
    GameObject* wheel = piece->Find("LeftWheel");
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->Get<WheelContact>(), nullptr);
    EXPECT_NE(wheel->Get<Collider>(), nullptr);
}

TEST_F(WheelsTest, BrakeDustRisesWhileBrakingOnTheGround) {
    Scene templates({}, "templates", Scene::Kind::Dormant);
    GameObject* dust = templates.Create("Dust");
    dust->Add<ParticleEmitter>()->SetPlayOnAwake(false);
    Trainer t = Build(0, 0.02f, [&](Trainer& a) {
        for (Leg* leg : {&a.nose, &a.left, &a.right}) leg->wheel->brakeEffect.Set("effects/dust", dust);
    });
    auto emitter = [](const Leg& leg) { return leg.wheel->gameObject().GetInChildren<ParticleEmitter>(); };
    ASSERT_NE(emitter(t.left), nullptr) << "cloned under a braked wheel";
    EXPECT_EQ(emitter(t.nose), nullptr) << "not under a wheel without brakes";
    EXPECT_FALSE(emitter(t.left)->isPlaying());

    Run(1);
    EXPECT_TRUE(emitter(t.left)->isPlaying()) << "parked: full brake on the ground";
    t.aircraft->enginesOn = true;
    t.aircraft->brake = 0.05f;
    Run(Time::fixedDeltaTime);
    EXPECT_FALSE(emitter(t.left)->isPlaying()) << "a light touch raises none";
    t.aircraft->brake = 1;
    Run(Time::fixedDeltaTime);
    EXPECT_TRUE(emitter(t.right)->isPlaying());
    t.body().SetVelocity({0, 5, 0});
    Run(0.5f);
    EXPECT_FALSE(t.right.contact->isGrounded());
    EXPECT_FALSE(emitter(t.right)->isPlaying()) << "none off the ground";
}

TEST_F(WheelsTest, RippingTwiceIsHarmless) {
    Trainer t = Build(0, 0.02f);
    Run(1);
    const float mass = t.data().mass;
    Wheel* left = t.left.wheel.get();
    left->Rip();
    left->Rip();
    EXPECT_FALSE(t.left.contact->enabled()) << "the contact stops at once";
    Run(Time::fixedDeltaTime);
    int pieces = 0;
    for (GameObject* o : scene().roots()) pieces += o->name() == "LeftWheel Ripped Off";
    EXPECT_EQ(pieces, 1);
    EXPECT_NEAR(t.data().mass, mass - 20, 1e-3f);
    EXPECT_FALSE(t.left.wheel);
    EXPECT_EQ(t.root->Find("LeftContact"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
}

}  // namespace
}  // namespace propwash
