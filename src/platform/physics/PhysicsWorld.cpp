// The physics world: its bodies and colliders and its step. Sections: set-up;
// registration; structure (owners, shapes, compounds); per-step sync in and out; the
// step; layer filtering. Contacts and triggers are dispatched in PhysicsContacts.cpp,
// ray casts answered in PhysicsRaycast.cpp.

#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/WheelContact.h"

namespace propwash {
namespace {

// Settings are compared as bits, so a NaN a user typed in equals its recorded copy and is not
// treated as a new edit at each sync.
uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }
std::array<uint32_t, 3> Bits(Vec3 v) { return {Bits(v.x), Bits(v.y), Bits(v.z)}; }

/// Friction and bounciness of a contact: the average of the two colliders'. Bullet calls
/// this for every new contact point of objects flagged CF_CUSTOM_MATERIAL_CALLBACK; it
/// keeps no state, so every world may install it.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
    // The touched shape is asked first, because a body's compound has many colliders behind one
    // object. A mesh contact may present a single triangle that carries no pointer; the object's
    // tag then names the collider. A body's tag yields null.
    auto material = [](const btCollisionObjectWrapper* w) -> const PhysicsCollider* {
        if (auto* c = static_cast<const PhysicsCollider*>(w->getCollisionShape()->getUserPointer())) return c;
        const PhysicsTag* tag = TagOf(w->getCollisionObject());
        return tag && tag->kind == PhysicsTag::Kind::Collider ? static_cast<const PhysicsCollider*>(tag) : nullptr;
    };
    const PhysicsCollider* a = material(w0);
    const PhysicsCollider* b = material(w1);
    // If either side is unknown, Bullet's own combined values stay in place.
    if (a && b) {
        cp.m_combinedFriction = 0.5f * (a->friction + b->friction);
        cp.m_combinedRestitution = 0.5f * (a->bounciness + b->bounciness);
    }
    return true;
}

// Scale is not part of the pose; BuildShape has already worked it into the shapes.
btTransform WorldPose(const Transform& t) {
    Vec3 p;
    Quat q;
    t.GetPositionAndRotation(p, q);
    return ToBt(p, q);
}

/// The collider object's pose in the body object's frame (rotation and translation, metres).
btTransform RelativePose(const GameObject& collider, const PhysicsBody& b) {
    const Transform& bt = b.component->transform();
    return WorldPose(bt).inverse() * WorldPose(collider.transform());
}

btTransform Offset(Vec3 v) { return btTransform(btQuaternion::getIdentity(), ToBt(v)); }

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// ---- set-up --------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o), scene(o.scene()) {
    gContactAddedCallback = &CombineMaterials;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Static geometry does not move unless game code moves it; such moves update its bounds.
    world.setForceUpdateAllAabbs(false);
    // The baseline RefreshMatrix compares against, so that the first sync does not refresh each
    // object for nothing.
    for (int i = 0; i < 32; ++i) matrix[i] = scene.layers().CollisionMask(i);
}

// Bodies and objects leave the Bullet world before their owners are destroyed. Clearing entry_
// lets a component that outlives the world be removed or queried without reaching a freed record.
PhysicsWorld::Impl::~Impl() {
    for (auto& b : bodies) {
        RemoveBodyFromWorld(*b);
        b->component->entry_ = nullptr;
    }
    for (auto& c : colliders) {
        if (c->object) world.removeCollisionObject(c->object.get());
        c->collider->entry_ = nullptr;
        c->collider->gameObject().CountPhysicsCollider(-1);
    }
}

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->world.getGravity()); }

void PhysicsWorld::SetGravity(Vec3 g) {
    if (!g.IsFinite()) {
        Log::Error(Cat("scene ", scene_.name(), ": refused a non-finite gravity"));
        return;
    }
    // Covers bodies added later, which pick up the world's gravity in ApplyMotionSettings.
    impl_->world.setGravity(ToBt(g));
    // Bullet updates awake bodies only.
    for (auto& b : impl_->bodies)
        if (b->rb && !b->kinematic && b->gravity) b->rb->setGravity(ToBt(g));
}

