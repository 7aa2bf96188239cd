#include "flight/SurfaceShape.h"

#include <cmath>

#include "flight/math/Mathv.h"
#include "platform/core/Transform.h"

namespace propwash {

float SignShapeBySide(Transform& shape, const Transform* top, bool fin) {
    const Vec3 s = shape.localScale();
    float side = 1;
    if (!fin) side = Mathv::SignNoZero(top ? top->InverseTransformPoint(shape.position()).x : s.x);
    shape.SetLocalScale({side * std::fabs(s.x), 1, s.z});
    return side;
}

float TaperedArea(Vec3 shapeScale, float tipWidth) {
    return std::fabs(shapeScale.x) * shapeScale.z * 0.5f * (tipWidth / 100 + 1);
}

}  // namespace propwash
