#include "flight/SimplifiedAirfoil.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"

namespace propwash {

float SimplifiedAirfoil::ClSymmetric(float aoa) {
    float a = std::fabs(aoa);
    if (a < 20) return aoa / 20;
    float t = std::clamp((a - 20) / 160, 0.0f, 1.0f);
    return aoa < 0 ? -t : t;
}

float SimplifiedAirfoil::CdSymmetric(float aoa) { return 1.01f - std::cos(aoa * kPi / 90); }

}  // namespace propwash
