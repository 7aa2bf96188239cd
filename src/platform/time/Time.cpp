#include "platform/time/Time.h"

#include <cmath>

#include "platform/core/Log.h"

namespace propwash {

float Time::SetTimeScale(float scale) {
    if (!std::isfinite(scale)) {
        Log::Error("time scale: refused a non-finite value");
        return timeScale;
    }
    if (scale <= 0)
        timeScale = 0;
    else if (scale < minSlowMotion)
        timeScale = minSlowMotion;
    else if (scale > maxTimeScale)
        timeScale = maxTimeScale;
    else
        timeScale = scale;
    return timeScale;
}

}  // namespace propwash
