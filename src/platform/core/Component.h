#pragma once
// Component: the base of behaviour. The scene calls, all optional:
//   OnCreate   when the component's object is first active (at creation or cloning)
//   OnStart    before its first step or frame while active
//   OnStep     every fixed physics step; OnFrame every frame
//   OnCollision, OnTrigger from the physics
//   OnEnable / OnDisable when it becomes live or stops being live; OnDestroy at the end.
// Each callback is guarded: a Fault inside it is logged with the object's name and
// only that callback is abandoned.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Collision.h"
#include "platform/core/Object.h"
#include "platform/time/Scheduler.h"

namespace propwash {

class Collider;
class Fields;
class GameObject;
class Scene;
class Transform;

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }
    const std::string& DisplayName() const override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled, on an object active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;

    /// The registered type name ("RigidBody"); set by PROPWASH_COMPONENT.
    virtual std::string_view TypeName() const = 0;
    /// A fresh, default instance of the same type, for cloning.
    virtual std::unique_ptr<Component> NewInstance() const = 0;
    /// Lists the authored fields once: loading, cloning and dumps all use it.
    virtual void Reflect(Fields&) {}
    /// When a whole scene is created at once, components with a lower value run their
    /// OnCreate first (the scene's manager uses a negative one); ties keep hierarchy order.
    virtual int creationOrder() const { return 0; }

    /// Which of the per-step and per-frame callbacks the type overrides (ComponentHook
    /// bits; set by PROPWASH_COMPONENT): the scene calls only those, so the many
    /// components that never step cost nothing in the loop.
    virtual unsigned hooks() const { return kHookStep | kHookFrame; }
    static constexpr unsigned kHookStep = 1, kHookFrame = 2;
    /// This component as a collider, or nullptr: a cheap test for the physics world's
    /// walks over moved objects.
    virtual Collider* asCollider() { return nullptr; }

    virtual void OnCreate() {}
    virtual void OnStart() {}
    virtual void OnStep() {}
    virtual void OnFrame() {}
    virtual void OnCollision(const Collision&) {}
    virtual void OnTrigger(TriggerPhase, Collider& /*other*/) {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    /// Timers and sequences owned by this component, on game time.
    TimerId Every(double interval, std::function<void()> fn, double firstDelay = -1);
    TimerId After(double delay, std::function<void()> fn);
    void CancelTimer(TimerId id);
    void StartSequence(Sequence sequence);
    void StopSequences();

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Scene;

    GameObject* gameObject_ = nullptr;
    // The object's transform and scene, which it keeps for life: kept here so that the many
    // reads of a step do not go through the object.
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    uint64_t order_ = 0;  ///< creation order in the scene
    static constexpr uint32_t kNoSlot = ~0u;
    uint32_t stepSlot_ = kNoSlot;   ///< index in the scene's list of stepping components
    uint32_t frameSlot_ = kNoSlot;  ///< index in the scene's list of per-frame components
    bool enabled_ = true;
    bool created_ = false;  ///< OnCreate has run
    bool started_ = false;  ///< OnStart has run
    bool live_ = false;     ///< OnEnable has run without a matching OnDisable
    bool destroying_ = false;
};

}  // namespace propwash

/// Declares a concrete component type: its name, how to make a fresh one, and which
/// loop callbacks it overrides (a callback left as Component's has that member type).
#define PROPWASH_COMPONENT(Type)                                                                             \
public:                                                                                                      \
    static constexpr std::string_view kTypeName = #Type;                                                     \
    std::string_view TypeName() const override { return kTypeName; }                                         \
    std::unique_ptr<::propwash::Component> NewInstance() const override { return std::make_unique<Type>(); } \
    unsigned hooks() const override {                                                                        \
        using Base = ::propwash::Component;                                                                  \
        return (std::is_same_v<decltype(&Type::OnStep), void (Base::*)()> ? 0u : Base::kHookStep) |          \
               (std::is_same_v<decltype(&Type::OnFrame), void (Base::*)()> ? 0u : Base::kHookFrame);         \
    }                                                                                                        \
                                                                                                             \
private:
