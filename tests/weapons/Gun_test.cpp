// The gun preset read from files, then the gun on a small carrier built in code: the
// frame-quantised rate, the clip and reload cycle, the guns that must never fire, the
// belt order, the mass a shot takes away, recoil, the launch velocity, the bullet pool,
// the muzzle flash and the fixed guns' convergence.

#include "weapons/Gun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "crew/GunnerSeat.h"
#include "game/GameManager.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "objects/PartMaterial.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/render/ParticleEmitter.h"
#include "support/Approx.h"
#include "support/PhysicsFixture.h"
#include "support/TempDir.h"
#include "weapons/AmmunitionPreset.h"
#include "weapons/Bullet.h"
#include "weapons/BulletHits.h"
#include "weapons/GunPreset.h"

namespace propwash {
namespace {

constexpr float kFrame = 1.0f / 60;

class GunTest : public ::testing::Test {
protected:
    GunTest() {
        GameManager::war = false;
        GameManager::ResetRegistries();
        Log::SetStderr(false);
        // Impact effects that are plain named objects: a round needs all of them to fly.
        for (TemplateRef* ref :
             {&hits.mudHit, &hits.sandHit, &hits.stoneHit, &hits.woodHit, &hits.metalHit, &hits.waterHit,
              &hits.explosiveHit, &hits.adjustingHit, &hits.debris, &hits.bulletHole})
            ref->Set("Effect", templates.Create("Effect"));
        hits.OnLoaded();
        ammo.bulletHits = &hits;
        SetBelt({"Ball"});
        preset.ammunition = &ammo;
        preset.material = &steel;
    }
    ~GunTest() override {
        physics.scene().Clear();
        GameManager::ResetRegistries();
        Log::SetStderr(true);
    }

    Scene& scene() { return physics.scene(); }
    GameObject* Object(std::string name, GameObject* parent = nullptr, Vec3 localPosition = {}) {
        GameObject* o = scene().Create(std::move(name), parent);
        o->transform().SetLocalPosition(localPosition);
        return o;
    }
    /// Attaches a component without running its creation: the authored fields go in first.
    template <class T>
    T* Attach(GameObject* o) {
        return static_cast<T*>(o->AddComponent(std::make_unique<T>(), false));
    }
    void Create(GameObject* root) { scene().RunCreation(*root); }

    /// The ammunition's belt, one bullet type per name, ready as loading leaves it.
    void SetBelt(const std::vector<std::string>& names) {
        ammo.bullets.clear();
        for (const std::string& n : names) {
            AmmunitionPreset::BulletPreset b;
            b.name = n;
            ammo.bullets.push_back(b);
        }
        ammo.OnLoaded();
    }

    /// A 1000 kg aircraft at `position` without gravity, a fuselage box behind the gun and
    /// one gun of type G at the nose; the presets are checked as loading would.
    template <class G = PrimaryGun>
    G* Carrier(Vec3 position = {0, 1000, 0}, Vec3 gunAt = {0, 0, 3}, Quat rotation = {}) {
        preset.OnLoaded();
        GameObject* root = Object("Fighter");
        root->transform().SetPose(position, rotation);
        aircraft = Attach<OrvAircraft>(root);
        Attach<BoxCollider>(root)->size = {2, 2, 2};
        auto* bubble = Attach<SphereCollider>(Object("Bubble", root));
        bubble->radius = 30;
        bubble->isTrigger = true;
        aircraft->bubble = bubble;
        fuselage = Attach<Part>(Object("Fuselage", root));
        fuselage->emptyMass = 1000;
        fuselage->material = &steel;
        G* gun = Attach<G>(Object("Gun", root, gunAt));
        gun->gunPreset = &preset;
        gun->clipAmmo = clipAmmo;
        gun->additionalClips = additionalClips;
        gun->reloadTime = 1;
        Create(root);
        data = aircraft->data.get();
        data->rb->useGravity = false;
        scene().Frame(kFrame);  // the gun's first frame: its start
        return gun;
    }

