#include "platform/render/gl/ShadowMap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace propwash::test {
namespace {

CameraView ViewAt(Vec3 position, Quat rotation) {
    CameraView v;
    v.position = position;
    v.rotation = rotation;
    v.fieldOfView = 60;
    v.nearClip = 0.3f;
    v.farClip = 5000;
    v.pixelWidth = 1280;
    v.pixelHeight = 720;
    return v;
}

Vec3 Project(const Mat4& m, Vec3 p) {
    Vec4 c = m * Vec4{p.x, p.y, p.z, 1};
    return {c.x / c.w, c.y / c.w, c.z / c.w};
}

TEST(ShadowMapFit, TheNearPartOfTheViewLiesInsideTheMapForAnySunAndHeading) {
    const float distance = 150;
    struct Case {
        Vec3 sun;
        Vec3 cameraEuler;  ///< degrees
    };
    const Case cases[] = {{{-1, -1, 0.5f}, {0, 0, 0}},
                          {{0, -1, 0}, {30, 120, 0}},          // sun straight down
                          {{0.2f, -0.1f, 1}, {-10, 250, 40}},  // low sun, banked camera
                          {{0, 1, 0}, {0, 45, 0}}};            // from below: still a valid map
    for (const Case& c : cases) {
        CameraView view = ViewAt({100, 1500, -40}, Quat::Euler(c.cameraEuler));
        Mat4 fit = ShadowMap::Fit(view, c.sun, distance, 2048);
        float tanY = std::tan(30 * kDegToRad), tanX = tanY * view.aspect();
        for (float d : {view.nearClip, distance})
            for (float sx : {-1.0f, 1.0f})
                for (float sy : {-1.0f, 1.0f}) {
                    Vec3 corner = view.position + view.rotation * Vec3{sx * tanX * d, sy * tanY * d, d};
                    Vec3 p = Project(fit, corner);
                    EXPECT_LE(std::fabs(p.x), 1.0f) << "sun " << c.sun.x << "," << c.sun.y << " d " << d;
                    EXPECT_LE(std::fabs(p.y), 1.0f);
                    EXPECT_GT(p.z, -1.0f);
                    EXPECT_LT(p.z, 1.0f);
                }
        // A caster between the view and the sun, well outside the view, still lands in the map's depth.
        Vec3 towardsSun = -c.sun.Normalized();
        Vec3 caster = view.position + view.rotation * Vec3{0, 0, distance * 0.5f} + towardsSun * 300;
        EXPECT_GT(Project(fit, caster).z, -1.0f);
    }
}

TEST(ShadowMapFit, MovingTheCameraShiftsTheMapByWholeTexels) {
    const int size = 1024;
    Vec3 sun{-1, -2, 0.7f};
    Quat heading = Quat::Euler(10, 35, 0);
    Mat4 before = ShadowMap::Fit(ViewAt({0, 50, 0}, heading), sun, 150, size);
    Vec3 world{12.3f, 0, 40.7f};
    Vec3 a = Project(before, world);
    for (Vec3 step : {Vec3{0.37f, 0, 0}, Vec3{0, 0.11f, 2.9f}, Vec3{-5.3f, 1.2f, 0.4f}}) {
        Mat4 after = ShadowMap::Fit(ViewAt(Vec3{0, 50, 0} + step, heading), sun, 150, size);
        Vec3 b = Project(after, world);
        for (float shift : {(b.x - a.x) * size / 2, (b.y - a.y) * size / 2})
            EXPECT_NEAR(shift, std::round(shift), 0.02f) << "a world point moved by part of a texel";
    }
}

}  // namespace
}  // namespace propwash::test