int PhysicsWorld::bodyCount() const { return int(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return int(impl_->colliders.size()); }

// A body that has not been built yet counts as awake.
bool PhysicsWorld::IsSleeping(const RigidBody& body) const {
    const PhysicsBody* b = body.entry_;
    return b && b->rb && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(RigidBody& body) {
    if (PhysicsBody* b = body.entry_; b && b->rb && !b->kinematic) b->rb->activate(true);
}

// ---- registration ----------------------------------------------------------------------------

void PhysicsWorld::Add(RigidBody& r) {
    auto& im = *impl_;
    // Adding a registered component again does nothing.
    if (r.entry_) return;
    const GameObject* go = &r.gameObject();
    // The refused component keeps a null entry_, so a later Remove or WakeUp with it has no
    // effect.
    if (im.bodyByObject.count(go)) {
        Log::Error(Cat(go->Path(), ": has more than one RigidBody; the later one is ignored"));
        return;
    }
    auto b = std::make_unique<PhysicsBody>();
    b->component = &r;
    // Bodies and colliders draw from the same rising counter; RebuildBody sorts a compound's
    // children by it.
    b->id = im.nextId++;
    r.entry_ = b.get();
    im.bodyByObject[go] = b.get();
    im.bodiesToRebuild = true;
    // The raw pointers stored above stay good when the vector grows, since it is the unique_ptr
    // that moves and not the body.
    im.bodies.push_back(std::move(b));
    // The new body may take colliders from a body above it or from the static world.
    im.QueueSubtree(*go);
}

void PhysicsWorld::Remove(RigidBody& r) {
    auto& im = *impl_;
    PhysicsBody* b = r.entry_;
    if (!b) return;
    // The body must be out of the Bullet world before the erase at the end frees it.
    im.RemoveBodyFromWorld(*b);
    for (PhysicsCollider* c : b->members) {
        // The compound goes with the body; the colliders find a new owner.
        if (c->role == ColliderRole::Child) c->role = ColliderRole::Unresolved;
        // Without this, the later Detach from ResolveCollider would reach into the freed body. A
        // trigger keeps its collision object until then.
        c->body = nullptr;
        im.Queue(*c);
    }
    im.bodyByObject.erase(&r.gameObject());
    r.entry_ = nullptr;
    // Frees the body and its compound, so nothing may use b after this.
    std::erase_if(im.bodies, [b](const std::unique_ptr<PhysicsBody>& p) { return p.get() == b; });
}

// Only registers and queues the collider. Its shape and its place in the world come from the next
// SyncIn, by which time its owner may have been added too.
void PhysicsWorld::Add(Collider& col) {
    auto& im = *impl_;
    if (col.entry_) return;
    auto c = std::make_unique<PhysicsCollider>();
    c->collider = &col;
    c->check = CheckFor(col);
    c->id = im.nextId++;
    col.entry_ = c.get();
    col.gameObject().CountPhysicsCollider(1);
    im.Queue(*c);
    im.colliders.push_back(std::move(c));
}

void PhysicsWorld::Remove(Collider& col) {
    auto& im = *impl_;
    PhysicsCollider* c = col.entry_;
    if (!c) return;
    im.Detach(*c);
    // The queue holds raw pointers, so the entry has to leave it before the collider is freed
    // below.
    std::erase(im.pendingColliders, c);
    col.entry_ = nullptr;
    col.gameObject().CountPhysicsCollider(-1);
    std::erase_if(im.colliders, [c](const std::unique_ptr<PhysicsCollider>& p) { return p.get() == c; });
}

// Adding a wheel twice keeps one entry, so it is not simulated twice in a step.
void PhysicsWorld::Add(WheelContact& wheel) {
    if (std::find(impl_->wheels.begin(), impl_->wheels.end(), &wheel) == impl_->wheels.end())
        impl_->wheels.push_back(&wheel);
}

void PhysicsWorld::Remove(WheelContact& wheel) { std::erase(impl_->wheels, &wheel); }

// The pending flag keeps a collider from being listed twice; ResolveCollider clears it.
void PhysicsWorld::Impl::Queue(PhysicsCollider& c) {
    if (c.pending) return;
    c.pending = true;
    pendingColliders.push_back(&c);
}

void PhysicsWorld::Impl::QueueSubtree(const GameObject& root) {
    for (Collider* col : root.GetAllInChildren<Collider>(true))
        if (col->entry_) Queue(*col->entry_);
}

// ---- structure -------------------------------------------------------------------------------

PhysicsBody* PhysicsWorld::Impl::FindOwner(const GameObject& object) const {
    // The search starts at the object itself, so the nearest body wins: with bodies on both a car
    // and its door, the handle belongs to the door.
    for (const GameObject* o = &object; o; o = o->parentObject())
        if (auto it = bodyByObject.find(o); it != bodyByObject.end()) return it->second;
    return nullptr;
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(PhysicsBody& b) {
    if (b.rb && b.rb->isInWorld()) world.removeRigidBody(b.rb.get());
}

// Undoes every link to a body and to the Bullet world but leaves the shape in place.
// ResolveCollider calls it before BuildShape, and Remove before freeing, so nothing in the world
// still uses the shape when it goes.
void PhysicsWorld::Impl::Detach(PhysicsCollider& c) {
    if (c.role == ColliderRole::Child && c.body) {
        // Take the shape out at once so the compound never points at a freed shape.
        if (c.body->compound && c.shape) c.body->compound->removeChildShape(c.shape.get());
        // Bullet fills the gap in the compound with its last child, so child indices may no longer
        // match this list. The rebuild flag below keeps SyncColliderPose from using them until
        // RebuildBody has run.
        std::erase(c.body->children, &c);
        c.body->rebuild = true;
        bodiesToRebuild = true;
    }
    if (c.object) {
        world.removeCollisionObject(c.object.get());
        c.object.reset();
    }
    if (c.body) {
        std::erase(c.body->members, &c);
        std::erase(c.body->triggers, &c);
    }
    c.body = nullptr;
    c.role = ColliderRole::Unresolved;
}

// Colliders come before bodies, because resolving them is what fills the member lists and marks
// which bodies need a new compound.
void PhysicsWorld::Impl::ResolvePending() {
    // Resolving may queue nothing new, but index the list in case it does.
    for (std::size_t i = 0; i < pendingColliders.size(); ++i) ResolveCollider(*pendingColliders[i]);
    pendingColliders.clear();
    if (!bodiesToRebuild) return;
    bodiesToRebuild = false;
    for (auto& b : bodies)
        if (b->rebuild) RebuildBody(*b);
    anyMixedBody = std::any_of(bodies.begin(), bodies.end(), [](auto& b) { return b->mixedLayers; });
}

// Rebuilds a collider from scratch and gives it one of four roles: inert when its shape fails,
// child when solid on a body, otherwise trigger or static, the last two with a collision object of
// their own.
void PhysicsWorld::Impl::ResolveCollider(PhysicsCollider& c) {
    c.pending = false;
    Collider& col = *c.collider;
    GameObject& go = col.gameObject();
    ShapeDesc desc = col.Shape();
    int layer = go.layer();
    PhysicsBody* body = FindOwner(go);
    Detach(c);

    // Stored before the shape is attempted, so a collider that fails is tried again when one of
    // its fields changes and not at every sync.
    c.key = MakeKey(col, desc, layer);
    c.layer = layer;
    // A non-finite friction becomes 0.6 and a negative one 0; bounciness is held between 0 and 1.
    c.friction = std::max(Finite(col.friction, 0.6f), 0.0f);
    c.bounciness = std::clamp(Finite(col.bounciness, 0.0f), 0.0f, 1.0f);
    const Transform* stop = body ? &body->component->transform() : nullptr;
    c.chain = ChainHash(&go.transform(), stop);

    bool trigger = col.isTrigger;
    // A trigger does not join its body's compound, so it is built as if it stood alone.
    if (!BuildShape(c, desc, go.transform().lossyScale(), body && !trigger)) {
        c.role = ColliderRole::Inert;
        return;
    }

    // A child gets no collision object. The body represents it, and RebuildBody puts the shape
    // into the compound later in ResolvePending.
    if (!trigger && body) {
        c.role = ColliderRole::Child;
        c.body = body;
        c.relPose = RelativePose(go, *body);
        c.shapeToBody = c.relPose * c.shapeOffset;
        body->members.push_back(&c);
        body->rebuild = true;
        bodiesToRebuild = true;
        return;
    }

    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c.shape.get());
    // The cast to PhysicsTag matters: the void pointer is read back as a tag, whose kind then
    // tells a body from a collider.
    obj->setUserPointer(static_cast<PhysicsTag*>(&c));
    obj->setFriction(c.friction);
    obj->setRestitution(c.bounciness);
    int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (trigger) {
        c.role = ColliderRole::Trigger;
        c.motion = PhysicsTag::Motion::Trigger;
        // Overlaps are still detected, but nothing is pushed.
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        c.body = body;
        if (body) {
            c.relPose = RelativePose(go, *body);
            c.shapeToBody = c.relPose * c.shapeOffset;
            body->members.push_back(&c);
            body->triggers.push_back(&c);
            body->triggersStale = true;
            // Placed from the Transform because the body may have no Bullet object yet. The stale
            // flag has SyncIn place it again from the simulated pose.
            obj->setWorldTransform(WorldPose(body->component->transform()) * c.shapeToBody);
        } else {
            obj->setWorldTransform(WorldPose(go.transform()) * c.shapeOffset);
        }
    } else {
        c.role = ColliderRole::Static;
        c.motion = PhysicsTag::Motion::Static;
        obj->setWorldTransform(WorldPose(go.transform()) * c.shapeOffset);
    }
    obj->setCollisionFlags(flags);
    c.object = std::move(obj);
    // Each layer is one bit, so layer 3 has group 8; the mask holds the layers it collides with.
    world.addCollisionObject(c.object.get(), int(1u << layer), int(scene.layers().CollisionMask(layer)));
    // Triggers stay awake so they see sleeping bodies; static geometry sleeps (its bounds are
    // updated when it is moved).
    if (trigger)
        c.object->forceActivationState(DISABLE_DEACTIVATION);
    else
        c.object->forceActivationState(ISLAND_SLEEPING);
}

// Bullet has one filter per body, so the body gets the union of its children's. If layer 1 meets
// only layer 3 (mask 8) and layer 2 only layer 4 (mask 16), the body has group 6 and mask 24 and
// counts as mixed; PruneMixedLayerContacts then drops contacts the union let through. No children
// means group 0, which collides with nothing.
void PhysicsWorld::Impl::ComputeFilter(PhysicsBody& b) {
    b.group = 0;
    b.mask = 0;
    b.mixedLayers = false;
    for (PhysicsCollider* c : b.children) {
        uint32_t m = scene.layers().CollisionMask(c->layer);
        if (b.group && (b.group != (1u << c->layer)) && m != b.mask) b.mixedLayers = true;
        b.group |= 1u << c->layer;
        b.mask |= m;
    }
}

// Works in a fixed order: choose the children, derive the mass distribution, leave the world, swap
// the compound, set pose, motion and filter, and enter the world again. The centre of mass has to
// be known before the compound is built, as its children are placed relative to it.
void PhysicsWorld::Impl::RebuildBody(PhysicsBody& b) {
    b.rebuild = false;
    RigidBody& r = *b.component;
    Transform& t = r.transform();

    b.children.clear();
    for (PhysicsCollider* m : b.members)
        if (m->role == ColliderRole::Child) b.children.push_back(m);
    // The sorted position is also the child's index in the compound, which SyncColliderPose relies
    // on. Sorting by id keeps the result independent of the order in which colliders were
    // resolved.
    std::sort(b.children.begin(), b.children.end(), [](auto* x, auto* y) { return x->id < y->id; });

    // Uniform density over the solid colliders (equal shares when none has a volume).
    float total = 0;
    for (PhysicsCollider* c : b.children) total += c->volume;
    Vec3 com;
    std::vector<Vec3> centres;
    std::vector<float> shares;
    for (PhysicsCollider* c : b.children) {
        // Volumes of 3 and 1 give shares of 0.75 and 0.25; with centres at x = 0 and x = 4 the
        // centre of mass lies at x = 1.
        float w = total > 0 ? c->volume / total : 1.0f / float(b.children.size());
        Vec3 p = FromBt(c->relPose * ToBt(c->massCenter));
        centres.push_back(p);
        shares.push_back(w);
        com += p * w;
    }
    Vec3 perKg;
    for (std::size_t i = 0; i < b.children.size(); ++i) {
        PhysicsCollider* c = b.children[i];
        const btMatrix3x3& rot = c->relPose.getBasis();
        Vec3 j = c->unitInertia;
        Vec3 d = centres[i] - com;
        float dd = Dot(d, d);
        for (int k = 0; k < 3; ++k) {
            // One diagonal entry of the collider's inertia turned into the body's axes. Terms off
            // the diagonal are not kept, since Bullet takes three principal values.
            float own = rot[k][0] * rot[k][0] * j.x + rot[k][1] * rot[k][1] * j.y + rot[k][2] * rot[k][2] * j.z;
            float dk = k == 0 ? d.x : k == 1 ? d.y : d.z;
            // Parallel axis theorem: dd - dk * dk is the squared distance from axis k. A centre
            // offset of (3, 4, 0) adds 16 about x, 9 about y and 25 about z per kilogram.
            float v = shares[i] * (own + dd - dk * dk);
            if (k == 0)
                perKg.x += v;
            else if (k == 1)
                perKg.y += v;
            else
                perKg.z += v;
        }
    }
    if (b.children.empty()) perKg = Vec3::One() / 6.0f;  // a 1 m cube
    b.autoComValue = com;
    b.autoInertiaPerKg = perKg;
    // Needs the two automatic values stored just above, and sets b.com, b.mass and b.inertia for
    // the code below.
    ApplyMassProperties(b);

    // Shape, flags and filter are changed while the body is out of the world; adding it again then
    // builds its bounds and overlap pairs from the new values.
    RemoveBodyFromWorld(b);
    btCollisionShape* shape = &emptyShape;
    std::unique_ptr<btCompoundShape> compound;
    if (!b.children.empty()) {
        compound = std::make_unique<btCompoundShape>(true, int(b.children.size()));
        // Bullet puts a body's origin at its centre of mass. With the centre at y = 1 and the
        // object at y = 5, the Bullet body sits at 6 and a shape at the object's origin moves to
        // -1, so it stays at 5 in the world.
        btTransform toCom = Offset(-b.com);
        for (PhysicsCollider* c : b.children) compound->addChildShape(toCom * c->shapeToBody, c->shape.get());
        shape = compound.get();
    }
    btTransform pose = WorldPose(t) * Offset(b.com);
    if (!b.rb) {
        // There is no motion state; SyncIn and SyncOut carry poses across.
        btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, shape, ToBt(b.inertia));
        b.rb = std::make_unique<btRigidBody>(info);
        b.rb->setUserPointer(static_cast<PhysicsTag*>(&b));
        b.rb->setDamping(0, 0);  // drag is applied by the world, in its own form
    } else {
        b.rb->setCollisionShape(shape);
    }
    // The old compound is freed here, after the rigid body has been pointed at the new one.
    b.compound = std::move(compound);
    // Overwrites all flags, dropping a kinematic or static mark from before; ApplyMotionSettings
    // sets what the body needs now. It reads b.kinematic, so that has to be assigned first.
    b.rb->setCollisionFlags(btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    b.rb->setWorldTransform(pose);
    // With both poses equal, Bullet does not derive a velocity from the jump to the new pose.
    b.rb->setInterpolationWorldTransform(pose);
    b.kinematic = r.isKinematic;
    b.motion = b.kinematic ? PhysicsTag::Motion::Kinematic : PhysicsTag::Motion::Dynamic;
    ApplyMotionSettings(b);
    // Velocities come from the component, so a body keeps its motion through a rebuild.
    b.rb->setLinearVelocity(b.kinematic ? btVector3(0, 0, 0) : ToBt(r.velocity_));
    b.rb->setAngularVelocity(b.kinematic ? btVector3(0, 0, 0) : ToBt(r.angularVelocity_));
    b.rb->setInterpolationLinearVelocity(b.rb->getLinearVelocity());
    b.rb->setInterpolationAngularVelocity(b.rb->getAngularVelocity());
    ComputeFilter(b);
    // Mass and flags must be final here, because Bullet sorts bodies into moving and static ones
    // as they are added.
    world.addRigidBody(b.rb.get(), int(b.group), int(b.mask));
    if (b.kinematic)
        b.rb->forceActivationState(DISABLE_DEACTIVATION);
    else {
        b.rb->forceActivationState(ACTIVE_TAG);
        b.rb->activate(true);
    }
    b.rb->updateInertiaTensor();
    // Recorded so that the next SyncBodyPose does not take the present pose for a move.
    b.chain = ChainHash(&t, nullptr);
    b.scale = t.lossyScale();
    PlaceAttachedTriggers(b);
}

// Takes mass, centre of mass and inertia from the component, falls back where they are unusable
// and writes automatic values back. RebuildBody also calls it before the Bullet body exists; the
// last block is then skipped.
void PhysicsWorld::Impl::ApplyMassProperties(PhysicsBody& b) {
    RigidBody& r = *b.component;
    b.triggersStale = true;  // they sit relative to the centre of mass
    // Settings are noted as given, even when refused below, so a bad value is not applied and
    // reported again at every sync.
    b.massSetting = Bits(r.mass);
    b.autoCom = r.automaticCenterOfMass;
    b.autoInertia = r.automaticInertiaTensor;
    b.comSetting = Bits(r.centerOfMass);
    b.inertiaSetting = Bits(r.inertiaTensor);

    // A refused mass leaves b.mass at its previous value.
    if (r.mass > 0 && std::isfinite(r.mass))
        b.mass = r.mass;
    else
        r.RefuseInput("or non-positive mass");

    if (b.autoCom)
        b.com = b.autoComValue;
    else if (r.centerOfMass.IsFinite())
        b.com = r.centerOfMass;
    else {
        r.RefuseInput("centre of mass");
        b.com = b.autoComValue;
    }

    const Vec3& it = r.inertiaTensor;
    // The comparisons also reject NaN, and one bad axis refuses the whole tensor.
    if (!b.autoInertia && it.IsFinite() && it.x > 0 && it.y > 0 && it.z > 0) {
        b.inertia = it;
    } else {
        if (!b.autoInertia) r.RefuseInput("or non-positive inertia tensor");
        // The colliders' distribution, moved to the centre of mass in force.
        Vec3 d = b.com - b.autoComValue;
        float dd = Dot(d, d);
        Vec3 shift{dd - d.x * d.x, dd - d.y * d.y, dd - d.z * d.z};
        b.inertia = (b.autoInertiaPerKg + shift) * b.mass;
        // Bullet reads an inertia of zero as an axis that cannot turn, so each axis keeps a small
        // positive value.
        float floor = 1e-6f * b.mass;
        b.inertia = {std::max(b.inertia.x, floor), std::max(b.inertia.y, floor), std::max(b.inertia.z, floor)};
    }
    // The component reads back the values in force.
    if (b.autoCom) {
        r.centerOfMass = b.com;
        // Noted again because the field was just overwritten; otherwise the written value could
        // pass for a user's edit.
        b.comSetting = Bits(r.centerOfMass);
    }
    if (b.autoInertia) {
        r.inertiaTensor = b.inertia;
        b.inertiaSetting = Bits(r.inertiaTensor);
    }
    if (b.rb && !b.kinematic) {
        b.rb->setMassProps(b.mass, ToBt(b.inertia));
        b.rb->updateInertiaTensor();
        ApplyMotionSettings(b);
    }
}

// Needs b.rb, and b.kinematic must already be current. Safe to repeat only in the sense that each
// setting is overwritten, not accumulated.
void PhysicsWorld::Impl::ApplyMotionSettings(PhysicsBody& b) {
    RigidBody& r = *b.component;
    btRigidBody& rb = *b.rb;
    b.gravity = r.useGravity;
    b.ccd = r.continuousCollision;
    b.sleepSetting = Bits(r.sleepThreshold);
    if (b.kinematic) {
        // Zero mass gives an infinite resistance to contacts, so a kinematic body pushes others
        // without being pushed.
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // A positive mass also clears the static flag that Bullet sets for zero mass, which a body
        // leaving the kinematic state needs.
        rb.setMassProps(b.mass, ToBt(b.inertia));
        if (b.gravity) {
            rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(world.getGravity());
        } else {
            // Without this flag, Bullet would give the body the world's gravity again when
            // RebuildBody adds it to the world.
            rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(btVector3(0, 0, 0));
        }
    }
    float sleep = r.sleepThreshold;
    // The negated form catches NaN too.
    if (!(sleep >= 0)) {
        r.RefuseInput("or negative sleep threshold");
        sleep = 0.14f;
    }
    rb.setSleepingThresholds(sleep, sleep);
    if (b.ccd) {
        btVector3 lo, hi;
        rb.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 e = hi - lo;
        // Sizes the sweep by the thinnest side of the bounds, at least 1 cm. Bounds of 2 x 0.5 x 3
        // m give a threshold of 0.25 m per step and a probe radius of 0.2 m.
        float size = std::max(std::min(e.x(), std::min(e.y(), e.z())), 0.01f);
        rb.setCcdMotionThreshold(0.5f * size);
        rb.setCcdSweptSphereRadius(0.4f * size);
    } else {
        // LayeredWorld::integrateTransforms skips bodies whose threshold is zero.
        rb.setCcdMotionThreshold(0);
    }
}

// Compares all 32 masks with the copy from the last look and touches the objects only if one
// differs.
void PhysicsWorld::Impl::RefreshMatrix() {
    bool changed = false;
    for (int i = 0; i < 32; ++i) {
        uint32_t m = scene.layers().CollisionMask(i);
        if (m != matrix[i]) changed = true;
        matrix[i] = m;
    }
    if (!changed) return;
    auto refresh = [&](btCollisionObject* o, uint32_t group, uint32_t mask) {
        btBroadphaseProxy* p = o->getBroadphaseHandle();
        if (!p) return;
        // The proxy takes the new filter first, since the refresh makes a new proxy from these
        // values and drops the old pairs, so that pairs are filtered afresh.
        p->m_collisionFilterGroup = int(group);
        p->m_collisionFilterMask = int(mask);
        world.refreshBroadphaseProxy(o);
    };
    for (auto& b : bodies) {
        if (!b->rb) continue;
        ComputeFilter(*b);
        refresh(b->rb.get(), b->group, b->mask);
    }
    for (auto& c : colliders)
        if (c->object) refresh(c->object.get(), 1u << c->layer, matrix[c->layer]);
    anyMixedBody = std::any_of(bodies.begin(), bodies.end(), [](auto& b) { return b->mixedLayers; });
}

// ---- sync in and out ---------------------------------------------------------------------------

btTransform PhysicsWorld::Impl::ObjectPose(const PhysicsBody& b) const {
    // Undoes the centre of mass offset RebuildBody put into the pose, which gives back the pose of
    // the game object.
    return b.rb->getWorldTransform() * Offset(-b.com);
}

// Brings edits into the simulation. Pending work is resolved first so the later passes find shapes
// and bodies to compare with; those passes may queue colliders again, which the second
// ResolvePending handles. Attached triggers come last, when body poses and centres of mass are
// settled.
void PhysicsWorld::Impl::SyncIn() {
    ResolvePending();
    RefreshMatrix();
    for (auto& b : bodies) {
        SyncBodySettings(*b);
        SyncBodyPose(*b);
    }
    // Every collider's fields may have been edited; the cost is fetching each one from
    // memory, so ask for them a few colliders ahead.
    const std::size_t n = colliders.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 8 < n) __builtin_prefetch(colliders[i + 8]->collider);
        if (i + 4 < n) __builtin_prefetch(&colliders[i + 4]->collider->gameObject());
        SyncColliderFields(*colliders[i]);
    }
    // Poses: only colliders at or below a transform that moved since the last look.
    const std::vector<Transform*>& moved = scene.movedTransforms();
    for (std::size_t i = 0; i < moved.size(); ++i)
        if (Transform* t = moved[i]) SyncMovedSubtree(*t);
    // Cleared after the walk, so the same move is not looked at twice.
    scene.ClearMoved();
    for (auto& b : bodies)
        if (b->boundsStale) {
            b->boundsStale = false;
            if (!b->compound) continue;
            // SyncColliderPose updates children without refitting the compound, so several moved
            // children cost one refit here.
            b->compound->recalculateLocalAabb();
            // The broadphase's bounds too: ray casts before the step, and a sleeping body
            // (whose bounds the step leaves alone), must see where the child went.
            if (b->rb && b->rb->isInWorld()) world.updateSingleAabb(b->rb.get());
        }
    ResolvePending();
    for (auto& b : bodies)
        if (b->triggersStale) PlaceAttachedTriggers(*b);
}

void PhysicsWorld::Impl::SyncBodySettings(PhysicsBody& b) {
    // A body awaiting its rebuild reads all settings then.
    if (b.rebuild || !b.rb) return;
    RigidBody& r = *b.component;
    if (r.isKinematic != b.kinematic || r.automaticCenterOfMass != b.autoCom ||
        (!b.autoCom && Bits(r.centerOfMass) != b.comSetting)) {
        RebuildBody(b);  // the compound's children sit relative to the centre of mass
        return;
    }
    if (Bits(r.mass) != b.massSetting || r.automaticInertiaTensor != b.autoInertia ||
        (!b.autoInertia && Bits(r.inertiaTensor) != b.inertiaSetting))
        ApplyMassProperties(b);
    if (r.useGravity != b.gravity || r.continuousCollision != b.ccd || Bits(r.sleepThreshold) != b.sleepSetting)
        ApplyMotionSettings(b);
}

// Pushes a pose set by game code into Bullet. An unchanged hash means neither this Transform nor
// one above it has moved; the poses the step writes are hashed right after writing and so do not
// come back through here.
void PhysicsWorld::Impl::SyncBodyPose(PhysicsBody& b) {
    if (b.rebuild || !b.rb) return;
    RigidBody& r = *b.component;
    Transform& t = r.transform();
    uint64_t chain = ChainHash(&t, nullptr);
    if (chain == b.chain) return;
    Vec3 p = t.position();
    Quat q = t.rotation();
    if (!p.IsFinite() || !q.IsFinite()) {
        r.RefuseInput("pose");
        // This also refreshes the hash, so the refused pose is reported once and not at each sync.
        WritePose(b);  // put the Transform back where the body is
        return;
    }
    b.chain = chain;
    if (t.lossyScale() != b.scale) {
        // The shapes were built for the old scale.
        for (PhysicsCollider* c : b.members) Queue(*c);
        // The body is left where it is for now; the second ResolvePending in SyncIn builds the new
        // shapes and places it at the new pose.
        b.rebuild = true;
        bodiesToRebuild = true;
        return;
    }
    btTransform pose = ToBt(p, q) * Offset(b.com);
    b.rb->setWorldTransform(pose);
    b.triggersStale = true;
    if (!b.kinematic) {
        // A teleport, not a motion: the kinematic case keeps the old pose to derive its velocity.
        b.rb->setInterpolationWorldTransform(pose);
        b.rb->activate(true);
    }
    b.rb->updateInertiaTensor();
    // A sleeping or moved body needs its bounds corrected now, or ray casts before the next step
    // would look in the old place.
    world.updateSingleAabb(b.rb.get());
}