    /// The bullets of `gun` now in flight.
    std::set<const Bullet*> Flying(const Gun& gun) {
        std::set<const Bullet*> out;
        for (GameObject* o : scene().objects())
            if (const Bullet* b = o->Get<Bullet>(); b && o->activeInHierarchy() && b->gun.get() == &gun) out.insert(b);
        return out;
    }
    /// Fires one round and returns the bullet it launched.
    const Bullet* FireOne(Gun& gun) {
        const std::set<const Bullet*> before = Flying(gun);
        gun.Fire();
        for (const Bullet* b : Flying(gun))
            if (!before.count(b)) return b;
        return nullptr;
    }
    /// Frames with the trigger held; the frame numbers (from 0) on which a round left.
    std::vector<int> HoldTrigger(Gun& gun, int frames) {
        std::vector<int> shots;
        for (int i = 0; i < frames; ++i) {
            gun.Trigger(true);
            const int before = gun.roundsFired;
            scene().Frame(kFrame);
            if (gun.roundsFired != before) shots.push_back(i);
        }
        return shots;
    }

    NullRenderBackend render;
    test::PhysicsFixture physics{test::PhysicsFixture::Ground::None, 1000, SceneServices{.render = &render}};
    PartMaterial steel;
    Scene templates{{}, "templates", Scene::Kind::Dormant};
    BulletHits hits;
    AmmunitionPreset ammo;
    GunPreset preset;
    int clipAmmo = 100000;
    int additionalClips = 0;
    OrvAircraft* aircraft = nullptr;
    Part* fuselage = nullptr;
    ObjectData* data = nullptr;
};

TEST(GunPreset, LoadsEveryFieldAndRefusesWhatCannotFire) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    fs::create_directories(dir.File("presets"));
    fs::create_directories(dir.File("effects"));
    dir.Write("effects/splash.json", R"({"name": "Splash"})");
    std::string hits = "{";
    for (const char* n : {"mudHit", "sandHit", "stoneHit", "woodHit", "metalHit", "waterHit", "explosiveHit",
                          "adjustingHit", "debris", "bulletHole"})
        hits += std::string(hits.size() > 1 ? ", " : "") + "\"" + n + "\": \"effects/splash\"";
    dir.Write("effects/hits.json", hits + "}");
    dir.Write("presets/ammo.json",
              R"({"caliber": 12.7, "mass": 46, "bulletHits": "effects/hits", "bullets": [{"name": "API"}]})");
    dir.Write("presets/steel.json", R"({"hp": 40})");
    dir.Write("presets/m2.json", R"({"Name": "M2", "mass": 29, "material": "presets/steel",
        "ammunition": "presets/ammo", "WeaponType": "Single", "FireRate": 800, "dispersion": 0.5})");
    dir.Write("presets/numbered.json", R"({"ammunition": "presets/ammo", "WeaponType": 1})");
    dir.Write("presets/bad.json", R"({"WeaponType": "Burst", "FireRate": -600, "dispersion": -1, "mass": -2})");
    LogCapture log;
    Log::SetStderr(false);
    Assets assets(dir.path());

    const auto* m2 = assets.Get<GunPreset>("presets/m2");
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
    EXPECT_TRUE(m2->Usable());
    EXPECT_EQ(m2->Name, "M2");
    EXPECT_FLOAT_EQ(m2->mass, 29);
    EXPECT_EQ(m2->material, assets.Get<PartMaterial>("presets/steel"));
    EXPECT_EQ(m2->ammunition, assets.Get<AmmunitionPreset>("presets/ammo"));
    EXPECT_EQ(m2->WeaponType, GunPreset::FiringMode::Single);
    EXPECT_FLOAT_EQ(m2->FireRate, 800);
    EXPECT_FLOAT_EQ(m2->dispersion, 0.5f);
    EXPECT_EQ(assets.Get<GunPreset>("presets/numbered")->WeaponType, GunPreset::FiringMode::Single);

    const auto* bad = assets.Get<GunPreset>("presets/bad");
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->Usable());
    for (const char* field : {"/WeaponType", "FireRate -600", "dispersion -1", "mass -2", "ammunition is missing"})
        EXPECT_GE(log.Count(LogLevel::Error, field), 1) << field << "\n" << log.Dump();
    for (const LogEntry& e : log.entries()) EXPECT_NE(e.message.find("bad"), std::string::npos) << e.message;
    Log::SetStderr(true);
}

TEST_F(GunTest, ShotsLeaveOnFrameBoundariesSlightlyBelowTheNominalRate) {
    ASSERT_TRUE(ammo.Usable());
    Gun* gun = Carrier();
    const std::vector<int> shots = HoldTrigger(*gun, 1200);
    ASSERT_GT(shots.size(), 100u);
    std::set<int> intervals;
    for (std::size_t i = 1; i < shots.size(); ++i) intervals.insert(shots[i] - shots[i - 1]);
    // 60/600 s ± 10 % is 5.4..6.6 frames of countdown: the shot leaves on the 6th or 7th.
    EXPECT_EQ(intervals, (std::set<int>{6, 7}));
    const float rpm = float(shots.size() - 1) / float(shots.back() - shots.front()) * 3600;
    EXPECT_LT(rpm, 600);
    EXPECT_GT(rpm, 3600.0f / 7);
}

