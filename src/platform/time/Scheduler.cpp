#include "platform/time/Scheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"

namespace propwash {

TimerId Scheduler::Every(Component& owner, double interval, std::function<void()> fn, double firstDelay) {
    TimerId id = nextId_++;
    timers_.push_back({id, &owner, interval, firstDelay < 0 ? interval : firstDelay, std::move(fn), frame_});
    return id;
}

std::size_t Scheduler::timerCount() const {
    return std::size_t(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.fn && t.owner.get(); }));
}

std::size_t Scheduler::sequenceCount() const {
    return std::size_t(
        std::count_if(sequences_.begin(), sequences_.end(), [](const Running& r) { return r.owner.get(); }));
}

void Scheduler::Cancel(TimerId id) {
    for (auto& t : timers_)
        if (t.id == id) t.fn = nullptr;
}

void Scheduler::Start(Component& owner, Sequence sequence) {
    if (sequence.done()) return;
    sequences_.push_back({&owner, std::move(sequence), 0, frame_});
    if (!Resume(owner.scene(), sequences_.size() - 1, frame_)) sequences_.back().owner.Reset();
}

void Scheduler::CancelSequences(const Component& owner) {
    for (auto& s : sequences_)
        if (s.owner.get() == &owner) s.owner.Reset();
}

void Scheduler::CancelAll(const Component& owner) {
    CancelSequences(owner);
    for (auto& t : timers_)
        if (t.owner.get() == &owner) t.fn = nullptr;
}

bool Scheduler::Resume(Scene& scene, std::size_t i, int64_t frame) {
    Sequence::Handle h = sequences_[i].sequence.handle();
    h.resume();
    auto& p = h.promise();
    if (p.error) {
        std::exception_ptr e = std::exchange(p.error, nullptr);
        if (Component* c = sequences_[i].owner.get()) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                scene.ReportFault(*c, "sequence", ex.what());
            }
        }
        return false;
    }
    if (h.done()) return false;
    sequences_[i].remaining = p.waitSeconds;
    sequences_[i].waitFrame = frame;
    return true;
}

void Scheduler::Run(Scene& scene, const Time& time) {
    frame_ = time.frameCount;
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        if (!timers_[i].fn) continue;
        Component* owner = timers_[i].owner.get();
        if (!owner) {
            timers_[i].fn = nullptr;
            continue;
        }
        if (!owner->isActiveAndEnabled() || timers_[i].armedFrame == frame_) continue;
        timers_[i].remaining -= time.deltaTime;
        if (timers_[i].remaining > 1e-6) continue;
        if (timers_[i].interval > 0) timers_[i].remaining += timers_[i].interval;
        // Copy: the callback may add timers (which moves the vector) or cancel this one.
        auto fn = timers_[i].fn;
        bool once = timers_[i].interval <= 0;
        if (once) timers_[i].fn = nullptr;
        scene.Guarded(*owner, "timer", fn);
    }
    std::erase_if(timers_, [](const Timer& t) { return !t.fn; });

    for (std::size_t i = 0; i < sequences_.size(); ++i) {
        Component* owner = sequences_[i].owner.get();
        if (!owner) continue;
        if (!owner->isActiveAndEnabled() || sequences_[i].waitFrame == frame_) continue;
        auto& p = sequences_[i].sequence.handle().promise();
        using K = Sequence::promise_type::WaitKind;
        bool due = true;
        switch (p.waitKind) {
            case K::Scaled:
                sequences_[i].remaining -= time.deltaTime;
                due = sequences_[i].remaining <= 1e-6;
                break;
            case K::Unscaled:
                sequences_[i].remaining -= time.unscaledDeltaTime;
                due = sequences_[i].remaining <= 1e-6;
                break;
            case K::Until: {
                bool ok = false;
                scene.Guarded(*owner, "sequence condition", [&] { ok = p.until(); });
                due = ok;
                break;
            }
            default:
                break;
        }
        if (!due) continue;
        if (!Resume(scene, i, frame_)) sequences_[i].owner.Reset();
    }
    std::erase_if(sequences_, [](const Running& r) { return !r.owner.get(); });
}

}  // namespace propwash
