#include <gtest/gtest.h>

#include <cmath>

#include "WorldScene.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

namespace propwash {
namespace {

/// A scene with a camera and a sky, started with the given settings.
struct SkyScene {
    explicit SkyScene(float hour, float viewRange = 0) {
        if (hour == std::floor(hour))
            w.settings.SetInt("Hour", int(hour));
        else
            w.settings.SetFloat("Hour", hour);
        if (viewRange > 0) w.settings.SetFloat("MaxViewRange", viewRange);
        camera = w.scene.Create("Camera")->Add<Camera>();
        sky = w.scene.Create("Sky")->Add<Sky>();
        w.Frame();
    }
    test::WorldScene w;
    Camera* camera = nullptr;
    Sky* sky = nullptr;
};

struct SunCase {
    const char* name;
    float hour;
    bool up;  ///< above the horizon
};
class SunByHour : public ::testing::TestWithParam<SunCase> {};

TEST_P(SunByHour, StandsAboveTheHorizonByDayAndBelowByNight) {
    const SunCase& c = GetParam();
    SkyScene s(c.hour);
    Light* sun = s.sky->sun();
    ASSERT_NE(sun, nullptr);
    const LightDesc* desc = s.w.render.Find(sun->lightId());
    ASSERT_NE(desc, nullptr) << "the sun reaches the renderer";
    // A light shining down comes from a sun above the horizon.
    EXPECT_EQ(sun->direction().y < 0, c.up);
    EXPECT_EQ(s.sky->SunElevation(c.hour) > 0, c.up);
    if (c.up)
        EXPECT_GT(desc->settings.intensity, 0);
    else
        EXPECT_EQ(desc->settings.intensity, 0);
}

INSTANTIATE_TEST_SUITE_P(Hours, SunByHour,
                         ::testing::Values(SunCase{"midnight", 0, false}, SunCase{"small_hours", 3.5f, false},
                                           SunCase{"morning", 8, true}, SunCase{"mission_morning", 10.5f, true},
                                           SunCase{"noon", 12, true}, SunCase{"evening", 17, true},
                                           SunCase{"late_night", 23, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Sky, RisesInTheEastAndSetsInTheWest) {
    SkyScene s(12);
    EXPECT_GT(s.sky->SunDirection(7).x, 0.5f);
    EXPECT_LT(s.sky->SunDirection(17).x, -0.5f);
    EXPECT_NEAR(s.sky->SunElevation(12), s.sky->noonElevation, 0.1f);
}

TEST(Sky, DawnAndDuskReddenTheHorizonAndNightDarkensTheSky) {
    SkyScene s(12);
    auto redness = [](Color c) { return c.r - c.b; };
    const EnvironmentSettings noon = s.sky->EnvironmentAt(12, 12000);
    const EnvironmentSettings midnight = s.sky->EnvironmentAt(0, 12000);
    for (float hour : {6.0f, 18.0f}) {
        EnvironmentSettings e = s.sky->EnvironmentAt(hour, 12000);
        EXPECT_GT(redness(e.skyHorizon), redness(noon.skyHorizon) + 0.3f) << "hour " << hour;
    }
    EXPECT_LT(midnight.skyZenith.b, noon.skyZenith.b * 0.2f);
    EXPECT_LT(midnight.ambient.g, noon.ambient.g * 0.3f);
}

TEST(Sky, ViewRangeSetsTheHazeAndTheCameraFarClip) {
    SkyScene s(10.5f, 8000);
    EnvironmentSettings e = s.w.render.environment();
    EXPECT_FLOAT_EQ(e.viewRange, 8000);
    EXPECT_GT(e.hazeStart, 0);
    EXPECT_LT(e.hazeStart, 8000);
    EXPECT_FLOAT_EQ(s.camera->farClip(), 8000);
    // Someone else changes the clip: the sky puts it back next frame.
    s.camera->SetFarClip(500);
    s.w.Frame();
    EXPECT_FLOAT_EQ(s.camera->farClip(), 8000);

    SkyScene byDefault(12);
    EXPECT_FLOAT_EQ(byDefault.w.render.environment().viewRange, Sky::defaultViewRange);
    EXPECT_FLOAT_EQ(byDefault.camera->farClip(), Sky::defaultViewRange);
}

TEST(Sea, LiesAtSeaLevelUnderTheCameraAndReachesPastTheViewRange) {
    test::WorldScene w;
    w.settings.SetFloat("MaxViewRange", 9000);
    Camera* cam = w.scene.Create("Camera")->Add<Camera>();
    cam->transform().SetPosition({1234, 800, -5678});
    SeaSurface* sea = w.scene.Create("Sea surface")->Add<SeaSurface>();
    w.Frame();
    auto* r = sea->gameObject().Get<MeshRenderer>();
    ASSERT_TRUE(r && r->mesh());
    const RendererDesc* desc = w.render.Find(r->rendererId());
    ASSERT_NE(desc, nullptr);
    ASSERT_TRUE(desc->material);
    EXPECT_LT(desc->material->color.a, 1);
    EXPECT_EQ(desc->material->blend, BlendMode::Transparent);

    auto coversView = [&] {
        const Bounds b = r->mesh()->ComputeBounds();
        const Vec3 lo = r->transform().TransformPoint(b.min), hi = r->transform().TransformPoint(b.max);
        const Vec3 c = cam->transform().position();
        EXPECT_FLOAT_EQ(lo.y, 0);
        EXPECT_FLOAT_EQ(hi.y, 0);
        EXPECT_LE(lo.x, c.x - 9000);
        EXPECT_GE(hi.x, c.x + 9000);
        EXPECT_LE(lo.z, c.z - 9000);
        EXPECT_GE(hi.z, c.z + 9000);
    };
    coversView();
    cam->transform().SetPosition({-40000, 300, 25000});
    w.Frame();
    coversView();
}

}  // namespace
}  // namespace propwash