// Paused, a frame passes no time: a held trigger fires nothing until the game runs again.
TEST_F(GunTest, APausedGameFiresNothing) {
    Gun* gun = Carrier();
    HoldTrigger(*gun, 30);
    const int fired = gun->roundsFired;
    ASSERT_GT(fired, 0);
    scene().time().SetTimeScale(0);
    HoldTrigger(*gun, 60);
    EXPECT_EQ(gun->roundsFired, fired);
    scene().time().SetTimeScale(1);
    HoldTrigger(*gun, 30);
    EXPECT_GT(gun->roundsFired, fired);
}

TEST_F(GunTest, ClipEmptiesReloadsAfterTheDelayAndRunsOutAfterTheSpareClips) {
    clipAmmo = 5;
    additionalClips = 1;
    Gun* gun = Carrier();
    EXPECT_EQ(gun->RoundsLeft(), 10);

    std::vector<int> shots = HoldTrigger(*gun, 60);
    ASSERT_EQ(shots.size(), 5u);
    EXPECT_FALSE(gun->firing);
    EXPECT_EQ(gun->ammo, 5);  // the spare clip is in, but the reload blocks the trigger
    EXPECT_EQ(gun->clips, 0);

    // The reload of 1 s started with the last shot; without a gunner seat the gun counts
    // it down itself, and the held trigger takes again once it has run out.
    const int reloadStart = shots.back();
    shots = HoldTrigger(*gun, 120);
    ASSERT_EQ(shots.size(), 5u);
    const int firstAfter = shots.front() + 60;  // HoldTrigger counts from the 60th frame
    EXPECT_GE(firstAfter - reloadStart, 60);
    EXPECT_LE(firstAfter - reloadStart, 62);

    EXPECT_TRUE(HoldTrigger(*gun, 600).empty());
    EXPECT_EQ(gun->RoundsLeft(), 0);
    EXPECT_EQ(gun->roundsFired, 10);
}

TEST_F(GunTest, AGunnerSeatThatReloadsTheGunKeepsTheCountdownToItself) {
    clipAmmo = 1;
    additionalClips = 1;
    Gun* gun = Carrier();
    gun->reloader = Attach<GunnerSeat>(Object("Seat"));
    EXPECT_EQ(HoldTrigger(*gun, 10).size(), 1u);
    EXPECT_TRUE(HoldTrigger(*gun, 300).empty());
    EXPECT_FLOAT_EQ(gun->reloadCounter, 1);
}

TEST_F(GunTest, ReloadWithAFullClipUsesNoSpare) {
    clipAmmo = 5;
    additionalClips = 2;
    Gun* gun = Carrier();
    gun->Reload();
    EXPECT_EQ(gun->clips, 2);
    EXPECT_EQ(gun->reloadCounter, 0);
    FireOne(*gun);
    gun->Reload();
    EXPECT_EQ(gun->clips, 1);
    EXPECT_EQ(gun->ammo, 5);
    EXPECT_FLOAT_EQ(gun->reloadCounter, 1);
}

TEST_F(GunTest, GunsThatCannotFireAreLoggedAndStaySilent) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* logged;
    };
    const Case cases[] = {
        {"empty belt", [this] { SetBelt({}); }, "the belt is empty"},
        {"no rate", [this] { preset.FireRate = 0; }, "FireRate 0"},
        {"negative scatter", [this] { preset.dispersion = -1; }, "dispersion -1"},
        {"negative mass", [this] { preset.mass = -1; }, "mass -1"},
        {"no ammunition", [this] { preset.ammunition = nullptr; }, "ammunition is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        c.spoil();
        Gun* gun = Carrier();
        EXPECT_GE(log.Count(LogLevel::Error, c.logged), 1) << log.Dump();
        EXPECT_FALSE(gun->Usable());
        EXPECT_TRUE(HoldTrigger(*gun, 30).empty());
        gun->Fire();
        EXPECT_EQ(gun->roundsFired, 0);
        // Restore for the next case.
        SetBelt({"Ball"});
        preset = GunPreset{};
        preset.ammunition = &ammo;
        preset.material = &steel;
    }
}

