#include "platform/core/Scene.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/Assets.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/physics/PhysicsWorld.h"

namespace propwash {

Scene::Scene(SceneServices services, std::string name, Kind kind)
    : name_(std::move(name)), kind_(kind), services_(services) {
    if (services_.assets) layers_ = services_.assets->layers();
    if (kind_ == Kind::Live) physics_ = std::make_unique<PhysicsWorld>(*this);
}

Scene::~Scene() {
    Clear();
    physics_.reset();
}

GameObject* Scene::Create(std::string name, GameObject* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
    GameObject* p = obj.get();
    p->slot_ = objects_.size();
    objects_.push_back(std::move(obj));
    if (parent) {
        p->transform_.SetParent(&parent->transform_, false);
        p->RefreshActivity();
    }
    return p;
}

void Scene::RegisterComponent(Component& c) {
    c.order_ = nextOrder_++;
    const unsigned hooks = c.hooks();
    if (hooks & Component::kHookStep) {
        c.stepSlot_ = uint32_t(stepping_.size());
        stepping_.push_back(&c);
    }
    if (hooks & Component::kHookFrame) {
        c.frameSlot_ = uint32_t(framing_.size());
        framing_.push_back(&c);
    }
}

void Scene::NoteMoved(Transform& t) {
    if (kind_ != Kind::Live) return;
    t.movedSlot_ = uint32_t(moved_.size());
    moved_.push_back(&t);
}

void Scene::ClearMoved(std::size_t from) {
    for (std::size_t i = from; i < moved_.size(); ++i)
        if (Transform* t = moved_[i]) t->movedSlot_ = Transform::kNotMoved;
    if (from < moved_.size()) moved_.resize(from);
}

void Scene::ReportFault(Component& c, const char* callback, const char* what) {
    faultCount_++;
    Log::Error(Cat(c.gameObject().Path(), ": ", c.TypeName(), ".", callback, " abandoned: ", what));
}

void Scene::UpdateLiveness(Component& c) {
    if (kind_ == Kind::Dormant) return;
    GameObject& o = *c.gameObject_;
    if (o.activeInHierarchy_ && !c.created_ && !c.destroying_) {
        c.created_ = true;
        Guarded(c, "OnCreate", [&] { c.OnCreate(); });
    }
    bool shouldBeLive = c.created_ && c.enabled_ && !c.destroying_ && !o.destroying_ && o.activeInHierarchy_;
    if (shouldBeLive && !c.live_) {
        c.live_ = true;
        if (!c.started_) pendingStart_.push_back(&c);
        Guarded(c, "OnEnable", [&] { c.OnEnable(); });
    } else if (!shouldBeLive && c.live_) {
        c.live_ = false;
        Guarded(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

void Scene::RunCreation(GameObject& root) {
    // Components may be added while this runs; index loops see them too.
    for (std::size_t i = 0; i < root.components_.size(); ++i) UpdateLiveness(*root.components_[i]);
    for (std::size_t i = 0; i < root.transform_.children().size(); ++i)
        RunCreation(root.transform_.children()[i]->gameObject());
}

void Scene::RunCreation(const std::vector<GameObject*>& roots) {
    std::vector<Component*> early;
    std::vector<GameObject*> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components_)
            if (c->creationOrder() < 0) early.push_back(c.get());
        auto& ch = o->transform_.children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    std::stable_sort(early.begin(), early.end(),
                     [](Component* a, Component* b) { return a->creationOrder() < b->creationOrder(); });
    std::vector<Ref<Component>> refs(early.begin(), early.end());
    for (auto& r : refs)
        if (Component* c = r.get()) UpdateLiveness(*c);
    std::vector<Ref<GameObject>> rootRefs(roots.begin(), roots.end());
    for (auto& r : rootRefs)
        if (GameObject* o = r.get()) RunCreation(*o);
}

// ---- cloning -------------------------------------------------------------------------

GameObject* Scene::CloneHierarchy(const GameObject& src, GameObject* parent, CloneMap& map,
                                  std::vector<std::pair<const Component*, Component*>>& pairs) {
    GameObject* o = Create(src.name_, nullptr);
    o->tag_ = src.tag_;
    o->layer_ = src.layer_;
    o->activeSelf_ = src.activeSelf_;
    if (parent) o->transform_.SetParent(&parent->transform_, false);
    o->transform_.SetLocalPose(src.transform_.localPosition(), src.transform_.localRotation());
    o->transform_.SetLocalScale(src.transform_.localScale());
    o->RefreshActivity();
    map.map[&src] = o;
    for (auto& sc : src.components_) {
        if (sc->destroying_) continue;
        auto copy = sc->NewInstance();
        copy->enabled_ = sc->enabled_;
        Component* dc = o->AddComponent(std::move(copy), false);
        map.map[sc.get()] = dc;
        pairs.emplace_back(sc.get(), dc);
    }
    for (Transform* child : src.transform_.children())
        if (!child->gameObject().destroying_) CloneHierarchy(child->gameObject(), o, map, pairs);
    return o;
}

GameObject* Scene::Clone(const GameObject& source, GameObject* parent) { return CloneAt(source, parent, nullptr); }

GameObject* Scene::Clone(const GameObject& source, Vec3 position, Quat rotation, GameObject* parent) {
    std::pair<Vec3, Quat> pose{position, rotation};
    return CloneAt(source, parent, &pose);
}

GameObject* Scene::CloneAt(const GameObject& source, GameObject* parent, const std::pair<Vec3, Quat>* pose) {
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    GameObject* root = CloneHierarchy(source, parent, map, pairs);
    if (pose) root->transform_.SetPose(pose->first, pose->second);
    // Every copy's fields, now that every copy exists, so references inside can be remapped.
    for (auto& [s, d] : pairs) {
        Fields fs, fd;
        const_cast<Component*>(s)->Reflect(fs);
        d->Reflect(fd);
        fd.CopyFrom(fs, map);
    }
    RunCreation(*root);
    return root;
}

// ---- destruction ---------------------------------------------------------------------

void Scene::Destroy(GameObject* object, double delay) {
    if (!object || object->destroying_) return;
    if (&object->scene() != this) {
        Log::Error(Cat(object->name(), ": destroyed through a scene it does not belong to"));
        return;
    }
    if (delay > 0 && std::isfinite(delay))
        delayedDestroy_.push_back({object, time_.time + delay});
    else
        destroyQueue_.push_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->destroying_) return;
    componentDestroyQueue_.push_back(component);
}

void Scene::DestroyComponentNow(Component& c) {
    c.destroying_ = true;
    if (c.live_) {
        c.live_ = false;
        Guarded(c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (c.created_) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
    scheduler_.CancelAll(c);
    std::erase(pendingStart_, &c);
    if (c.stepSlot_ != Component::kNoSlot) stepping_[c.stepSlot_] = nullptr;
    if (c.frameSlot_ != Component::kNoSlot) framing_[c.frameSlot_] = nullptr;
    c.stepSlot_ = c.frameSlot_ = Component::kNoSlot;
    needsCompact_ = true;
}

void Scene::DestroyNow(GameObject& root) {
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        subtree.push_back(o);
        auto& ch = o->transform_.children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    for (GameObject* o : subtree) o->destroying_ = true;
    for (GameObject* o : subtree)
        for (auto& c : o->components_)
            if (c->live_) {
                c->live_ = false;
                Guarded(*c, "OnDisable", [&] { c->OnDisable(); });
            }
    for (GameObject* o : subtree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) DestroyComponentNow(*o->components_[i]);
    root.transform_.DetachFromParent();
    // Children first, so no object outlives the transform list it is in.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* o = *it;
        if (uint32_t slot = o->transform_.movedSlot_; slot != Transform::kNotMoved) moved_[slot] = nullptr;
        o->transform_.children_.clear();
        o->transform_.parent_ = nullptr;
        objects_[o->slot_].reset();
    }
    needsCompact_ = true;
}

void Scene::RunDestruction() {
    for (auto& d : delayedDestroy_) {
        GameObject* o = d.object.get();
        if (!o) continue;
        if (time_.time >= d.due - 1e-6) {
            destroyQueue_.push_back(o);
            d.object.Reset();
        }
    }
    std::erase_if(delayedDestroy_, [](const Delayed& d) { return !d.object.get(); });

    for (std::size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
        Component* c = componentDestroyQueue_[i].get();
        if (!c || c->destroying_) continue;
        DestroyComponentNow(*c);
        auto& list = c->gameObject_->components_;
        std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    componentDestroyQueue_.clear();

    // OnDestroy may destroy more objects: loop until the queue is empty.
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        GameObject* o = destroyQueue_[i].get();
        if (o && !o->destroying_) DestroyNow(*o);
    }
    destroyQueue_.clear();
}

void Scene::Clear() {
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (o && !o->transform_.parent()) DestroyNow(*o);
    }
    destroyQueue_.clear();
    delayedDestroy_.clear();
    componentDestroyQueue_.clear();
    Compact();
}

void Scene::Compact() {
    if (!needsCompact_) return;
    std::erase(stepping_, nullptr);
    for (std::size_t i = 0; i < stepping_.size(); ++i) stepping_[i]->stepSlot_ = uint32_t(i);
    std::erase(framing_, nullptr);
    for (std::size_t i = 0; i < framing_.size(); ++i) framing_[i]->frameSlot_ = uint32_t(i);
    std::erase(objects_, nullptr);
    for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
    needsCompact_ = false;
}

// ---- queries ---------------------------------------------------------------------------

GameObject* Scene::Find(std::string_view path) const {
    std::string_view first = path.substr(0, path.find('/'));
    std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view{};
    for (auto& o : objects_)
        if (o && !o->destroying_ && !o->transform_.parent() && o->name_ == first)
            return rest.empty() ? o.get() : o->Find(rest);
    return nullptr;
}

std::vector<GameObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o && !o->destroying_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Scene::objects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o && !o->destroying_) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o && !o->destroying_ && !o->transform_.parent()) out.push_back(o.get());
    return out;
}

