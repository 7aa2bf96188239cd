#include "platform/core/Transform.h"

#include <gtest/gtest.h>

#include "platform/core/Scene.h"

namespace propwash {
namespace {

// The one-walk pose must agree to the bit with the separate reads, which the
// physics and the flight model mix freely.
TEST(Transform, PositionAndRotationInOneWalkMatchTheSeparateReads) {
    Scene scene;
    GameObject* o = nullptr;
    for (int i = 1; i <= 5; ++i) {
        o = scene.Create("n", o);
        float f = float(i);
        o->transform().SetLocalPose({f, -2 * f, 0.5f * f}, Quat::Euler(13 * f, -29 * f, 7 * f));
        o->transform().SetLocalScale({1 + 0.1f * f, 1, 1 - 0.07f * f});
    }
    for (Transform* t = &o->transform(); t; t = t->parent()) {
        Vec3 p;
        Quat q;
        t->GetPositionAndRotation(p, q);
        EXPECT_EQ(p, t->position());
        EXPECT_EQ(q, t->rotation());
    }
}

}  // namespace
}  // namespace propwash