TEST_F(GunTest, TriggerRefusedBelowSeaLevelTornOffOrDestroyed) {
    struct Case {
        const char* name;
        Vec3 position;
        std::function<void(Gun&)> spoil;
        bool fires;
    };
    const Case cases[] = {
        {"intact at 1000 m", {0, 1000, 0}, [](Gun&) {}, true},
        {"gun just above sea level", {0, 3, 0}, [](Gun&) {}, true},
        {"carrier above, gun below sea level", {0, 2, 0}, [](Gun&) {}, false},
        {"below sea level", {0, -5, 0}, [](Gun&) {}, false},
        {"torn off", {0, 1000, 0}, [](Gun& g) { g.Detach(); }, false},
        {"ripped", {0, 1000, 0}, [](Gun& g) { g.Rip(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gun* gun = Carrier(c.position, {0, -2.5f, 3});  // the gun hangs 2.5 m below the root
        c.spoil(*gun);
        EXPECT_EQ(!HoldTrigger(*gun, 30).empty(), c.fires);
    }
}

TEST_F(GunTest, AHeldTriggerLetsGoWhenTheGunIsTornOffOrDestroyed) {
    for (bool tearOff : {true, false}) {
        SCOPED_TRACE(tearOff ? "torn off" : "ripped");
        Gun* gun = Carrier();
        gun->Trigger(true);
        for (int i = 0; i < 10; ++i) scene().Frame(kFrame);
        ASSERT_GT(gun->roundsFired, 0);
        if (tearOff)
            gun->Detach();
        else
            gun->Rip();
        const int fired = gun->roundsFired;
        for (int i = 0; i < 60; ++i) scene().Frame(kFrame);
        EXPECT_EQ(gun->roundsFired, fired);
    }
}

TEST_F(GunTest, BeltFiresInCyclicOrderFromARandomStartShortOfTheLast) {
    for (int length : {1, 3}) {
        SCOPED_TRACE(length);
        SetBelt(length == 1 ? std::vector<std::string>{"Ball"} : std::vector<std::string>{"Ball", "AP", "Tracer"});
        std::set<int> starts;
        for (int trial = 0; trial < 20; ++trial) {
            Gun* gun = Carrier();
            std::vector<int> order;
            for (int i = 0; i < 2 * length + 1; ++i) {
                const Bullet* b = FireOne(*gun);
                ASSERT_NE(b, nullptr);
                order.push_back(int(b->bullet - ammo.bullets.data()));
            }
            starts.insert(order.front());
            for (std::size_t i = 1; i < order.size(); ++i) EXPECT_EQ(order[i], (order[i - 1] + 1) % length);
        }
        EXPECT_EQ(starts, (length == 1 ? std::set<int>{0} : std::set<int>{0, 1}));
    }
}

TEST_F(GunTest, EachShotTakesItsBulletOffTheObjectAndTheGunAlike) {
    clipAmmo = 400;
    additionalClips = 1;
    Gun* gun = Carrier();
    const float ammoMass = 25.4f * 400 * 2 / 1000;
    EXPECT_NEAR(gun->ammoMass, ammoMass, 1e-4f);
    EXPECT_NEAR(gun->Mass(), 20 + ammoMass, 1e-4f);
    EXPECT_NEAR(data->mass, 1000 + 20 + ammoMass, 1e-3f);

    for (int i = 0; i < 10; ++i) FireOne(*gun);
    EXPECT_NEAR(gun->ammoMass, ammoMass - 0.105f, 1e-4f);
    EXPECT_NEAR(data->mass, 1000 + 20 + ammoMass - 0.105f, 1e-3f);

    // Torn off, the gun takes only what it still carries: the object keeps its fuselage.
    gun->Detach();
    EXPECT_NEAR(data->mass, fuselage->Mass(), 1e-3f);
}

TEST_F(GunTest, LaunchIsMuzzleVelocityInsideTheScatterPlusTheCarriersAndRecoilPushesBack) {
    preset.dispersion = 2;
    Gun* gun = Carrier();
    RigidBody* body = data->rb.get();
    const Vec3 carrierVelocity{0, 0, 100};
    body->SetVelocity(carrierVelocity);
    const float mass = data->mass;
    const Vec3 forward = gun->transform().forward();

    const Bullet* b = FireOne(*gun);
    ASSERT_NE(b, nullptr);
    const Vec3 muzzle = b->initVelocity - carrierVelocity;
    EXPECT_NEAR(muzzle.Length(), 750, 1e-2f);
    const float off = std::acos(std::clamp(Dot(muzzle.Normalized(), forward), -1.0f, 1.0f)) * 57.2958f;
    EXPECT_LE(off, 2.01f);
    EXPECT_NEAR3(b->transform().position(), gun->transform().position(), 1e-4f);
    EXPECT_EQ(b->bubbleShotFrom.get(), &aircraft->bubble->gameObject());
    EXPECT_EQ(b->gun.get(), gun);

    // Twice the bullet's momentum, 10.5 g at 750 m/s, against the carrier's mass.
    scene().Step();
    EXPECT_NEAR3(body->velocity(), carrierVelocity - forward * (10.5f / 500 * 750 / mass), 1e-5f);
}

TEST_F(GunTest, SpentBulletsGoBackToThePoolAndFireAgainAsTheirOwnType) {
    SetBelt({"Ball", "Tracer"});
    Gun* gun = Carrier();
    Bullet* first = const_cast<Bullet*>(FireOne(*gun));
    ASSERT_NE(first, nullptr);
    first->SelfDestruct(false);
    EXPECT_FALSE(first->gameObject().activeInHierarchy());

    // The next round is of the other type: the pooled one does not serve, a new one is made.
    std::size_t objects = scene().objectCount();
    const Bullet* second = FireOne(*gun);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->bullet, first->bullet);
    EXPECT_EQ(scene().objectCount(), objects + 1);

    // The one after is the spent bullet's type: it flies again, rearmed, and nothing is made.
    objects = scene().objectCount();
    EXPECT_EQ(FireOne(*gun), first);
    EXPECT_EQ(scene().objectCount(), objects);
    EXPECT_FALSE(first->spent());
    EXPECT_EQ(first->counter, 0);
}

TEST_F(GunTest, MuzzleFlashIsClonedUnderTheGunScaledByCalibreAndFlashesOnEveryShot) {
    // Templates live in a scene of their own that runs nothing, as content does.
    Scene library({}, "library", Scene::Kind::Dormant);
    GameObject* fx = library.Create("Flash");
    fx->Add<ParticleEmitter>()->SetPlayOnAwake(false);
    library.Create("Sparks", fx)->Add<ParticleEmitter>()->SetPlayOnAwake(false);
    preset.FireFX.Set("effects/flash", fx);
    ammo.caliber = 12.7f;
    Gun* gun = Carrier();
    EXPECT_EQ(gun->fuzeDistance, 1200);

    const std::vector<ParticleEmitter*> flashes = gun->gameObject().GetAllInChildren<ParticleEmitter>();
    ASSERT_EQ(flashes.size(), 2u);
    const float s = std::pow(12.7f / 7.62f, 0.8f);  // 1.505
    EXPECT_NEAR3(flashes[0]->transform().localScale(), (Vec3{s, s, s}), 1e-4f);
    EXPECT_NEAR3(flashes[1]->transform().localScale(), (Vec3{1, 1, 1}), 1e-6f);
    EXPECT_NEAR3(flashes[0]->transform().position(), gun->transform().position(), 1e-4f);

    for (int shot = 1; shot <= 3; ++shot) {
        FireOne(*gun);
        for (const ParticleEmitter* e : flashes) EXPECT_EQ(e->particleCount(), shot);
    }
}

TEST_F(GunTest, FixedGunsConvergeAheadOfTheAircraftAndStayThereWhenPointed) {
    auto check = [&](Gun* gun) {
        const Transform& root = aircraft->transform();
        const Vec3 target = root.position() + root.forward() * 300;
        const Transform& t = gun->transform();
        const Vec3 toTarget = target - t.position();
        // The forward axis passes through the point 300 m ahead.
        EXPECT_LT(Cross(t.forward(), toTarget).Length(), 1e-3f * toTarget.Length());
        EXPECT_GT(Dot(t.forward(), toTarget), 0);
    };
    const Quat banked = Quat::Euler(-10, 30, 20);
    for (bool secondary : {false, true}) {
        SCOPED_TRACE(secondary);
        Gun* gun = secondary ? static_cast<Gun*>(Carrier<SecondaryGun>({0, 1000, 0}, {2.5f, -0.5f, 1}, banked))
                             : static_cast<Gun*>(Carrier<PrimaryGun>({0, 1000, 0}, {2.5f, -0.5f, 1}, banked));
        EXPECT_GT(Dot(gun->transform().forward(), banked * Vec3::Forward()), 0.999f);
        check(gun);
        aircraft->PointGuns();
        check(gun);
    }
}

}  // namespace
}  // namespace propwash
