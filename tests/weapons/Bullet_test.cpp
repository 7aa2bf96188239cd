#include "weapons/Bullet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "objects/ObjectsFixture.h"
#include "objects/OrvComplex.h"
#include "objects/OrvSimple.h"
#include "objects/PartMaterial.h"
#include "platform/assets/Assets.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/LineEffect.h"
#include "platform/render/MaterialAsset.h"
#include "support/TempDir.h"
#include "weapons/Ballistics.h"
#include "weapons/BulletHits.h"

namespace propwash {
namespace {

using BulletPreset = AmmunitionPreset::BulletPreset;
using test::RecordingPart;

/// A live scene with no ground, one .50 ammunition built in code and impact effects that
/// are plain named objects, so a test can count where they appear.
class BulletTest : public test::ObjectsTest {
protected:
    BulletTest() {
        const std::pair<TemplateRef BulletHits::*, const char*> effects[] = {
            {&BulletHits::mudHit, "MudHit"},      {&BulletHits::sandHit, "SandHit"},
            {&BulletHits::stoneHit, "StoneHit"},  {&BulletHits::woodHit, "WoodHit"},
            {&BulletHits::metalHit, "MetalHit"},  {&BulletHits::waterHit, "WaterHit"},
            {&BulletHits::explosiveHit, "Burst"}, {&BulletHits::adjustingHit, "AdjustingHit"},
            {&BulletHits::debris, "Debris"},      {&BulletHits::bulletHole, "Hole"}};
        for (auto [member, name] : effects) (hits.*member).Set(name, templates_.Create(name));
        ammo.caliber = 12.7f;
        ammo.mass = 46;
        ammo.defaultMuzzleVel = 890;
        ammo.bulletHits = &hits;
        ammo.bullets.assign(1, BulletPreset{});
        ammo.bullets[0].name = "Ball";
        ammo.bullets[0].penetration = 20;
        ammo.bullets[0].ammunition = &ammo;
    }

    BulletPreset& ball() { return ammo.bullets[0]; }

    /// A bullet of `type` flying from `position` at `velocity` (m/s).
    Bullet* Fire(const BulletPreset& type, Vec3 position, Vec3 velocity) {
        GameObject* t = type.CreateBullet(scene());
        GameObject* o = scene().Clone(*t, position, Quat::LookRotation(velocity));
        o->SetActive(true);
        auto* b = o->Get<Bullet>();
        b->InitializeTrajectory(velocity);
        return b;
    }

    /// Objects named `name` in the scene now.
    int Count(std::string_view name) const {
        int n = 0;
        for (GameObject* o : const_cast<BulletTest*>(this)->scene().objects())
            if (o->name() == name) ++n;
        return n;
    }
    GameObject* FindLive(std::string_view name) {
        for (GameObject* o : scene().objects())
            if (o->name() == name && o->activeInHierarchy()) return o;
        return nullptr;
    }

    struct Target {
        OrvComplex* complex;
        std::vector<RecordingPart*> plates;
    };
    /// An aircraft-like object at `position`: a bubble sphere of `bubbleRadius` m and one
    /// 4 m × 4 m plate part, 0.2 m thick, per entry of `plateZ` (m along z from the centre),
    /// each turned by `yaw` degrees about y.
    Target AddTarget(Vec3 position, const std::vector<float>& plateZ, float yaw = 0, float bubbleRadius = 20) {
        GameObject* root = Object("Bomber", nullptr, position);
        auto* complex = Attach<OrvComplex>(root);
        GameObject* bubble = Object("Bubble", root);
        auto* sphere = Attach<SphereCollider>(bubble);
        sphere->radius = bubbleRadius;
        sphere->isTrigger = true;
        complex->bubble = sphere;
        Target t{complex, {}};
        for (std::size_t i = 0; i < plateZ.size(); ++i) {
            GameObject* plate = Object("Plate" + std::to_string(i), root, {0, 0, plateZ[i]});
            plate->transform().SetLocalEulerAngles({0, yaw, 0});
            plate->SetLayer(9);
            Attach<BoxCollider>(plate)->size = {4, 4, 0.2f};
            auto* part = Attach<RecordingPart>(plate);
            part->material = &plateMaterial;
            t.plates.push_back(part);
        }
        Create(root);
        return t;
    }