std::size_t Scene::objectCount() const {
    std::size_t n = 0;
    for (auto& o : objects_)
        if (o && !o->destroying_) n++;
    return n;
}

// ---- the loop --------------------------------------------------------------------------

void Scene::StartPending() {
    while (!pendingStart_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingStart_);
        for (Component* c : batch) {
            if (c->started_ || !c->live_) continue;  // a disabled one is queued again when re-enabled
            c->started_ = true;
            Guarded(*c, "OnStart", [&] { c->OnStart(); });
        }
    }
}

void Scene::Step() {
    if (kind_ == Kind::Dormant) return;
    // A component created since the last step starts before it steps, also when tools and
    // tests step the scene without whole frames.
    StartPending();
    time_.inStep = true;
    for (std::size_t i = 0; i < stepping_.size(); ++i) {
        // Components lie scattered on the heap: fetch the ones a few calls ahead meanwhile.
        if (i + 8 < stepping_.size()) __builtin_prefetch(stepping_[i + 8]);
        Component* c = stepping_[i];
        if (c && c->started_ && c->live_) Guarded(*c, "OnStep", [&] { c->OnStep(); });
    }
    if (physics_) physics_->Step(Time::fixedDeltaTime);
    time_.fixedTime += Time::fixedDeltaTime;
    time_.stepCount++;
    time_.inStep = false;
}