void PhysicsWorld::Impl::SyncColliderFields(PhysicsCollider& c) {
    // An unresolved collider has no key to compare with yet. Inert ones do take part, so
    // correcting a bad field brings them back.
    if (c.pending || c.role == ColliderRole::Unresolved) return;
    if (!KeyMatches(c)) Queue(c);
}

void PhysicsWorld::Impl::SyncMovedSubtree(Transform& root) {
    // An explicit stack kept between calls avoids both deep recursion and a new allocation for
    // each moved object.
    movedStack.clear();
    movedStack.push_back(&root);
    while (!movedStack.empty()) {
        Transform* t = movedStack.back();
        movedStack.pop_back();
        // Most moved objects (bullets, hinges) carry no collider, nor does anything below them.
        GameObject& o = t->gameObject();
        if (o.physicsCollidersBelow_ == 0) continue;
        if (o.physicsColliders_ > 0)
            for (const auto& component : o.components())
                if (auto* col = component->asCollider(); col && col->entry_) SyncColliderPose(*col->entry_);
        movedStack.insert(movedStack.end(), t->children().begin(), t->children().end());
    }
}

// Handles a collider whose Transform moved relative to its body or, without one, in the world.
// Small moves update the placement in place; a new owner or scale sends it back to the queue.
void PhysicsWorld::Impl::SyncColliderPose(PhysicsCollider& c) {
    if (c.pending || c.role == ColliderRole::Unresolved || c.role == ColliderRole::Inert) return;
    Collider& col = *c.collider;
    GameObject& go = col.gameObject();
    const Transform* stop = c.body ? &c.body->component->transform() : nullptr;
    uint64_t chain = ChainHash(&go.transform(), stop);
    // The chain stops at the body, so a collider that was merely carried along ends here. A move
    // listed twice also ends here the second time.
    if (chain == c.chain) return;
    c.chain = chain;
    if (FindOwner(go) != c.body || go.transform().lossyScale() != c.scale) {
        Queue(c);
        return;
    }
    if (!c.body) {
        if (!go.transform().position().IsFinite() || !go.transform().rotation().IsFinite()) {
            if (!c.warned)
                Log::Error(
                    Cat(go.Path(), ": ", col.TypeName(), " was moved to a non-finite pose; it stays where it was"));
            c.warned = true;
            return;
        }
        btTransform pose = WorldPose(go.transform()) * c.shapeOffset;
        c.object->setWorldTransform(pose);
        // The step does not refresh the bounds of sleeping objects, and static geometry is kept
        // asleep.
        world.updateSingleAabb(c.object.get());
        return;
    }
    c.relPose = RelativePose(go, *c.body);
    c.shapeToBody = c.relPose * c.shapeOffset;
    if (c.role == ColliderRole::Trigger) c.body->triggersStale = true;
    if (c.role == ColliderRole::Child && !c.body->rebuild && c.body->compound) {
        auto it = std::find(c.body->children.begin(), c.body->children.end(), &c);
        if (it != c.body->children.end()) {
            // The index is valid because RebuildBody added the shapes in the order of this list.
            // The last argument puts off refitting the bounds, which SyncIn does through
            // boundsStale.
            c.body->compound->updateChildTransform(int(it - c.body->children.begin()),
                                                   Offset(-c.body->com) * c.shapeToBody, false);
            c.body->boundsStale = true;
        }
    }
}

