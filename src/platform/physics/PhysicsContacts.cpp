// Contacts and triggers: after each step, the manifolds Bullet kept are gathered into
// pairs of colliders, compared with the pairs touching the step before, and reported as
// Enter, Stay and Exit to the objects on both sides, in a stable pair order.

#include <algorithm>
#include <map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsInternal.h"

namespace propwash {
namespace {

constexpr float kContactSlop = 0.005f;  ///< m: closer than this counts as touching

}  // namespace

PhysicsCollider* PhysicsWorld::Impl::ColliderAt(const btCollisionObject* object, int childIndex) const {
    const PhysicsTag* tag = TagOf(object);
    if (!tag) return nullptr;
    if (tag->kind == PhysicsTag::Kind::Collider)
        return const_cast<PhysicsCollider*>(static_cast<const PhysicsCollider*>(tag));
    auto* b = static_cast<const PhysicsBody*>(tag);
    if (childIndex >= 0 && std::size_t(childIndex) < b->children.size()) return b->children[childIndex];
    return b->children.size() == 1 ? b->children[0] : nullptr;
}

namespace {

struct Gathered {
    PhysicsCollider* a = nullptr;
    PhysicsCollider* b = nullptr;
    bool awake = false;
    std::vector<PairPoint> points;
};

struct ContactEvent {
    PairKey key;
    ContactPhase phase;
    bool trigger;
    Ref<Collider> a, b;
    Ref<RigidBody> bodyA, bodyB;
    Collision forA, forB;
};

Vec3 PointVelocity(const PhysicsBody* b, Vec3 p) {
    if (!b || !b->rb) return {};
    if (b->kinematic) {
        Vec3 com = FromBt(b->rb->getCenterOfMassPosition());
        return FromBt(b->rb->getLinearVelocity()) + Cross(FromBt(b->rb->getAngularVelocity()), p - com);
    }
    return b->preVelocity + Cross(b->preAngular, p - b->preCom);
}

void Deliver(Scene& scene, Collider& self, RigidBody* body, TriggerPhase phase, Collider& other) {
    GameObject& o = self.gameObject();
    scene.ForEachLive(o, "OnTrigger", [&](Component& c) { c.OnTrigger(phase, other); });
    if (body && &body->gameObject() != &o)
        scene.ForEachLive(body->gameObject(), "OnTrigger", [&](Component& c) { c.OnTrigger(phase, other); });
}

}  // namespace

void PhysicsWorld::Impl::Dispatch() {
    std::map<PairKey, Gathered> now;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        bool awake = o0->isActive() || o1->isActive();
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            PhysicsCollider* a = ColliderAt(o0, p.m_index0);
            PhysicsCollider* b = ColliderAt(o1, p.m_index1);
            if (!a || !b || a == b) continue;
            PairPoint pt{FromBt(p.m_positionWorldOnA), FromBt(p.m_positionWorldOnB), FromBt(p.m_normalWorldOnB),
                         p.getDistance(), p.getAppliedImpulse()};
            if (a->id > b->id) {
                std::swap(a, b);
                std::swap(pt.onA, pt.onB);
                pt.normalOnB = -pt.normalOnB;
            }
            Gathered& g = now[PairKey{a->id, b->id}];
            g.a = a;
            g.b = b;
            g.awake |= awake;
            g.points.push_back(pt);
        }
    }

    const Layers& layers = scene.layers();
    std::map<PairKey, PairState> next;
    std::vector<ContactEvent> events;
    auto bodyOf = [](const PhysicsCollider* c) -> RigidBody* { return c->body ? c->body->component : nullptr; };

    for (auto& [key, g] : now) {
        bool trigger = g.a->role == ColliderRole::Trigger || g.b->role == ColliderRole::Trigger;
        if (!layers.Collides(g.a->layer, g.b->layer)) continue;
        std::vector<PairPoint> points;
        for (const PairPoint& p : g.points)
            if (trigger ? p.distance <= 0 : (p.distance <= kContactSlop || p.impulse > 0)) points.push_back(p);
        if (points.empty()) continue;

        PairState state{g.a->collider, g.b->collider, bodyOf(g.a), bodyOf(g.b), trigger};
        auto prev = touching.find(key);
        bool entering = prev == touching.end() || prev->second.trigger != trigger;
        next[key] = state;
        if (!entering && !g.awake) continue;  // resting asleep: no news

        ContactEvent e{key,         entering ? ContactPhase::Enter : ContactPhase::Stay,
                       trigger,     state.a,
                       state.b,     state.bodyA,
                       state.bodyB, {},
                       {}};
        if (!trigger) {
            Vec3 mid, impulse;
            for (const PairPoint& p : points) {
                mid += p.onA;
                impulse += p.normalOnB * p.impulse;
                e.forA.contacts.push_back({p.onA, p.normalOnB, p.distance, p.impulse});
                e.forB.contacts.push_back({p.onB, -p.normalOnB, p.distance, p.impulse});
            }
            mid = mid / float(points.size());
            Vec3 rel = PointVelocity(g.b->body, mid) - PointVelocity(g.a->body, mid);
            e.forA.phase = e.forB.phase = e.phase;
            e.forA.other = &g.b->collider->gameObject();
            e.forA.collider = g.a->collider;
            e.forA.otherCollider = g.b->collider;
            e.forA.otherBody = bodyOf(g.b);
            e.forA.relativeVelocity = rel;
            e.forA.impulse = impulse;
            e.forB.other = &g.a->collider->gameObject();
            e.forB.collider = g.b->collider;
            e.forB.otherCollider = g.a->collider;
            e.forB.otherBody = bodyOf(g.a);
            e.forB.relativeVelocity = -rel;
            e.forB.impulse = -impulse;
        }
        events.push_back(std::move(e));
    }
    for (auto& [key, state] : touching) {
        auto it = next.find(key);
        if (it != next.end() && it->second.trigger == state.trigger) continue;
        ContactEvent e{key, ContactPhase::Exit, state.trigger, state.a, state.b, state.bodyA, state.bodyB, {}, {}};
        Collider* a = state.a.get();
        Collider* b = state.b.get();
        if (!a || !b) continue;
        e.forA = {ContactPhase::Exit, &b->gameObject(), a, b, state.bodyB.get(), {}, {}, {}};
        e.forB = {ContactPhase::Exit, &a->gameObject(), b, a, state.bodyA.get(), {}, {}, {}};
        events.push_back(std::move(e));
    }
    touching = std::move(next);
    // Exits were appended after the others; deliver in pair order, exits of a pair first.
    std::stable_sort(events.begin(), events.end(), [](const ContactEvent& x, const ContactEvent& y) {
        if (x.key != y.key) return x.key < y.key;
        return x.phase == ContactPhase::Exit && y.phase != ContactPhase::Exit;
    });

    for (ContactEvent& e : events) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        if (e.trigger) {
            auto phase = e.phase == ContactPhase::Enter  ? TriggerPhase::Enter
                         : e.phase == ContactPhase::Stay ? TriggerPhase::Stay
                                                         : TriggerPhase::Exit;
            Deliver(scene, *a, e.bodyA.get(), phase, *b);
            if (e.a.get() && e.b.get()) Deliver(scene, *b, e.bodyB.get(), phase, *a);
            continue;
        }
        RigidBody* ra = e.bodyA.get();
        GameObject& ta = ra ? ra->gameObject() : a->gameObject();
        scene.ForEachLive(ta, "OnCollision", [&](Component& c) { c.OnCollision(e.forA); });
        if (!e.a.get() || !e.b.get()) continue;
        RigidBody* rb = e.bodyB.get();
        GameObject& tb = rb ? rb->gameObject() : b->gameObject();
        scene.ForEachLive(tb, "OnCollision", [&](Component& c) { c.OnCollision(e.forB); });
    }
}

}  // namespace propwash
