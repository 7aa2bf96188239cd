// The end of an aircraft that meets the ground or the sea, and the fall of a wreck.

#include "objects/CrashEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "flight/Airframe.h"
#include "game/GameManager.h"
#include "objects/Fall.h"
#include "objects/OrvAircraft.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"
#include "support/FlatMap.h"
#include "support/TestScene.h"

namespace propwash {
namespace {

constexpr const char* kExplosion = "Ground explosion";
constexpr const char* kSplash = "Water splash";

/// A scene of its own for each case; the registries are emptied around it.
struct CrashSite {
    CrashSite() : t(test::PhysicsFixture::Ground::None) { GameManager::ResetRegistries(); }
    ~CrashSite() { GameManager::ResetRegistries(); }
    CrashSite(const CrashSite&) = delete;
    CrashSite& operator=(const CrashSite&) = delete;

    /// A P-51D level `above` m over flat ground `terrain` m high (no map at 0), sinking at
    /// `sinkMs` m/s.
    OrvAircraft* Drop(float terrain, float above, float sinkMs) {
        if (terrain > 0) test::SetFlatMap(t.scene(), terrain);
        t.physics.AddStaticBox({0, terrain - 5, 0}, {2000, 10, 2000}, "Ground");
        GameObject* o = t.Clone("aircraft/p51d", {0, terrain + above, 0});
        if (!o) return nullptr;
        body = o->Get<RigidBody>();
        body->SetVelocity({0, -sinkMs, 0});
        return o->Get<OrvAircraft>();
    }
    int Count(const std::string& name) {
        const auto objects = t.scene().objects();
        return int(std::count_if(objects.begin(), objects.end(), [&](GameObject* o) { return o->name() == name; }));
    }

