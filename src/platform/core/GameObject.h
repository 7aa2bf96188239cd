#pragma once
// GameObject: a named scene object with a tag, a layer, an active flag, a
// Transform and components. Look-ups run in hierarchy order: the object itself,
// then its children depth first, in sibling order.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace propwash {

class Scene;

class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& DisplayName() const override { return name_; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    /// 0 to 31; named in content/layers.json.
    int layer() const { return layer_; }
    /// Refuses a layer outside 0 to 31 with an error.
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every parent active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    /// Scheduled for destruction at the end of the frame (or after its delay).
    bool destroying() const { return destroying_; }

    template <class T>
    T* Add() {
        auto c = std::make_unique<T>();
        T* p = c.get();
        AddComponent(std::move(c));
        return p;
    }
    /// Attaches the component; on a live object its OnCreate and OnEnable run at once,
    /// unless a loader asks to run them later (Scene::RunCreation).
    Component* AddComponent(std::unique_ptr<Component> component, bool runLifecycle = true);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// First component of type T on this object.
    template <class T>
    T* Get() const {
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get()); p && !c->destroying_) return p;
        return nullptr;
    }
    /// First T on this object or its descendants; inactive ones only if asked.
    template <class T>
    T* GetInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* p = Get<T>()) return p;
        for (Transform* c : transform_.children())
            if (T* p = c->gameObject().GetInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    /// Every T on this object and its descendants, in hierarchy order.
    template <class T>
    std::vector<T*> GetAllInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    /// First T on this object or its ancestors.
    template <class T>
    T* GetInParents(bool includeInactive = false) const {
        for (const GameObject* o = this; o; o = o->parentObject())
            if (includeInactive || o->activeInHierarchy_)
                if (T* p = o->Get<T>()) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get()); p && !c->destroying_) out.push_back(p);
        return out;
    }

    GameObject* parentObject() const { return transform_.parent() ? &transform_.parent()->gameObject() : nullptr; }
    /// A descendant by a '/'-separated path of names, or nullptr.
    GameObject* Find(std::string_view path) const;
    /// Path of names from the root, for messages: "p51d/Wing/LeftAileron".
    std::string Path() const;

private:
    friend class Scene;
    friend class Transform;
    friend class PhysicsWorld;
    GameObject(Scene* scene, std::string name);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get()); p && !c->destroying_) out.push_back(p);
        for (Transform* c : transform_.children()) c->gameObject().CollectInChildren(out, includeInactive);
    }
    /// Recomputes the cached activity of this subtree and runs OnEnable/OnDisable.
    void OnHierarchyActiveMaybeChanged(bool wasActive);
    void RefreshActivity();
    /// The physics world took (`delta` 1) or let go of (-1) a collider on this object.
    void CountPhysicsCollider(int delta);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    std::size_t slot_ = 0;      ///< index in the scene's object list
    int physicsColliders_ = 0;  ///< colliders on this object that the physics world holds
    /// Colliders the physics world holds on this object and all below it: the world's walks
    /// over moved objects skip a subtree with none (a bullet and its trail).
    int physicsCollidersBelow_ = 0;
    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace propwash
