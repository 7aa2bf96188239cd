#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/NullRenderBackend.h"
#include "support/Approx.h"

namespace propwash {
namespace {

float Tan(float degrees) { return std::tan(degrees * kDegToRad); }

CameraView View(float fov = 60) {
    CameraView v;
    v.fieldOfView = fov;
    v.pixelWidth = 1280;
    v.pixelHeight = 720;
    return v;
}

TEST(CameraViewTest, PointsLandWhereTheFrameSays) {
    struct Case {
        const char* what;
        Vec3 point;
        float x, y;  // expected pixel, or NAN for "just the side checked below"
        int side;    // -1 left of / below centre, +1 right / above, 0 on it
        int vertical;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, 10}, 640, 360, 0, 0}, {"to the right", {1, 0, 10}, NAN, 360, +1, 0},
        {"to the left", {-1, 0, 10}, NAN, 360, -1, 0},  {"above", {0, 1, 10}, 640, NAN, 0, +1},
        {"below", {0, -1, 10}, 640, NAN, 0, -1},
    };
    CameraView v = View();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 s = v.WorldToScreen(c.point);
        EXPECT_NEAR(s.z, 10, 1e-4f) << "depth along the view axis";
        if (!std::isnan(c.x)) {
            EXPECT_NEAR(s.x, c.x, 1e-3f);
        }
        if (!std::isnan(c.y)) {
            EXPECT_NEAR(s.y, c.y, 1e-3f);
        }
        if (c.side) {
            EXPECT_EQ(s.x > 640, c.side > 0);
        }
        if (c.vertical) {
            EXPECT_EQ(s.y > 360, c.vertical > 0);
        }
    }
}

TEST(CameraViewTest, BehindTheCameraIsReportedAndMirrored) {
    CameraView v = View();
    Vec3 behind = v.WorldToScreen({0, 0, -10});
    EXPECT_LT(behind.z, 0);
    // Behind and to the left comes out right of centre, so a marker pulled to the
    // screen edge points the way the player must turn the other way round.
    Vec3 behindLeft = v.WorldToScreen({-3, 0, -10});
    EXPECT_LT(behindLeft.z, 0);
    EXPECT_GT(behindLeft.x, 640);
    EXPECT_FALSE(v.Sees({0, 0, -10}));
    EXPECT_TRUE(v.Sees({0, 0, 10}));
}

TEST(CameraViewTest, FieldOfViewSetsWhereTheEdgesAre) {
    // A point at half the vertical field of view above the axis sits on the top
    // edge whatever the field of view; one at half the horizontal field (which the
    // aspect widens) sits on the right edge.
    for (float fov : {20.0f, 45.0f, 60.0f, 90.0f, 150.0f}) {
        SCOPED_TRACE(fov);
        CameraView v = View(fov);
        float h = Tan(fov / 2);
        EXPECT_NEAR(v.WorldToScreen({0, 10 * h, 10}).y, 720, 0.01f);
        EXPECT_NEAR(v.WorldToScreen({0, -10 * h, 10}).y, 0, 0.01f);
        EXPECT_NEAR(v.WorldToScreen({10 * h * 1280.0f / 720.0f, 0, 10}).x, 1280, 0.05f);
    }
    // Zooming in (a narrower field) pushes an off-axis point further from the centre.
    Vec3 p{1, 1, 20};
    EXPECT_GT(View(25).WorldToScreen(p).x, View(60).WorldToScreen(p).x);
}

