#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/Fault.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace propwash {
namespace {

Vec3 SafeInverseScale(Vec3 s) {
    auto inv = [](float v) { return std::fabs(v) > 1e-12f ? 1.0f / v : 0.0f; };
    return {inv(s.x), inv(s.y), inv(s.z)};
}

}  // namespace

Transform& Transform::child(int i) const { return *At(children_, i); }

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& c = parent_->children_;
    return int(std::find(c.begin(), c.end(), this) - c.begin());
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    if (const int n = owner_->physicsCollidersBelow_)
        for (Transform* t = parent_; t; t = t->parent_) t->owner_->physicsCollidersBelow_ -= n;
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    parent_ = nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) return true;
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error(Cat(owner_->name(), ": cannot be parented under its own child ", newParent->owner_->name()));
        return false;
    }
    if (newParent && &newParent->owner_->scene() != &owner_->scene()) {
        Log::Error(Cat(owner_->name(), ": cannot be parented to an object of another scene"));
        return false;
    }
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    bool wasActive = owner_->activeInHierarchy();
    DetachFromParent();
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    if (const int n = owner_->physicsCollidersBelow_)
        for (Transform* t = parent_; t; t = t->parent_) t->owner_->physicsCollidersBelow_ += n;
    if (keepWorld) {
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3::One();
        localScale_ = Scale(ws, SafeInverseScale(ps));
        SetPose(wp, wr);
    } else {
        NoteMoved();
    }
    owner_->OnHierarchyActiveMaybeChanged(wasActive);
    return true;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!t->parent_) return nullptr;
            t = t->parent_;
            continue;
        }
        const Transform* found = nullptr;
        for (Transform* c : t->children_)
            if (c->owner_->name() == part) {
                found = c;
                break;
            }
        if (!found) return nullptr;
        t = found;
    }
    return const_cast<Transform*>(t);
}

void Transform::NoteMoved() {
    poseVersion_++;
    if (movedSlot_ == kNotMoved) owner_->scene().NoteMoved(*this);
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    NoteMoved();
}

void Transform::SetLocalRotation(Quat q) {
    localRotation_ = q.Normalized();
    NoteMoved();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    NoteMoved();
}

void Transform::SetLocalPose(Vec3 p, Quat q) {
    localPosition_ = p;
    localRotation_ = q.Normalized();
    NoteMoved();
}

Vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::GetPositionAndRotation(Vec3& worldPosition, Quat& worldRotation) const {
    Vec3 p = localPosition_;
    Quat q = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_) {
        p = t->localPosition_ + t->localRotation_ * Scale(t->localScale_, p);
        q = t->localRotation_ * q;
    }
    worldPosition = p;
    worldRotation = q;
}

Quat Transform::rotation() const {
    Quat q = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
    return q;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s = Scale(t->localScale_, s);
    return s;
}

void Transform::SetPosition(Vec3 world) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world); }

void Transform::SetRotation(Quat world) { SetLocalRotation(parent_ ? parent_->rotation().Inverse() * world : world); }

void Transform::SetPose(Vec3 worldPosition, Quat worldRotation) {
    if (!parent_) {
        SetLocalPose(worldPosition, worldRotation);
        return;
    }
    SetLocalPose(parent_->InverseTransformPoint(worldPosition), parent_->rotation().Inverse() * worldRotation);
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = local;
    for (const Transform* t = this; t; t = t->parent_)
        p = t->localPosition_ + t->localRotation_ * Scale(t->localScale_, p);
    return p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    return Scale(localRotation_.Inverse() * (p - localPosition_), SafeInverseScale(localScale_));
}

Vec3 Transform::TransformVector(Vec3 local) const {
    Vec3 v = local;
    for (const Transform* t = this; t; t = t->parent_) v = t->localRotation_ * Scale(t->localScale_, v);
    return v;
}

Vec3 Transform::InverseTransformVector(Vec3 world) const {
    Vec3 v = parent_ ? parent_->InverseTransformVector(world) : world;
    return Scale(localRotation_.Inverse() * v, SafeInverseScale(localScale_));
}

}  // namespace propwash