// Sets attached triggers from the simulated pose, not the Transform. The body's pose is computed
// at the first trigger that needs it and then reused.
void PhysicsWorld::Impl::PlaceAttachedTriggers(PhysicsBody& b) {
    if (!b.rb) return;
    btTransform pose;
    bool have = false;
    for (PhysicsCollider* c : b.triggers) {
        if (c->role != ColliderRole::Trigger || !c->object) continue;
        if (!have) {
            pose = ObjectPose(b);
            have = true;
        }
        c->object->setWorldTransform(pose * c->shapeToBody);
    }
    b.triggersStale = false;
}

void PhysicsWorld::Impl::ApplyInputs(PhysicsBody& b, float dt) {
    RigidBody& r = *b.component;
    btRigidBody& rb = *b.rb;
    Vec3 force = r.force_, torque = r.torqueAboutOrigin_, impulse = r.impulse_, angular = r.angularImpulseAboutOrigin_;
    // Inputs are taken and cleared up front, so each acts for one step, and those given to a
    // kinematic body do not pile up until it turns dynamic.
    r.force_ = r.torqueAboutOrigin_ = r.impulse_ = r.angularImpulseAboutOrigin_ = Vec3{};
    bool setV = r.velocitySet_, setW = r.angularVelocitySet_, wake = r.wake_;
    r.velocitySet_ = r.angularVelocitySet_ = r.wake_ = false;
    if (b.kinematic) {
        b.awakeBeforeStep = true;
        return;
    }
    // Set velocities replace the old ones before drag and impulses change them.
    if (setV) rb.setLinearVelocity(ToBt(r.velocity_));
    if (setW) rb.setAngularVelocity(ToBt(r.angularVelocity_));
    // Must come before the activity test below, which keeps drag and forces from sleeping bodies.
    if (wake) rb.activate(true);

    if (rb.isActive()) {
        float drag = r.drag, angularDrag = r.angularDrag;
        if (!(drag >= 0) || !(angularDrag >= 0) || !std::isfinite(drag) || !std::isfinite(angularDrag)) {
            r.RefuseInput("or negative drag");
            drag = std::isfinite(drag) ? std::max(drag, 0.0f) : 0.0f;
            angularDrag = std::isfinite(angularDrag) ? std::max(angularDrag, 0.0f) : 0.0f;
        }
        // Dividing by 1 + drag * dt slows a body without ever reversing it. A drag of 2 at dt =
        // 0.02 keeps 1 / 1.04, about 96 %, and a drag of 100 still keeps a third.
        if (drag > 0) rb.setLinearVelocity(rb.getLinearVelocity() * (1.0f / (1.0f + drag * dt)));
        if (angularDrag > 0) rb.setAngularVelocity(rb.getAngularVelocity() * (1.0f / (1.0f + angularDrag * dt)));

        // One bad sum drops all four, as a NaN let into the solver would spread to the bodies in
        // contact.
        if (!force.IsFinite() || !torque.IsFinite() || !impulse.IsFinite() || !angular.IsFinite()) {
            r.RefuseInput("sum of forces");
        } else {
            // Moments were gathered about the object's origin; Bullet wants them about the centre of mass.
            Vec3 toCom = FromBt(rb.getWorldTransform().getBasis() * ToBt(b.com));
            rb.applyCentralForce(ToBt(force));
            // Moves the moment from the object's origin to the centre of mass. A force of (0, 10,
            // 0) through a centre at (1, 0, 0) was gathered with a moment of (0, 0, 10);
            // subtracting the cross product leaves 0, a push without spin.
            rb.applyTorque(ToBt(torque - Cross(toCom, force)));
            rb.applyCentralImpulse(ToBt(impulse));
            rb.applyTorqueImpulse(ToBt(angular - Cross(toCom, impulse)));
        }
    }
    // Lets WritePoses write the last pose of a body that falls asleep during this step.
    b.awakeBeforeStep = rb.isActive();
    b.preVelocity = FromBt(rb.getLinearVelocity());
    b.preAngular = FromBt(rb.getAngularVelocity());
    b.preCom = FromBt(rb.getCenterOfMassPosition());
}

