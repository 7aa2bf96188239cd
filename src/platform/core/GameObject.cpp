/*
 * Keeps an object's cached activity, collider counts and component list in step with its place in
 * the hierarchy. Activity flows down from parent to children, collider counts flow up to the root,
 * and the scene is told when an object's effective state changes or a component arrives.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"

namespace propwash {

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error(Cat(name_, ": layer ", layer, " is outside 0 to 31"));
        return;
    }
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    // Saved first, because the refresh overwrites the cached flag.
    bool was = activeInHierarchy_;
    activeSelf_ = active;
    OnHierarchyActiveMaybeChanged(was);
}

void GameObject::RefreshActivity() {
    GameObject* p = parentObject();
    // Reads the parent's cached flag, so parents must be refreshed before their children.
    activeInHierarchy_ = activeSelf_ && (!p || p->activeInHierarchy_);
    for (Transform* c : transform_.children()) c->gameObject().RefreshActivity();
}

void GameObject::OnHierarchyActiveMaybeChanged(bool wasActive) {
    RefreshActivity();
    // Under an inactive parent, toggling this object's own flag changes nothing effective, so the
    // scene is not called.
    if (wasActive == activeInHierarchy_) return;
    scene_->RunCreation(*this);
}

void GameObject::CountPhysicsCollider(int delta) {
    physicsColliders_ += delta;
    // Starts at this object, so its own colliders count in its total too.
    for (Transform* t = &transform_; t; t = t->parent()) t->gameObject().physicsCollidersBelow_ += delta;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component, bool runLifecycle) {
    if (!component) return nullptr;
    Component* c = component.get();
    // The back pointers are set before the scene sees the component.
    c->gameObject_ = this;
    c->transform_ = &transform_;
    c->scene_ = scene_;
    components_.push_back(std::move(component));
    scene_->RegisterComponent(*c);
    if (runLifecycle) scene_->UpdateLiveness(*c);
    return c;
}

GameObject* GameObject::Find(std::string_view path) const {
    Transform* t = transform_.Find(path);
    return t ? &t->gameObject() : nullptr;
}

std::string GameObject::Path() const {
    std::string p = name_;
    for (GameObject* o = parentObject(); o; o = o->parentObject()) p = o->name_ + "/" + p;
    return p;
}

}  // namespace propwash