    Scene templates_{{}, "templates", Scene::Kind::Dormant};
    BulletHits hits;
    AmmunitionPreset ammo;
    PartMaterial plateMaterial;
    LogCapture log;
};

TEST_F(BulletTest, FlightFollowsTheClosedFormLawStepByStep) {
    const float k = ammo.DragConstant();
    const float w = ammo.defaultMuzzleVel;
    for (float range : {400.0f, 1000.0f}) {
        SCOPED_TRACE(testing::Message() << range << " m");
        Bullet* b = Fire(ball(), {0, 2000, 0}, {0, 0, w});
        // Along the launch line x(t) = ln(1 + k·w·t) / k, so the time to a range is known.
        const float expectedTime = (std::exp(k * range) - 1) / (k * w);
        while (b->transform().position().z < range && b->counter < 2.5f) physics().Step(1);
        const float t = b->counter;
        EXPECT_NEAR(t, expectedTime, Time::fixedDeltaTime);
        const Vec3 exact = Ballistics::BallisticTrajectory({0, 2000, 0}, {0, 0, w}, t, k);
        // Straight segments between points 0.2 s apart stray at most g·0.2²/8 from the curve.
        EXPECT_NEAR(b->transform().position().y, exact.y, 0.06f);
        EXPECT_NEAR(b->transform().position().z, exact.z, 0.01f * range);
        EXPECT_NEAR(2000 - b->transform().position().y, 0.5f * 9.81f * t * t, 0.06f);
        EXPECT_NEAR(b->velocity.z, w / (1 + k * w * t), 0.5f);
        scene().Destroy(&b->gameObject());
        physics().Step(1);
    }
}

TEST_F(BulletTest, TracerLineStartsAheadWithAKink) {
    ball().tracer = true;
    MaterialAsset smoke;
    ammo.trailMaterial = &smoke;
    Bullet* b = Fire(ball(), {0, 500, 0}, {0, 0, 890});
    ASSERT_NE(b->line.get(), nullptr);
    EXPECT_EQ(&b->line->gameObject(), &b->gameObject()) << "the clone draws its own line";
    GameObject* trailObject = b->gameObject().Find("Trail");
    ASSERT_NE(trailObject, nullptr);
    const LineSettings& trail = trailObject->Get<LineEffect>()->settings();
    EXPECT_EQ(trail.mode, LineMode::Trail);
    EXPECT_FLOAT_EQ(trail.startWidth, 0.9f);
    EXPECT_FLOAT_EQ(trail.endWidth, 0.1f);
    EXPECT_FLOAT_EQ(trail.time, 0.6f);
    EXPECT_EQ(b->gameObject().name(), "Ammunition Ball");
    EXPECT_EQ(b->gameObject().layer(), Bullet::layer);
    const std::vector<Vec3>& p = b->line->points();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_GE(p[0].z, 0);
    EXPECT_LE(p[0].z, 30);
    EXPECT_NEAR(p[3].z - p[0].z, ammo.tracerLength, 1e-4f);
    const float kink = std::hypot(p[1].x, p[1].y);
    EXPECT_GE(kink, 0.05f - 1e-5f);
    EXPECT_LE(kink, 0.15f + 1e-5f);
    EXPECT_NEAR(p[2].z, p[1].z + 0.3f, 1e-4f);
}

TEST_F(BulletTest, EndOfLifeBurstsOnlyFuzedRounds) {
    struct Case {
        bool explosive, fuze, bursts;
    };
    const Case cases[] = {{false, false, false}, {false, true, true}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "explosive " << c.explosive << ", fuze " << c.fuze);
        ball().explosive = c.explosive;
        ball().fuze = c.fuze;
        const int bursts = Count("Burst");
        Ref<Bullet> b = Fire(ball(), {0, 3000, 0}, {0, 0, 890});
        physics().Step(139);  // 2.78 s
        ASSERT_TRUE(b.get());
        EXPECT_FALSE(b->spent());
        physics().Step(2);
        EXPECT_FALSE(b.get()) << "a bullet ends at 2.8 s";
        EXPECT_EQ(Count("Burst") - bursts, c.bursts ? 1 : 0);
    }
}

TEST_F(BulletTest, DistanceFuzeActsAtItsRangeButNotInTheFirstSecond) {
    ball().explosive = true;
    ball().fuze = true;
    struct Case {
        float fuze;            // m
        float minAge, maxAge;  // s at which the round bursts
    };
    const Case cases[] = {{100, 1.0f, 1.03f}, {1200, 1.3f, 1.7f}};
    const float k = ammo.DragConstant(), w = ammo.defaultMuzzleVel;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fuze << " m");
        Ref<Bullet> b = Fire(ball(), {0, 3000, 0}, {0, 0, w});
        b->SetFuze(c.fuze);
        EXPECT_GE(b->fuzeDisSquared, 0.81f * c.fuze * c.fuze);
        EXPECT_LE(b->fuzeDisSquared, c.fuze * c.fuze);
        const int bursts = Count("Burst");
        float age = 0;
        while (b.get() && !b->spent()) {
            age = b->counter;
            physics().Step(1);
        }
        EXPECT_EQ(Count("Burst") - bursts, 1);
        EXPECT_GT(age, c.minAge - 0.03f);
        EXPECT_LT(age, c.maxAge);
        if (c.fuze > 1000) {
            // It went off once past 90 % to 100 % of the set distance.
            const float reached = std::log(1 + k * w * (age + Time::fixedDeltaTime)) / k;
            EXPECT_GT(reached, 0.9f * c.fuze - 20);
            EXPECT_LT(reached, c.fuze + 20);
        }
    }
    ball().explosive = false;
    Bullet* plain = Fire(ball(), {0, 3000, 0}, {0, 0, w});
    plain->SetFuze(100);
    EXPECT_EQ(plain->fuzeDisSquared, 0) << "only explosive rounds take a fuze";
}