void PhysicsWorld::Impl::WritePose(PhysicsBody& b) {
    RigidBody& r = *b.component;
    Transform& t = r.transform();
    btTransform pose = ObjectPose(b);
    Vec3 p = FromBt(pose.getOrigin());
    Quat q = FromBt(pose.getRotation());
    // A result that is not finite leaves the Transform at its last good pose.
    if (p.IsFinite() && q.IsFinite()) t.SetPose(p, q);
    b.chain = ChainHash(&t, nullptr);
}

void PhysicsWorld::Impl::SyncOut() {
    // The poses written here are the simulation's own: nothing needs pushing back for them.
    const std::size_t movedBefore = scene.movedTransforms().size();
    WritePoses();
    scene.ClearMoved(movedBefore);
}

void PhysicsWorld::Impl::WritePoses() {
    std::vector<PhysicsBody*> nested;
    for (auto& bp : bodies) {
        PhysicsBody& b = *bp;
        if (!b.rb) continue;
        RigidBody& r = *b.component;
        // A kinematic body's Transform is the source of its pose, so only the velocities Bullet
        // derived are read back.
        if (b.kinematic) {
            r.velocity_ = FromBt(b.rb->getLinearVelocity());
            r.angularVelocity_ = FromBt(b.rb->getAngularVelocity());
            continue;
        }
        // Listed before the sleep test, because a sleeping body's Transform is still carried off
        // when its parent moves.
        if (r.transform().parent()) nested.push_back(&b);
        if (!b.rb->isActive() && !b.awakeBeforeStep) continue;
        WritePose(b);
        r.velocity_ = FromBt(b.rb->getLinearVelocity());
        r.angularVelocity_ = FromBt(b.rb->getAngularVelocity());
        PlaceAttachedTriggers(b);
    }
    if (nested.empty()) return;
    // A body below another body: its world pose moved with its parent's, so write it again,
    // parents first.
    auto depth = [](const PhysicsBody* b) {
        int d = 0;
        for (const Transform* t = &b->component->transform(); t->parent(); t = t->parent()) d++;
        return d;
    };
    // Each write to a parent carries its children along, so a child has to be written after the
    // parents above it.
    std::stable_sort(nested.begin(), nested.end(), [&](auto* x, auto* y) { return depth(x) < depth(y); });
    for (PhysicsBody* b : nested) WritePose(*b);
    // Writing the ancestors changed the hashes of bodies below them. Without this pass the next
    // SyncBodyPose would take these writes for teleports.
    for (auto& b : bodies)
        if (b->rb) b->chain = ChainHash(&b->component->transform(), nullptr);
}

