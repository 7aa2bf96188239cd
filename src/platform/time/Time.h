#pragma once
// Scene time. Game time and frame time follow the time scale: 0 pauses, and slow
// motion goes down to 0.1. Physics steps are fixed at 0.02 s of game time.

#include <cstdint>

namespace propwash {

struct Time {
    static constexpr float fixedDeltaTime = 0.02f;  ///< s of game time per physics step
    static constexpr float minSlowMotion = 0.1f;    ///< smallest time scale that still runs
    static constexpr float maxTimeScale = 100.0f;
    static constexpr int maxStepsPerFrame = 5;

    float deltaTime = 0;          ///< s, this frame's scaled time
    float unscaledDeltaTime = 0;  ///< s, this frame's real time
    double time = 0;              ///< s of game time since the scene started (scaled)
    double unscaledTime = 0;      ///< s of real time since the scene started
    double fixedTime = 0;         ///< s of game time at the current physics step
    float timeScale = 1;          ///< game time per real time: 0 pauses, 1 real time
    int64_t frameCount = 0;
    int64_t stepCount = 0;
    bool inStep = false;  ///< true while the physics step runs

    /// Sets the time scale: 0 or below pauses, (0, 0.1) becomes 0.1, above 100 becomes 100.
    /// A non-finite value is refused and the scale is kept. Returns the scale now in force.
    float SetTimeScale(float scale);
    bool paused() const { return timeScale == 0; }
};

}  // namespace propwash
