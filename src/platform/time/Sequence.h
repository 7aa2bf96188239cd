#pragma once
// Sequences: C++20 coroutines that wait and resume on the scene's clock.
//
//   Sequence Ignite() { spark = true; co_await Wait(1.5f); running = true; }
//   ... StartSequence(Ignite());
//
// A sequence belongs to the component that started it. It runs at once up to its
// first wait, is resumed between frames once its wait is over, is held while its
// owner is inactive or disabled, and is destroyed with its owner.

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace propwash {

class Sequence {
public:
    struct promise_type {
        enum class WaitKind { None, Scaled, Unscaled, Frame, Until };
        WaitKind waitKind = WaitKind::None;
        double waitSeconds = 0;  ///< s still to wait (set by the awaiter, consumed by the scheduler)
        std::function<bool()> until;
        std::exception_ptr error;

        Sequence get_return_object() { return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Sequence() {
        if (h_) h_.destroy();
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    Handle handle() const { return h_; }
    bool done() const { return !h_ || h_.done(); }

private:
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    Sequence::promise_type::WaitKind kind;
    double seconds;
    std::function<bool()> until;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept {
        h.promise().waitKind = kind;
        h.promise().waitSeconds = seconds;
        h.promise().until = std::move(until);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits `seconds` of game time (stretched by slow motion, held by pause).
inline detail::WaitAwaiter Wait(double seconds) { return {Sequence::promise_type::WaitKind::Scaled, seconds, {}}; }
/// Waits `seconds` of real time, whatever the time scale.
inline detail::WaitAwaiter WaitRealtime(double seconds) {
    return {Sequence::promise_type::WaitKind::Unscaled, seconds, {}};
}
/// Waits until the next frame.
inline detail::WaitAwaiter NextFrame() { return {Sequence::promise_type::WaitKind::Frame, 0, {}}; }
/// Waits until `condition` is true, checked once a frame.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {Sequence::promise_type::WaitKind::Until, 0, std::move(condition)};
}

}  // namespace propwash
