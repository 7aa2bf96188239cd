#pragma once
// The scene's timers and sequences, each owned by a component.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Object.h"
#include "platform/time/Sequence.h"

namespace propwash {

class Component;
class Scene;
struct Time;

using TimerId = uint64_t;

class Scheduler {
public:
    /// Calls `fn` every `interval` s of game time, first after `firstDelay` s
    /// (interval when negative). An interval of 0 or less fires once.
    TimerId Every(Component& owner, double interval, std::function<void()> fn, double firstDelay = -1);
    TimerId After(Component& owner, double delay, std::function<void()> fn) {
        return Every(owner, 0, std::move(fn), delay);
    }
    void Cancel(TimerId id);
    /// Runs the sequence up to its first wait and keeps it.
    void Start(Component& owner, Sequence sequence);
    /// Drops every sequence of `owner`.
    void CancelSequences(const Component& owner);
    /// Drops every timer and sequence of `owner`.
    void CancelAll(const Component& owner);
    /// Fires due timers and resumes due sequences. Called once a frame by the scene.
    void Run(Scene& scene, const Time& time);

    /// Timers and sequences still pending (cancelled ones are dropped lazily).
    std::size_t timerCount() const;
    std::size_t sequenceCount() const;

private:
    struct Timer {
        TimerId id;
        Ref<Component> owner;
        double interval;           ///< s of game time between firings; 0 or less fires once
        double remaining;          ///< s of game time until it fires, counted down while its owner is live
        std::function<void()> fn;  ///< empty once cancelled
        int64_t armedFrame;        ///< frame it was set in: that frame's time is not counted
    };
    struct Running {
        Ref<Component> owner;
        Sequence sequence;
        double remaining = 0;   ///< s still to wait
        int64_t waitFrame = 0;  ///< frame the wait began in: that frame's time is not counted
    };
    /// Resumes the sequence at `i` until its next wait; false when it has ended.
    bool Resume(Scene& scene, std::size_t i, int64_t frame);
    int64_t frame_ = 0;

    std::vector<Timer> timers_;
    std::vector<Running> sequences_;
    TimerId nextId_ = 1;
};

}  // namespace propwash
