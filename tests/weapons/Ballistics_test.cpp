// The closed-form bullet flight against hand-worked values and its own derivative, the
// interception time, the hit arithmetic at the angles that matter, and the ammunition asset.

#include "weapons/Ballistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/render/MaterialAsset.h"
#include "support/Approx.h"
#include "support/TempDir.h"
#include "weapons/AmmunitionPreset.h"

namespace propwash {
namespace {

constexpr Vec3 g = Ballistics::kGravity;

TEST(BallisticsTrajectory, MatchesHandWorkedFlightWithDrag) {
    // 800 m/s along +z, k = 0.001 1/m, after 1 s: speed 800 / (1 + 0.8) = 444.4 m/s,
    // distance ln(1.8) / 0.001 = 587.79 m, fallen 4.905 m.
    const Vec3 start{10, 1000, -5};
    const Vec3 p = Ballistics::BallisticTrajectory(start, {0, 0, 800}, 1, 0.001f);
    EXPECT_NEAR3(p, (Vec3{10, 1000 - 4.905f, -5 + 587.787f}), 0.01f);
    const Vec3 v = Ballistics::BallisticVelocity({0, 0, 800}, 1, 0.001f);
    EXPECT_NEAR3(v, (Vec3{0, -9.81f, 444.444f}), 0.01f);
}

TEST(BallisticsTrajectory, LimitsAreFreeFlightAndRest) {
    const Vec3 start{3, 200, 7};
    const Vec3 v0{300, 40, -500};
    // No drag: plain ballistic flight, however small the drag gets.
    for (float k : {0.0f, 1e-12f, -0.5f}) {
        SCOPED_TRACE(k);
        const float t = 2.5f;
        EXPECT_NEAR3(Ballistics::BallisticTrajectory(start, v0, t, k), start + v0 * t + g * (0.5f * t * t), 0.05f);
        EXPECT_NEAR3(Ballistics::BallisticVelocity(v0, t, k), v0 + g * t, 1e-3f);
    }
    // At the launch instant the bullet is where and as fast as it was fired.
    EXPECT_NEAR3(Ballistics::BallisticTrajectory(start, v0, 0, 0.002f), start, 1e-4f);
    EXPECT_NEAR3(Ballistics::BallisticVelocity(v0, 0, 0.002f), v0, 1e-4f);
    // A bullet at rest only falls, with any drag.
    EXPECT_NEAR3(Ballistics::BallisticTrajectory(start, {}, 2, 0.002f), start + g * 2.0f, 1e-3f);
    EXPECT_NEAR3(Ballistics::BallisticVelocity({}, 2, 0.002f), g * 2.0f, 1e-4f);
}

TEST(BallisticsTrajectory, StraightDownAddsDragSlowedDiveToFreeFall) {
    // 200 m/s straight down with k = 0.005: after 1 s the launch motion covered
    // ln(1 + 1) / 0.005 = 138.63 m at 200 / 2 = 100 m/s, plus the free fall.
    const Vec3 p = Ballistics::BallisticTrajectory({0, 500, 0}, {0, -200, 0}, 1, 0.005f);
    EXPECT_NEAR3(p, (Vec3{0, 500 - 138.629f - 4.905f, 0}), 0.01f);
    EXPECT_NEAR3(Ballistics::BallisticVelocity({0, -200, 0}, 1, 0.005f), (Vec3{0, -109.81f, 0}), 0.01f);
}

TEST(BallisticsTrajectory, VelocityIsTheDerivativeOfThePosition) {
    AmmunitionPreset ammo;  // a 7.62 mm ball round
    const float k = ammo.DragConstant();
    struct Case {
        Vec3 v0;
        float t;
    };
    const std::vector<Case> cases = {
        {{0, 0, 750}, 0.1f}, {{0, 0, 750}, 1.4f}, {{400, 300, -600}, 2.8f}, {{0, -900, 50}, 0.7f}, {{5, 2, 1}, 2}};
    const float h = 1e-3f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        const Vec3 ahead = Ballistics::BallisticTrajectory({}, c.v0, c.t + h, k);
        const Vec3 behind = Ballistics::BallisticTrajectory({}, c.v0, c.t - h, k);
        EXPECT_NEAR3(Ballistics::BallisticVelocity(c.v0, c.t, k), (ahead - behind) / (2 * h), 0.5f);
    }
}

TEST(Ballistics, DragConstantAndBlastRadii) {
    // 7.62 mm, 10.5 g: 0.1 · π · 0.00381² m² / 0.0105 kg.
    EXPECT_NEAR(Ballistics::DragConstant(7.62f, 10.5f), 4.3433e-4f, 1e-7f);
    EXPECT_EQ(Ballistics::DragConstant(7.62f, 0), 0);  // no mass: refused, not infinite
    EXPECT_EQ(Ballistics::DragConstant(0, 10.5f), 0);
    EXPECT_FLOAT_EQ(Ballistics::ExplosionRangeSimple(4), 2);
    EXPECT_FLOAT_EQ(Ballistics::HalfExplosionRangeSimple(4), 4);
    EXPECT_EQ(Ballistics::ExplosionRangeSimple(-1), 0);
}

TEST(BallisticsInterception, MeetsTargetsThatCanBeReached) {
    struct Case {
        const char* what;
        Vec3 pos, vel;
        float expected;  // s
    };
    const float s = 650;
    const std::vector<Case> cases = {
        {"stationary", {0, 0, 400}, {}, 400.0f / 650},
        {"keeping its distance, barely moving", {0, 0, 400}, {0, 0.01f, 0}, 400.0f / 650},
        {"approaching", {0, 0, 400}, {0, 0, -100}, 400.0f / 750},
        {"receding slower than the shot", {0, 0, 400}, {0, 0, 100}, 400.0f / 550},
        {"crossing", {0, 0, 400}, {100, 0, 0}, 400.0f / std::sqrt(650.0f * 650 - 100 * 100)},
        {"closing as fast as the shot", {0, 0, 400}, {0, 0, -650}, 400.0f / 1300},
        {"closing faster than the shot", {0, 0, 400}, {0, 0, -700}, 400.0f / 1350},
        {"receding nearly as fast", {0, 0, 400}, {0, 0, 649}, 400.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const float t = Ballistics::InterceptionTime(s, c.pos, c.vel);
        EXPECT_NEAR(t, c.expected, 1e-3f * c.expected);
        EXPECT_NEAR((c.pos + c.vel * t).Length(), s * t, 1e-3f * s * t);
    }
}

TEST(BallisticsInterception, ZeroWhenNoShotCanReachAndNeverNaN) {
    struct Case {
        const char* what;
        float speed;
        Vec3 pos, vel;
    };
    const float nan = std::nanf("");
    const std::vector<Case> cases = {
        {"outrunning the shot", 650, {0, 0, 400}, {0, 0, 700}},
        {"receding exactly as fast", 650, {0, 0, 400}, {0, 0, 650}},
        {"passing wide faster than the shot", 650, {0, 0, 400}, {2000, 0, 0}},
        {"no shot speed", 0, {0, 0, 400}, {}},
        {"already there", 650, {}, {100, 0, 0}},
        {"non-finite position", 650, {nan, 0, 400}, {}},
        {"non-finite speed", INFINITY, {0, 0, 400}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Ballistics::InterceptionTime(c.speed, c.pos, c.vel), 0);
    }
    // A sweep of directions and speeds around the shot speed: always finite and not
    // negative, and any time returned is a true meeting.
    for (int i = 0; i < 200; ++i) {
        const float a = float(i) * 0.37f;
        const Vec3 pos{std::cos(a) * 500, std::sin(a * 1.3f) * 200, std::sin(a) * 500};
        const Vec3 vel =
            Vec3{std::sin(a * 2.1f), std::cos(a * 0.7f), std::cos(a * 1.9f)}.Normalized() * (600 + float(i % 11) * 10);
        const float t = Ballistics::InterceptionTime(650, pos, vel);
        ASSERT_TRUE(std::isfinite(t) && t >= 0) << i;
        if (t > 0) {
            EXPECT_NEAR((pos + vel * t).Length(), 650 * t, 1e-3f * 650 * t) << i;
        }
    }
}

TEST(BallisticsHit, EffectiveArmorAndRicochetChanceByImpactAngle) {
    struct Case {
        float angle;   // degrees from the normal
        float armor;   // mm of a 10 mm plate seen along the flight path
        float chance;  // of glancing off with the default 50..80 degrees
    };
    const float inf = INFINITY;
    const std::vector<Case> cases = {
        {0, 10, 0},          {30, 11.547f, 0}, {50, 15.557f, 0},  {60, 20, 1.0f / 3},
        {65, 23.662f, 0.5f}, {80, 57.588f, 1}, {85, 114.737f, 1}, {89.95f, inf, 1},  // beyond grazing: cos 0.00087
        {90, inf, 1},        {135, inf, 1},                                          // from behind the surface
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const float a = Ballistics::EffectiveArmor(10, c.angle);
        if (std::isinf(c.armor)) {
            EXPECT_TRUE(std::isinf(a) && a > 0);
        } else {
            EXPECT_NEAR(a, c.armor, 1e-3f * c.armor);
        }
        EXPECT_NEAR(Ballistics::RicochetChance(50, 80, c.angle), c.chance, 1e-5f);
    }
    // Without armour a grazing impact still glances off.
    EXPECT_TRUE(std::isinf(Ballistics::EffectiveArmor(0, 90)));
    EXPECT_EQ(Ballistics::EffectiveArmor(0, 45), 0);
    // Equal angles are a step, not a division by zero.
    EXPECT_EQ(Ballistics::RicochetChance(70, 70, 69.9f), 0);
    EXPECT_EQ(Ballistics::RicochetChance(70, 70, 70), 1);
    EXPECT_EQ(Ballistics::RicochetChance(80, 50, 40), 0);
    EXPECT_EQ(Ballistics::RicochetChance(80, 50, 60), 1);
}

TEST(BallisticsHit, ImpactAngleIsMeasuredFromTheReversedNormal) {
    EXPECT_NEAR(Ballistics::ImpactAngle({0, 0, 1}, {0, 0, -1}), 0, 1e-3f);
    EXPECT_NEAR(Ballistics::ImpactAngle({0, 0, 1}, Vec3{0, 1, -1}.Normalized()), 45, 1e-3f);
    EXPECT_NEAR(Ballistics::ImpactAngle({0, 0, 1}, {0, 1, 0}), 90, 1e-3f);
    EXPECT_TRUE(Ballistics::IsGrazing(Ballistics::ImpactAngle({0, 0, 1}, {0, 1, 0})));
    EXPECT_FALSE(Ballistics::IsGrazing(89.9f));
}

TEST(BallisticsHit, PenetrationSpendsEnergyOnArmorAndThickness) {
    const AmmunitionPreset ammo;  // 10.5 g at 750 m/s: 2953 J, penetration 10 at the muzzle
    const float muzzle = ammo.KineticEnergy();
    EXPECT_NEAR(muzzle, 2953.125f, 1e-2f);
    // At half the energy the penetration halves.
    EXPECT_NEAR(Ballistics::PenetrationAt(10, muzzle / 2, muzzle), 5, 1e-4f);
    EXPECT_EQ(Ballistics::PenetrationAt(10, 100, 0), 0);  // no muzzle energy: nothing penetrated

    struct Case {
        const char* what;
        float armor, angle, thickness;
        float remaining;  // J
    };
    const std::vector<Case> cases = {
        // P = 10 through 4 mm head on and 2 mm behind it: 1 − 6/10 of the energy left.
        {"thin plate head on", 4, 0, 2, muzzle * 0.4f},
        // 4 mm at 60 degrees is 8 mm: 1 − 10/10, stopped inside.
        {"thin plate inclined", 4, 60, 2, 0},
        {"plate as thick as the penetration", 10, 0, 0, 0},
        {"grazing a thin plate", 1, 90, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const float a = Ballistics::EffectiveArmor(c.armor, c.angle);
        const float e = Ballistics::RemainingEnergy(muzzle, 10, a, c.thickness);
        EXPECT_TRUE(std::isfinite(e));
        EXPECT_NEAR(e, c.remaining, 1e-2f);
    }
    EXPECT_NEAR(Ballistics::SpeedFromEnergy(ammo.mass, muzzle * 0.25f), 375, 1e-2f);
    EXPECT_EQ(Ballistics::SpeedFromEnergy(ammo.mass, 0), 0);
    EXPECT_EQ(Ballistics::SpeedFromEnergy(0, 100), 0);
    // A ricochet keeps 0.7 of the speed at grazing, less the steeper the impact.
    EXPECT_NEAR(Ballistics::RicochetSpeed(600, 90), 420, 1e-3f);
    EXPECT_NEAR(Ballistics::RicochetSpeed(600, 60), 363.731f, 1e-2f);
}

TEST(AmmunitionPreset, LoadsEveryFieldAndLinksItsBullets) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    fs::create_directories(dir.File("presets"));
    dir.Write("presets/tracer.json", R"({"shader": "Unlit", "color": [1, 0.5, 0.2]})");
    dir.Write("presets/ammo.json", R"({
        "caliber": 12.7, "caseLength": 99, "mass": 46, "cartridgeMass": 117,
        "noRicochetAlpha": 45, "ricochetAlpha": 75, "defaultMuzzleVel": 890,
        "tracerColor": [1, 0.4, 0.1], "tracerMaterial": "presets/tracer", "trailMaterial": null,
        "tracerLength": 7, "tracerWidth": 0.6,
        "bullets": [
            {"name": "API", "penetration": 22, "fireMultiplier": 3, "tntMass": 0, "armorPiercing": true},
            {"name": "HE", "explosive": true, "fuze": true, "adjusting": true, "tracer": true, "armorPiercing": false}
        ]})");
    dir.Write("presets/bad.json", R"({"mass": 0, "noRicochetAlpha": 80, "ricochetAlpha": 50})");
    LogCapture log;
    Log::SetStderr(false);
    Assets assets(dir.path());
    const auto* a = assets.Get<AmmunitionPreset>("presets/ammo");
    ASSERT_NE(a, nullptr);
    // Impact effects are left out here; without them the ammunition loads but is not usable.
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error, "presets/ammo.json: /bulletHits"), 1) << log.Dump();
    EXPECT_FLOAT_EQ(a->caliber, 12.7f);
    EXPECT_FLOAT_EQ(a->caseLength, 99);
    EXPECT_FLOAT_EQ(a->mass, 46);
    EXPECT_FLOAT_EQ(a->cartridgeMass, 117);
    EXPECT_FLOAT_EQ(a->noRicochetAlpha, 45);
    EXPECT_FLOAT_EQ(a->ricochetAlpha, 75);
    EXPECT_FLOAT_EQ(a->defaultMuzzleVel, 890);
    EXPECT_EQ(a->tracerColor, (Color{1, 0.4f, 0.1f}));
    EXPECT_EQ(a->tracerMaterial, assets.Get<MaterialAsset>("presets/tracer"));
    EXPECT_EQ(a->trailMaterial, nullptr);
    EXPECT_FLOAT_EQ(a->tracerLength, 7);
    EXPECT_FLOAT_EQ(a->tracerWidth, 0.6f);
    ASSERT_EQ(a->bullets.size(), 2u);
    const auto& api = a->bullets[0];
    EXPECT_EQ(api.name, "API");
    EXPECT_FLOAT_EQ(api.penetration, 22);
    EXPECT_FLOAT_EQ(api.fireMultiplier, 3);
    EXPECT_FLOAT_EQ(api.tntMass, 0);
    EXPECT_FALSE(api.explosive || api.fuze || api.adjusting || api.tracer);
    const auto& he = a->bullets[1];
    EXPECT_TRUE(he.explosive && he.fuze && he.adjusting && he.tracer);
    EXPECT_FALSE(he.armorPiercing);
    EXPECT_FLOAT_EQ(he.penetration, 10);  // absent fields keep their defaults
    for (const auto& b : a->bullets) EXPECT_EQ(b.ammunition, a);
    EXPECT_NEAR(a->KineticEnergy(), 890.0f * 890 * 46 / 2000, 0.1f);

    // Values the bullets cannot fly or hit with are reported by file and still load.
    const auto* bad = assets.Get<AmmunitionPreset>("presets/bad");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "presets/bad.json: /mass"), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Warning, "ricochetAlpha 50 is below noRicochetAlpha 80"), 1) << log.Dump();
    EXPECT_EQ(bad->DragConstant(), 0);
    EXPECT_EQ(bad->bullets.size(), 3u);  // the default belt of three slots
    Log::SetStderr(true);
}

}  // namespace
}  // namespace propwash