void Scene::Frame(float realSeconds) {
    if (kind_ == Kind::Dormant) return;
    if (!std::isfinite(realSeconds) || realSeconds < 0) realSeconds = 0;
    time_.unscaledDeltaTime = realSeconds;
    time_.deltaTime = realSeconds * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += realSeconds;
    time_.frameCount++;

    StartPending();
    accumulator_ += time_.deltaTime;
    const double step = Time::fixedDeltaTime;
    int steps = 0;
    while (accumulator_ >= step - 1e-6 && steps < Time::maxStepsPerFrame) {
        Step();
        accumulator_ -= step;
        steps++;
    }
    if (accumulator_ >= step - 1e-6) {
        if (!droppedStepsLogged_) {
            Log::Warning(Cat("scene ", name_, ": a frame needed more than ", Time::maxStepsPerFrame,
                             " physics steps; the rest of its time was dropped"));
            droppedStepsLogged_ = true;
        }
        accumulator_ = std::fmod(accumulator_, step);
    }
    StartPending();
    for (std::size_t i = 0; i < framing_.size(); ++i) {
        if (i + 8 < framing_.size()) __builtin_prefetch(framing_[i + 8]);
        Component* c = framing_[i];
        if (c && c->started_ && c->live_) Guarded(*c, "OnFrame", [&] { c->OnFrame(); });
    }
    scheduler_.Run(*this, time_);
    RunDestruction();
    Compact();
#if PROPWASH_EXPENSIVE_CHECKS
    CheckConsistency();
#endif
}

void Scene::CheckConsistency() const {
    auto fail = [this](const std::string& what) { Log::Error("scene " + name_ + ": inconsistent: " + what); };
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        const GameObject* o = objects_[i].get();
        if (!o) continue;
        if (o->slot_ != i) fail(o->Path() + " has a stale slot");
        if (o->scene_ != this) fail(o->Path() + " belongs to another scene");
        const Transform* parent = o->transform_.parent();
        if (parent) {
            auto& siblings = parent->children();
            if (std::find(siblings.begin(), siblings.end(), &o->transform_) == siblings.end())
                fail(o->Path() + " is missing from its parent's children");
            if (&parent->gameObject().scene() != this) fail(o->Path() + " has a parent in another scene");
        }
        bool active = o->activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
        if (active != o->activeInHierarchy_) fail(o->Path() + " has a stale active-in-hierarchy flag");
        int below = o->physicsColliders_;
        for (const Transform* c : o->transform_.children()) below += c->gameObject().physicsCollidersBelow_;
        if (below != o->physicsCollidersBelow_) fail(o->Path() + " has a stale count of colliders below it");
        for (auto& c : o->components_) {
            if (&c->gameObject() != o) fail(o->Path() + " holds a component of another object");
            if (c->live_ && !o->activeInHierarchy_) fail(o->Path() + " has a live component while inactive");
        }
    }
    for (const auto* list : {&stepping_, &framing_}) {
        uint64_t last = 0;
        for (const Component* c : *list) {
            if (!c) continue;
            if (c->order_ <= last) fail("components out of creation order");
            last = c->order_;
        }
    }
}

void Scene::RunFor(double gameSeconds) {
    if (time_.timeScale <= 0) return;
    int64_t target = time_.stepCount + int64_t(std::llround(gameSeconds / Time::fixedDeltaTime));
    const float frame = Time::fixedDeltaTime / time_.timeScale;
    while (time_.stepCount < target) Frame(frame);
}

}  // namespace propwash