TEST_F(BulletTest, BelowSeaLevelTheBulletSplashesAtTheSurface) {
    Ref<Bullet> b = Fire(ball(), {3, 20, 0}, {0, -300, 300});
    physics().Step(10);
    EXPECT_FALSE(b.get());
    GameObject* splash = FindLive("WaterHit");
    ASSERT_NE(splash, nullptr);
    EXPECT_FLOAT_EQ(splash->transform().position().y, 0);
    EXPECT_FLOAT_EQ(splash->transform().position().x, 3);
}

TEST_F(BulletTest, GroundImpactPicksTheEffectByPhysicalMaterial) {
    struct Case {
        const char* material;
        const char* effect;
        const char* logged;  // error text, or nullptr
    };
    const Case cases[] = {
        {"Sand", "SandHit", nullptr},
        {"Stone (Instance)", "StoneHit", nullptr},
        {"Wheel", "WoodHit", nullptr},
        {"", "WoodHit", "The collider :  has no physical material assiocated"},
        {"Glass", "WoodHit", "The physic material : Glass has no effect associated"},
    };
    BoxCollider* ground = physics().AddStaticBox({0, 50, 0}, {400, 100, 400}, "Ground");  // top at 100 m
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        ground->material = c.material;
        log.Clear();
        const int before = Count(c.effect);
        // Fired down at 30 degrees below the horizon from 40 m above the ground.
        Ref<Bullet> b = Fire(ball(), {0, 140, -60}, Vec3{0, -0.5f, 0.866f} * 890);
        physics().Step(10);
        EXPECT_EQ(Count(c.effect) - before, 1) << log.Dump();
        GameObject* effect = nullptr;
        for (GameObject* o : scene().objects())
            if (o->name() == c.effect) effect = o;
        ASSERT_NE(effect, nullptr);
        EXPECT_NEAR(effect->transform().position().y, 100, 0.01f);
        EXPECT_NEAR(effect->transform().forward().y, 1, 1e-3f) << "facing the surface normal";
        if (c.logged) {
            EXPECT_EQ(log.Count(LogLevel::Error, c.logged), 1) << log.Dump();
        }
        if (b.get()) scene().Destroy(&b->gameObject());
        physics().Step(1);
    }
}

TEST_F(BulletTest, SimpleObjectsTakeBulletEnergyWhenAffected) {
    for (bool affected : {true, false}) {
        SCOPED_TRACE(affected);
        GameObject* root = Object("Depot", nullptr, {0, 10, 100});
        auto* depot = Attach<OrvSimple>(root);
        depot->bulletAffected = affected;
        GameObject* walls = Object("Walls", root);
        Attach<BoxCollider>(walls)->size = {20, 20, 2};
        Create(root);
        walls->SetLayer(0);
        Fire(ball(), {0, 10, 0}, {0, 0, 890});
        physics().Step(10);
        const float energy = Ballistics::KineticEnergy(ammo.mass, 890);  // at the shot, not at impact
        EXPECT_NEAR(depot->HitPoints(), affected ? 20 - energy / 1000 / depot->bulletHp * depot->tntHp : 20, 1e-3f);
        scene().Destroy(root);
        physics().Step(1);
    }
}

