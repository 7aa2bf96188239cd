#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace propwash {

Component::~Component() = default;

const std::string& Component::DisplayName() const { return gameObject_->name(); }

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (gameObject_) scene().UpdateLiveness(*this);
}

bool Component::isActiveAndEnabled() const { return live_; }

TimerId Component::Every(double interval, std::function<void()> fn, double firstDelay) {
    return scene().scheduler().Every(*this, interval, std::move(fn), firstDelay);
}

TimerId Component::After(double delay, std::function<void()> fn) {
    return scene().scheduler().After(*this, delay, std::move(fn));
}

void Component::CancelTimer(TimerId id) { scene().scheduler().Cancel(id); }

void Component::StartSequence(Sequence sequence) { scene().scheduler().Start(*this, std::move(sequence)); }

void Component::StopSequences() { scene().scheduler().CancelSequences(*this); }

}  // namespace propwash
