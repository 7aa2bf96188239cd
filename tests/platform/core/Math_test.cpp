#include "platform/core/Math.h"

#include <gtest/gtest.h>

#include "platform/core/Transform.h"
#include "support/Approx.h"

namespace propwash {
namespace {

TEST(Quat, AxesFollowTheFrameConvention) {
    struct Case {
        Vec3 euler, in, out;
        const char* why;
    } cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}, "positive yaw turns forward towards right"},
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}, "positive pitch about x puts the nose down"},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}, "positive roll about z lifts the right wing"},
        // Euler order: z first, then x, then y.
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}, "pitch then yaw"},
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}, "roll then yaw"},
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}, "roll then pitch"},
    };
    for (auto& c : cases) EXPECT_NEAR3(Quat::Euler(c.euler) * c.in, c.out, 1e-5f) << c.why;
}

TEST(Quat, EulerAnglesRoundTrip) {
    Vec3 cases[] = {{10, 20, 30}, {-45, 170, 5}, {80, -100, 60}, {0, 0, 0}, {30, 0, 181}, {89.9f, 30, 0}};
    for (Vec3 e : cases) {
        Quat q = Quat::Euler(e);
        Quat back = Quat::Euler(q.EulerAngles());
        EXPECT_TRUE(test::Near(q, back, 0.05f)) << e;
    }
}

TEST(Quat, LookAndFromTo) {
    Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {0.3f, 0.5f, -0.8f}, {0, 1, 0}, {0, -1, 0}};
    for (Vec3 d : dirs) {
        EXPECT_NEAR3(Quat::LookRotation(d) * Vec3::Forward(), d.Normalized(), 1e-5f);
        EXPECT_NEAR3(Quat::FromToRotation(Vec3::Forward(), d) * Vec3::Forward(), d.Normalized(), 1e-5f);
    }
    Quat q = Quat::LookRotation({1, 0, 0});
    EXPECT_NEAR3(q * Vec3::Up(), Vec3::Up(), 1e-5f) << "up stays up when looking level";
}

}  // namespace
}  // namespace propwash