// Plate armour 10 at the defaults' 20 mm thickness share: the .50 ball round rated 20 at
// the muzzle penetrates 10 / cos θ only while that stays below its penetration.
TEST_F(BulletTest, PenetrationDependsOnArmourSeenAtTheImpactAngle) {
    plateMaterial.armor = 10;
    plateMaterial.totalThickness = 0.5f;
    plateMaterial.hp = 1000;
    struct Case {
        float yaw;  // degrees the plate is turned: the impact angle
        bool penetrates;
    };
    const Case cases[] = {{0, true}, {30, true}, {70, false}, {85, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " degrees");
        Target t = AddTarget({0, 500, 200}, {0}, c.yaw);
        Ref<Bullet> b = Fire(ball(), {0, 500, 0}, {0, 0, 890});
        physics().Step(20);
        RecordingPart* plate = t.plates[0];
        if (c.penetrates) {
            ASSERT_EQ(plate->hits.size(), 1u);
            EXPECT_EQ(plate->hits[0].arguments, 3);
            EXPECT_FLOAT_EQ(plate->hits[0].calibre, 12.7f);
            EXPECT_FLOAT_EQ(plate->hits[0].fireCoeff, 1);
            // The energy at impact, in kJ: a little less than at the muzzle.
            EXPECT_GT(plate->hits[0].damage, 3.0f);
            EXPECT_LT(plate->hits[0].damage, ammo.KineticEnergy() / 1000);
        } else {
            EXPECT_TRUE(plate->hits.empty());
        }
        EXPECT_EQ(t.complex->hitsTaken, 1);
        EXPECT_EQ(Count("Hole"), 1);
        scene().Destroy(&t.complex->gameObject());
        if (b.get()) scene().Destroy(&b->gameObject());
        physics().Step(1);
        for (GameObject* o : scene().objects())
            if (o->name() == "Hole" || o->name() == "MetalHit" || o->name() == "Debris") scene().Destroy(o);
        physics().Step(1);
    }
}

TEST_F(BulletTest, PenetratingRoundDamagesEachPartBehindAndCountsOneHit) {
    plateMaterial.armor = 1;
    plateMaterial.totalThickness = 1;
    plateMaterial.hp = 1000;
    Target t = AddTarget({0, 500, 200}, {-2, 2});
    Fire(ball(), {0, 500, 0}, {0, 0, 890});
    physics().Step(20);
    ASSERT_EQ(t.plates[0]->hits.size(), 1u);
    ASSERT_EQ(t.plates[1]->hits.size(), 1u);
    EXPECT_LT(t.plates[1]->hits[0].damage, t.plates[0]->hits[0].damage) << "energy is spent on the first plate";
    EXPECT_EQ(t.complex->hitsTaken, 1) << "one round, one hit on the object";
    EXPECT_EQ(Count("MetalHit"), 1);
    GameObject* hole = FindLive("Hole");
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->parentObject(), &t.plates[0]->gameObject()) << "the hole stays on the part it was made in";
}

TEST_F(BulletTest, OwnBubbleNeverCounts) {
    plateMaterial.hp = 1000;
    Target t = AddTarget({0, 500, 200}, {0});
    Bullet* b = Fire(ball(), {0, 500, 0}, {0, 0, 890});
    b->bubbleShotFrom = &t.complex->bubble->gameObject();
    physics().Step(20);
    EXPECT_TRUE(t.plates[0]->hits.empty());
    EXPECT_EQ(t.complex->hitsTaken, 0);
}

TEST_F(BulletTest, ABubbleThatIsNoLongerItsOwnCountsAgain) {
    // The shooter's bubble is looked up once per handle: a bullet handed another shooter's
    // bubble in flight (a pooled round fired again) sees the old one as a target.
    plateMaterial.hp = 1000;
    Target t = AddTarget({0, 500, 200}, {0});
    Target other = AddTarget({0, 500, -2000}, {0});
    Bullet* b = Fire(ball(), {0, 500, 0}, {0, 0, 890});
    b->bubbleShotFrom = &t.complex->bubble->gameObject();
    physics().Step(2);
    b->bubbleShotFrom = &other.complex->bubble->gameObject();
    physics().Step(20);
    EXPECT_FALSE(t.plates[0]->hits.empty());
    EXPECT_EQ(t.complex->hitsTaken, 1);
}