// ---- the step ----------------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
    // A zero, negative or non-finite step does nothing, and gathered inputs wait for the next
    // valid one.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    auto& im = *impl_;
    im.SyncIn();
    // Wheels run after SyncIn, so they see current poses, and before ApplyInputs, so whatever they
    // add to a body's inputs counts in this step.
    im.RunWheels(dt);
    for (auto& b : im.bodies)
        if (b->rb) im.ApplyInputs(*b, dt);
    // With zero substeps allowed, Bullet advances once by exactly dt and keeps no remainder.
    im.world.stepSimulation(dt, 0, dt);
    im.SyncOut();
    // Comes after SyncOut, so that what it calls finds the Transforms already at their new poses.
    im.Dispatch();
}

void PhysicsWorld::SyncTransforms() { impl_->SyncIn(); }

void PhysicsWorld::Impl::RunWheels(float dt) {
    if (wheels.empty()) return;
    // All rays first: each wheel may take out at most its share of its body's slip in one step.
    wheelCasts.clear();
    for (WheelContact* w : wheels) {
        PhysicsBody* b = FindOwner(w->gameObject());
        // All counts are reset in this first loop, before the second one starts counting, as
        // several wheels share a body.
        if (b) b->groundedWheels = 0;
        wheelCasts.push_back({w, b, WheelContact::Probe::Airborne});
    }
    for (WheelCast& c : wheelCasts) {
        RigidBody* body = c.body && c.body->rb ? c.body->component : nullptr;
        // The probe was entered as Airborne and stays so unless Cast delivers a value.
        scene.Guarded(*c.wheel, "WheelContact step", [&] { c.probe = c.wheel->Cast(owner, body); });
        if (c.probe == WheelContact::Probe::Ground && c.body) c.body->groundedWheels++;
    }
    for (const WheelCast& c : wheelCasts) {
        // With four wheels on the ground each is told 4; a wheel in the air or without a body gets
        // at least 1, so the count can serve as a divisor.
        int n = c.body ? std::max(c.body->groundedWheels, 1) : 1;
        scene.Guarded(*c.wheel, "WheelContact step", [&] { c.wheel->Simulate(c.probe, n, dt); });
    }
}

