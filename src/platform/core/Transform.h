#pragma once
// Transform: an object's place in the hierarchy and its pose. Local position,
// rotation and scale are relative to the parent; world values are composed
// through the parents on demand.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace propwash {

class GameObject;

class Transform {
public:
    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return int(children_.size()); }
    /// Child `i`; a wrong index raises a Fault.
    Transform& child(int i) const;
    int siblingIndex() const;
    /// Re-parents this transform (nullptr makes it a root). With keepWorld the world
    /// pose stays and the local pose is recomputed; otherwise the local pose stays.
    /// Refuses a parent in another scene or inside this transform's own subtree.
    bool SetParent(Transform* newParent, bool keepWorld = true);
    /// A descendant by a path of names separated by '/', or nullptr.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    Transform& root();

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
    void SetLocalPose(Vec3 p, Quat q);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    /// World scale, ignoring the skew that rotated non-uniform scales would make.
    Vec3 lossyScale() const;
    /// position() and rotation() in one walk up the parents (the same values to the bit).
    void GetPositionAndRotation(Vec3& worldPosition, Quat& worldRotation) const;
    void SetPosition(Vec3 world);
    void SetRotation(Quat world);
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    void SetPose(Vec3 worldPosition, Quat worldRotation);

    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }

    /// Local point to world point (position, rotation and scale).
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    /// Direction: rotation only, length kept.
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }
    /// Vector: rotation and scale, no translation.
    Vec3 TransformVector(Vec3 local) const;
    Vec3 InverseTransformVector(Vec3 world) const;

    /// Bumped whenever this transform's local pose is set; lets the physics tell
    /// a pose set by game code from one it wrote itself.
    uint32_t poseVersion() const { return poseVersion_; }

private:
    friend class GameObject;
    friend class Scene;
    explicit Transform(GameObject* owner) : owner_(owner) {}
    void DetachFromParent();
    /// A pose, scale or parent was set: bumps the version and enters the scene's journal.
    void NoteMoved();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    uint32_t poseVersion_ = 0;
    static constexpr uint32_t kNotMoved = ~0u;
    uint32_t movedSlot_ = kNotMoved;  ///< index in the scene's journal of moved transforms
};

}  // namespace propwash