TEST(CameraViewTest, MatricesAgreeWithTheDirectProjection) {
    CameraView v = View(70);
    v.position = {100, 50, -20};
    v.rotation = Quat::Euler(10, 35, -5);
    v.nearClip = 0.5f;
    v.farClip = 2000;
    Mat4 clip = v.ProjectionMatrix() * v.ViewMatrix();
    for (Vec3 local : {Vec3{0, 0, 10}, Vec3{3, -2, 40}, Vec3{-30, 12, 300}}) {
        Vec3 world = v.position + v.rotation * local;
        Vec4 c = clip * Vec4{world.x, world.y, world.z, 1};
        Vec3 s = v.WorldToScreen(world);
        EXPECT_NEAR((c.x / c.w + 1) * 0.5f * 1280, s.x, 0.05f);
        EXPECT_NEAR((c.y / c.w + 1) * 0.5f * 720, s.y, 0.05f);
        EXPECT_NEAR(c.w, s.z, 1e-2f);
    }
    auto ndcDepth = [&](float depth) {
        Vec3 w = v.position + v.rotation * Vec3{0, 0, depth};
        Vec4 c = clip * Vec4{w.x, w.y, w.z, 1};
        return c.z / c.w;
    };
    EXPECT_NEAR(ndcDepth(v.nearClip), -1, 1e-3f);
    EXPECT_NEAR(ndcDepth(v.farClip), 1, 1e-3f);
}

TEST(CameraViewTest, ScreenToRayInvertsWorldToScreen) {
    CameraView v = View(50);
    v.position = {5, 2, 1};
    v.rotation = Quat::Euler(-15, 120, 0);
    for (Vec3 pixel : {Vec3{640, 360, 0}, Vec3{0, 0, 0}, Vec3{1280, 720, 0}, Vec3{300, 500, 0}}) {
        Ray r = v.ScreenToRay(pixel);
        EXPECT_NEAR(r.direction.Length(), 1, 1e-5f);
        Vec3 back = v.WorldToScreen(r.origin + r.direction * 37);
        EXPECT_NEAR(back.x, pixel.x, 0.05f);
        EXPECT_NEAR(back.y, pixel.y, 0.05f);
        EXPECT_NEAR(v.WorldToScreen(r.origin).z, v.nearClip, 1e-4f) << "the ray starts on the near plane";
    }
}

TEST(CameraComponentTest, ProjectsFromItsObjectPose) {
    Scene scene;
    GameObject* o = scene.Create("Camera");
    auto* cam = o->Add<Camera>();
    o->transform().SetEulerAngles({0, 90, 0});  // now looking along +x
    Vec3 s = cam->WorldToScreen({10, 0, 0});
    EXPECT_NEAR(s.x, Camera::headlessWidth / 2.0f, 1e-3f) << "headless screen size without a backend";
    EXPECT_NEAR(s.y, Camera::headlessHeight / 2.0f, 1e-3f);
    EXPECT_NEAR(s.z, 10, 1e-4f);
    EXPECT_GT(cam->WorldToScreen({10, 0, -1}).x, Camera::headlessWidth / 2.0f) << "-z is to the right looking along +x";

    o->transform().SetPosition({10, 0, -10});
    EXPECT_NEAR(cam->WorldToScreen({10, 0, 0}).z, 0, 1e-4f) << "follows the moved object";
}

TEST(CameraComponentTest, UsesTheBackendScreenAndKeepsItsSettingsSane) {
    NullRenderBackend backend(800, 600);
    SceneServices services;
    services.render = &backend;
    Scene scene(services);
    auto* cam = scene.Create("Camera")->Add<Camera>();
    EXPECT_EQ(cam->pixelWidth(), 800);
    EXPECT_NEAR(cam->aspect(), 800.0f / 600.0f, 1e-6f);
    EXPECT_NEAR(cam->WorldToScreen({0, 0, 5}).x, 400, 1e-3f);

    cam->SetFieldOfView(0);
    EXPECT_EQ(cam->fieldOfView(), 1);
    cam->SetFieldOfView(500);
    EXPECT_EQ(cam->fieldOfView(), 179);
    cam->SetFarClip(0.01f);
    EXPECT_GT(cam->farClip(), cam->nearClip());
    EXPECT_EQ(backend.Find(cam->cameraId())->settings.farClip, cam->farClip()) << "changes reach the backend";

    LogCapture log;
    Log::SetStderr(false);
    cam->SetFieldOfView(NAN);
    Log::SetStderr(true);
    EXPECT_EQ(cam->fieldOfView(), 60);
    EXPECT_EQ(log.Count(LogLevel::Error, "Camera"), 1) << log.Dump();
}

}  // namespace
}  // namespace propwash