TEST_F(BulletTest, ExplosiveRoundBurstsOnceAtTheNearestHit) {
    ball().explosive = true;
    plateMaterial.armor = 1;
    plateMaterial.hp = 1000;
    Target t = AddTarget({0, 500, 200}, {-2, 2});
    Fire(ball(), {0, 500, 0}, {0, 0, 890});
    physics().Step(20);
    // The impact effect of an explosive round is its burst, on the part; the blast adds one
    // in the world. Neither comes twice.
    std::vector<GameObject*> bursts;
    for (GameObject* o : scene().objects())
        if (o->name() == "Burst") bursts.push_back(o);
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_EQ(bursts[0]->parentObject(), &t.plates[0]->gameObject());
    EXPECT_EQ(bursts[1]->parentObject(), nullptr);
    for (GameObject* b : bursts) EXPECT_NEAR(b->transform().position().z, 198 - 0.1f, 0.01f);
    EXPECT_EQ(Count("MetalHit"), 0);
    EXPECT_EQ(t.complex->hitsTaken, 1);
}

TEST_F(BulletTest, DebrisChanceGivesWholePiecesAndAFractionByChance) {
    hits.debrisChance = 2.5f;
    plateMaterial.hp = 1e6f;
    Target t = AddTarget({0, 500, 40}, {0});
    int threes = 0;
    const int rounds = 200;
    for (int i = 0; i < rounds; ++i) {
        const int before = Count("Debris");
        Bullet* b = Fire(ball(), {0, 500, 0}, {0, 0, 890});
        ASSERT_TRUE(b->BulletAction({0, 500, 30}, 890, Bullet::bubbleRange));
        const int pieces = Count("Debris") - before;
        ASSERT_TRUE(pieces == 2 || pieces == 3) << pieces;
        threes += pieces == 3;
        if (!b->spent()) scene().Destroy(&b->gameObject());
    }
    EXPECT_NEAR(double(threes) / rounds, 0.5, 0.12);
}

TEST_F(BulletTest, RicochetIsCertainAtRicochetAlphaAndNeverAtNoRicochetAlpha) {
    struct Case {
        float angle;  // degrees from the reversed normal
        bool glances;
    };
    const Case cases[] = {{80, true}, {85, true}, {50, false}, {20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " degrees");
        for (int i = 0; i < 30; ++i) {
            Bullet* b = Fire(ball(), {0, 500, 0}, {0, 0, 600});
            RaycastHit hit;
            hit.point = {0, 500, 10};
            // A surface whose reversed normal lies `angle` from +z.
            const float a = c.angle * kDegToRad;
            hit.normal = {0, std::sin(a), -std::cos(a)};
            b->Ricochet(hit, 600);
            ASSERT_EQ(!b->spent(), c.glances);
            if (!c.glances) continue;
            EXPECT_NEAR(b->initSpeed, 600 * 0.7f * std::sin(a), 0.01f);
            // Mirrored off the surface, then scattered by at most 7 degrees out of that plane.
            const Vec3 mirrored = Vec3{0, 0, 1} - hit.normal * (2 * Dot(Vec3{0, 0, 1}, hit.normal));
            EXPECT_LT(Angle(b->initVelNormalized, mirrored), 7.1f);
            EXPECT_EQ(b->transform().position(), hit.point);
            scene().Destroy(&b->gameObject());
        }
        physics().Step(1);
    }
}

TEST_F(BulletTest, RestartedBulletFliesOnFromWhereItWas) {
    Ref<Bullet> b = Fire(ball(), {0, 500, 0}, {0, 0, 890});
    physics().Step(50);  // 1 s
    const Vec3 here = b->transform().position();
    b->InitializeTrajectory({300, 0, 0});
    physics().Step(1);
    const Vec3 moved = b->transform().position() - here;
    EXPECT_NEAR(moved.x, 300 * Time::fixedDeltaTime, 0.2f) << "no jump to where the new path is after 1 s";
    EXPECT_NEAR(b->velocity.x, Ballistics::BallisticVelocity({300, 0, 0}, Time::fixedDeltaTime, b->dragCoeff).x, 0.01f);
    physics().Step(85);  // the lifetime still counts from the shot: 2.72 s
    ASSERT_TRUE(b.get());
    EXPECT_FALSE(b->spent());
    physics().Step(6);
    EXPECT_FALSE(b.get()) << "ended at 2.8 s after the shot";
}