    test::TestScene t;
    RigidBody* body = nullptr;
};

TEST(CrashEffect, ContactCrashesOnceWhenSinkingFastNearTheTerrain) {
    enum class Outcome { None, Explosion, Splash };
    struct Case {
        float terrain, above, sinkMs;
        Outcome outcome;
        const char* why;
    };
    const Case cases[] = {
        {20, 5, 5, Outcome::None, "a landing's sink, 18 km/h"},
        {20, 5, 50, Outcome::Explosion, "180 km/h within 10 m of high ground"},
        {20, 30, 50, Outcome::None, "fast, but 30 m above the ground"},
        {5, 3, 50, Outcome::Splash, "low land, under 10 m of world height, counts as the sea"},
        {0, 5, 50, Outcome::Splash, "the sea"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CrashSite fresh;
        OrvAircraft* a = fresh.Drop(c.terrain, c.above, c.sinkMs);
        ASSERT_NE(a, nullptr);
        fresh.t.Frames(1);
        const bool crash = c.outcome != Outcome::None;
        EXPECT_EQ(a->gameObject().GetInChildren<CrashEffect>()->crashed(), crash);
        EXPECT_EQ(a->destroyed, crash);
        EXPECT_EQ(fresh.Count(kExplosion), c.outcome == Outcome::Explosion ? 1 : 0);
        EXPECT_EQ(fresh.Count(kSplash), c.outcome == Outcome::Splash ? 1 : 0);
        // It fires once, however long the aircraft stays low and fast.
        fresh.body->SetVelocity({0, -c.sinkMs, 0});
        fresh.t.Frames(5);
        EXPECT_EQ(fresh.Count(kExplosion) + fresh.Count(kSplash), crash ? 1 : 0);
        ASSERT_EQ(GameManager::battleLog.events().size(), crash ? 1u : 0u);
        if (crash) {
            EXPECT_STREQ(GameManager::battleLog.events()[0].CauseName(),
                         c.outcome == Outcome::Explosion ? "terrain" : "water");
        }
    }
}

// The airframe breaks apart only for the aircraft the player's camera follows.
TEST(CrashEffect, OnlyTheWatchedAircraftBreaksApart) {
    for (bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "watched" : "not watched");
        CrashSite fresh;
        OrvAircraft* a = fresh.Drop(20, 5, 50);
        ASSERT_NE(a, nullptr);
        if (watched) GameManager::player = a;
        const auto airframes = a->gameObject().GetAllInChildren<Airframe>();
        std::vector<Ref<Airframe>> parts(airframes.begin(), airframes.end());
        fresh.t.Frames(1);
        EXPECT_EQ(fresh.Count(kExplosion), 1);
        int ripped = 0;
        // A ripped part may be gone already (torn off with the piece it belongs to).
        for (const Ref<Airframe>& p : parts) ripped += !p || p->ripped ? 1 : 0;
        EXPECT_EQ(ripped, watched ? int(parts.size()) : 0);
    }
}

// A splashed wreck stops costing steps at once and sinks away; any other once it is still.
TEST(CrashEffect, WrecksSettle) {
    {
        SCOPED_TRACE("at sea");
        CrashSite sea;
        OrvAircraft* a = sea.Drop(0, 5, 50);
        ASSERT_NE(a, nullptr);
        sea.t.Frames(2);
        EXPECT_TRUE(sea.body->isKinematic);
        const Fall* fall = a->gameObject().Get<Fall>();
        ASSERT_NE(fall, nullptr);
        const float y = a->transform().position().y;
        sea.t.Frames(500);
        EXPECT_LT(a->transform().position().y, y - 5);
        EXPECT_GT(fall->angle(), 30);
        sea.t.Frames(1500);
        EXPECT_FALSE(fall->enabled());
        EXPECT_NEAR(a->transform().position().y, -CrashEffect::sinkDepth, 0.1f);
    }
    {
        SCOPED_TRACE("shot down, come down slowly");
        CrashSite low;
        OrvAircraft* a = low.Drop(20, 0.5f, 0);
        ASSERT_NE(a, nullptr);
        a->SetDestroyed(OrvComplex::DamageCause::Gunfire);
        for (int i = 0; i < 1500 && !low.body->isKinematic; ++i) low.t.Frames(1);
        EXPECT_FALSE(a->gameObject().GetInChildren<CrashEffect>()->crashed()) << "too slow for a crash";
        EXPECT_TRUE(low.body->isKinematic);
        EXPECT_EQ(a->gameObject().Get<Fall>(), nullptr);
    }
    {
        SCOPED_TRACE("intact in the water");
        CrashSite sea;
        OrvAircraft* a = sea.Drop(0, 0.5f, 0);
        ASSERT_NE(a, nullptr);
        sea.t.Frames(2);
        EXPECT_FALSE(sea.body->isKinematic) << "only wrecks settle";
    }
    {
        SCOPED_TRACE("on land");
        CrashSite land;
        OrvAircraft* a = land.Drop(20, 5, 50);
        ASSERT_NE(a, nullptr);
        for (int i = 0; i < 1500 && !land.body->isKinematic; ++i) land.t.Frames(1);
        EXPECT_TRUE(land.body->isKinematic);
        EXPECT_EQ(a->gameObject().Get<Fall>(), nullptr);
    }
}

TEST(Fall, SinksAndTipsToNinetyDegreesInAboutEighteenAndAHalfSeconds) {
    test::PhysicsFixture p(test::PhysicsFixture::Ground::None);
    GameObject* o = p.scene().Create("Ruin");
    o->transform().SetPosition({0, 100, 0});
    const Fall* fall = o->Add<Fall>();
    const auto run = [&](float seconds) { p.Step(int(std::lround(seconds / Time::fixedDeltaTime))); };

    run(10);
    // 1 s to reach 1 m/s (0.5 m), then 1 m/s: 9.5 m down after 10 s.
    EXPECT_NEAR(o->transform().position().y, 100 - 9.5f, 0.1f);
    EXPECT_NEAR(fall->angle(), 2.5f + 9 * 5, 0.2f);
    run(8.3f);
    EXPECT_LT(fall->angle(), 90);
    run(0.4f);
    EXPECT_FLOAT_EQ(fall->angle(), 90);
    // Tipped about a horizontal axis: the object's up now lies in the horizontal plane.
    EXPECT_NEAR(o->transform().up().y, 0, 1e-4f);
    run(5);
    EXPECT_FLOAT_EQ(fall->angle(), 90);
}

}  // namespace
}  // namespace propwash