// Contacts are removed after Bullet has found them and before the same step solves them.
void LayeredWorld::performDiscreteCollisionDetection() {
    btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    impl_->PruneMixedLayerContacts();
}

namespace {

/// The first solid thing a swept body would meet, moving towards it.
class SweepCallback final : public btCollisionWorld::ClosestConvexResultCallback {
public:
    SweepCallback(const btRigidBody* self, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), self_(self) {
        // Borrows the body's own filter, so the sweep meets what the body would collide with. The
        // body must be in the world to have a proxy.
        m_collisionFilterGroup = self->getBroadphaseProxy()->m_collisionFilterGroup;
        m_collisionFilterMask = self->getBroadphaseProxy()->m_collisionFilterMask;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Leaves out the body itself and triggers, which do not stop anything.
        return other != self_ && other->hasContactResponse() && ClosestConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Returning 1 keeps the full sweep open. A box sliding along a floor has a normal of (0,
        // 1, 0) and a horizontal path, so the product is 0 and the floor does not halt it.
        if (n.dot(m_convexToWorld - m_convexFromWorld) >= 0) return 1;  // moving away
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }

private:
    const btRigidBody* self_;
};

}  // namespace

// Bullet's own continuous collision covers convex shapes, but bodies here use compounds. Fast ones
// are therefore swept with a sphere first and moved to the hit, and the base class then integrates
// the rest.
void LayeredWorld::integrateTransforms(btScalar dt) {
    held_.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        btScalar threshold = body->getCcdSquareMotionThreshold();
        if (threshold == 0 || !body->isActive() || body->isStaticOrKinematicObject() ||
            body->getCollisionShape()->isConvex())
            continue;
        btTransform predicted;
        body->predictIntegratedTransform(dt, predicted);
        const btTransform& start = body->getWorldTransform();
        // Both sides are squared lengths, so no root is needed.
        if ((predicted.getOrigin() - start.getOrigin()).length2() <= threshold) continue;
        btTransform end(start.getBasis(), predicted.getOrigin());
        SweepCallback sweep(body, start.getOrigin(), end.getOrigin());
        btSphereShape probe(body->getCcdSweptSphereRadius());
        convexSweepTest(&probe, start, end, sweep, getDispatchInfo().m_allowedCcdPenetration);
        if (!sweep.hasHit() || sweep.m_closestHitFraction >= 1) continue;
        // Stop at the hit, as Bullet does for convex bodies; the contact acts next step.
        body->predictIntegratedTransform(dt * sweep.m_closestHitFraction, predicted);
        body->proceedToTransform(predicted);
        held_.push_back({body, body->getLinearVelocity(), body->getAngularVelocity()});
        // The base class still integrates this body; at zero velocity it stays at the hit. The
        // saved velocity is put back afterwards, so the contact meets the full impact speed.
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    }
    btDiscreteDynamicsWorld::integrateTransforms(dt);
    for (const Held& h : held_) {
        h.body->setLinearVelocity(h.velocity);
        h.body->setAngularVelocity(h.angularVelocity);
    }
}

void PhysicsWorld::Impl::PruneMixedLayerContacts() {
    if (!anyMixedBody) return;
    auto mixed = [](const btCollisionObject* o) {
        const PhysicsTag* t = TagOf(o);
        return t && t->kind == PhysicsTag::Kind::Body && static_cast<const PhysicsBody*>(t)->mixedLayers;
    };
    const Layers& layers = scene.layers();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (!mixed(m->getBody0()) && !mixed(m->getBody1())) continue;
        // Runs backwards because Bullet fills a removed slot with the last point, which this order
        // has already checked.
        for (int j = m->getNumContacts() - 1; j >= 0; --j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            PhysicsCollider* a = ColliderAt(m->getBody0(), p.m_index0);
            PhysicsCollider* b = ColliderAt(m->getBody1(), p.m_index1);
            if (a && b && !layers.Collides(a->layer, b->layer)) m->removeContactPoint(j);
        }
    }
}

bool LayerPairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // Both sides must accept each other's layer, so a single refusal is enough to drop the pair.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    const PhysicsTag* a = TagOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const PhysicsTag* b = TagOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    // A body's triggers never see the body itself, nor each other.
    auto bodyOf = [](const PhysicsTag* t) -> const PhysicsTag* {
        if (t->kind == PhysicsTag::Kind::Body) return t;
        return static_cast<const PhysicsCollider*>(t)->body;
    };
    // The null test matters: two static colliders both have no body, and that must not count as
    // sharing one.
    if (const PhysicsTag* ba = bodyOf(a); ba && ba == bodyOf(b)) return false;
    using M = PhysicsTag::Motion;
    // Triggers see everything; otherwise one side must be a dynamic body.
    return a->motion == M::Trigger || b->motion == M::Trigger || a->motion == M::Dynamic || b->motion == M::Dynamic;
}

}  // namespace propwash
