#include "platform/sound/SoundBackend.h"

#include <algorithm>

namespace propwash {

SoundBackend::~SoundBackend() = default;

float RollOffGain(RollOff model, float minDistance, float maxDistance, float distance) {
    float lo = std::max(minDistance, 0.0f);
    float hi = std::max(maxDistance, lo);
    float d = std::max(distance, 0.0f);
    if (d <= lo) return 1;
    switch (model) {
        case RollOff::Logarithmic:
            return lo > 0 ? lo / std::min(d, hi) : 0.0f;
        case RollOff::Linear:
            return hi > lo ? std::clamp(1 - (d - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f;
    }
    return 1;
}

}  // namespace propwash