TEST_F(BulletTest, SpentBulletWithoutAGunIsDestroyed) {
    Ref<Bullet> b = Fire(ball(), {0, 500, 0}, {0, 0, 890});
    b->SelfDestruct(true);
    EXPECT_TRUE(b->spent());
    b->SelfDestruct(true);  // ending twice is harmless
    physics().Step(1);
    EXPECT_FALSE(b.get());

    Bullet* again = Fire(ball(), {0, 500, 0}, {0, 0, 890});
    again->counter = 2;
    again->fuzeDisSquared = 100;
    again->Rearm();
    EXPECT_EQ(again->counter, 0);
    EXPECT_EQ(again->fuzeDisSquared, 0);
    EXPECT_FALSE(again->spent());
}

TEST(AmmunitionLoading, BadAmmunitionIsReportedByFileAndFieldAndUnusable) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.File("effects"));
    std::filesystem::create_directories(dir.File("ammo"));
    const char* names[] = {"mudHit",   "sandHit",      "stoneHit",     "woodHit", "metalHit",
                           "waterHit", "explosiveHit", "adjustingHit", "debris",  "bulletHole"};
    std::string complete = "{";
    std::string missingHole = "{";
    for (const char* n : names) {
        dir.Write(std::string("effects/") + n + ".json", std::string(R"({"name": ")") + n + "\"}");
        complete += std::string(complete.size() > 1 ? ", " : "") + "\"" + n + "\": \"effects/" + n + "\"";
        if (std::string_view(n) != "bulletHole")
            missingHole += std::string(missingHole.size() > 1 ? ", " : "") + "\"" + n + "\": \"effects/" + n + "\"";
    }
    dir.Write("effects/hits.json", complete + "}");
    dir.Write("effects/holeless.json", missingHole + "}");
    const std::string belt = R"("bulletTypes": [{"name": "API", "penetration": 22}, {"name": "APIT", "tracer": true}])";

    struct Case {
        const char* name;
        std::string json;
        const char* error;  // expected error text, after the file name
    };
    const Case cases[] = {
        {"good", "{" + belt + R"(, "bullets": ["API", "API", "APIT"], "bulletHits": "effects/hits"})", nullptr},
        {"zeromass", R"({"mass": 0, "bulletHits": "effects/hits"})", ": /mass: "},
        {"negcal", R"({"caliber": -1, "bulletHits": "effects/hits"})", ": /caliber: "},
        {"novel", R"({"defaultMuzzleVel": 0, "bulletHits": "effects/hits"})", ": /defaultMuzzleVel: "},
        {"empty", R"({"bullets": [], "bulletHits": "effects/hits"})", ": /bullets: "},
        {"unknown", "{" + belt + R"(, "bullets": ["API", "API", "APX"], "bulletHits": "effects/hits"})",
         ": /bullets/2: no bullet type \"APX\""},
        {"nohits", R"({})", ": /bulletHits: "},
        {"hole", R"({"bulletHits": "effects/holeless"})", ": /bulletHits: "},
    };
    for (const Case& c : cases) dir.Write(std::string("ammo/") + c.name + ".json", c.json);
    Log::SetStderr(false);
    LogCapture log;
    Assets assets(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        const auto* a = assets.Get<AmmunitionPreset>(std::string("ammo/") + c.name);
        ASSERT_NE(a, nullptr);
        if (!c.error) {
            EXPECT_TRUE(a->Usable());
            EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
            ASSERT_EQ(a->bullets.size(), 3u);
            EXPECT_EQ(a->bullets[0].name, "API");
            EXPECT_FLOAT_EQ(a->bullets[1].penetration, 22);
            EXPECT_TRUE(a->bullets[2].tracer);
            for (const auto& b : a->bullets) EXPECT_EQ(b.ammunition, a);
            continue;
        }
        EXPECT_FALSE(a->Usable());
        if (std::string_view(c.name) == "hole") {
            EXPECT_EQ(log.Count(LogLevel::Error, "effects/holeless.json: /bulletHole: no effect template named"), 1)
                << log.Dump();
        }
        EXPECT_GE(log.Count(LogLevel::Error, std::string("ammo/") + c.name + ".json" + c.error), 1) << log.Dump();
    }
    EXPECT_FALSE(assets.Get<BulletHits>("effects/holeless")->Usable());
    EXPECT_TRUE(assets.Get<BulletHits>("effects/hits")->Usable());
    Log::SetStderr(true);
}

}  // namespace
}  // namespace propwash
