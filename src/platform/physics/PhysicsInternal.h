#pragma once
// The Bullet side of the physics world. Private to src/platform/physics: nothing
// outside this folder includes it.
//
// Sections: conversions; records of colliders and bodies; the Bullet world; the
// world's state (PhysicsWorld::Impl).

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Collision.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/WheelContact.h"

namespace propwash {

class Transform;

// ---- conversions ----------------------------------------------------------------------

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

/// Identifies a Transform chain's poses and parents: changes when any pose on the chain
/// is set or the chain is re-parented. Walks from `t` up to, not including, `stop`.
uint64_t ChainHash(const Transform* t, const Transform* stop);

// ---- records --------------------------------------------------------------------------

/// What a Bullet collision object's user pointer points at.
struct PhysicsTag {
    enum class Kind : uint8_t { Body, Collider };
    /// How the object takes part in collisions, for the pair filter.
    enum class Motion : uint8_t { Static, Trigger, Kinematic, Dynamic };
    Kind kind;
    Motion motion = Motion::Static;
};

/// The record behind a Bullet collision object; nullptr for objects that are not ours.
inline const PhysicsTag* TagOf(const btCollisionObject* o) {
    return static_cast<const PhysicsTag*>(o->getUserPointer());
}

/// How a collider is simulated.
enum class ColliderRole : uint8_t {
    Unresolved,  ///< not looked at yet (or must be again)
    Inert,       ///< bad data or a shape the body cannot carry: takes no part
    Static,      ///< its own fixed collision object
    Trigger,     ///< its own overlap-only collision object (moved with its body, if any)
    Child,       ///< a child of its body's compound shape
};

/// The fields of a collider that shape its collision object, compared bit for bit each step.
/// Those a box, sphere or capsule has come first, so that their check reads one stretch.
struct ColliderKey {
    std::array<uint32_t, 28> bits{};
    bool operator==(const ColliderKey&) const = default;
};

struct PhysicsBody;

struct PhysicsCollider : PhysicsTag {
    PhysicsCollider() { kind = Kind::Collider; }

    Collider* collider = nullptr;
    uint64_t id = 0;  ///< registration order, for stable ordering
    ColliderRole role = ColliderRole::Unresolved;
    PhysicsBody* body = nullptr;  ///< the owner, nullptr when static
    bool pending = false;         ///< queued for a full look (owner, role, shape)
    /// How its fields are checked against the key: the C++ type is fixed, so this is set once.
    enum class Check : uint8_t { Box, Sphere, Capsule, Full } check = Check::Full;

    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;       ///< triangles of a concave mesh
    std::vector<float> heightData;              ///< the heightfield's own copy of the grid
    std::unique_ptr<btCollisionObject> object;  ///< own object of a Static or Trigger collider
    btTransform shapeOffset;  ///< the Bullet shape's frame in the collider object's frame (scaled centre)
    btTransform relPose;      ///< Child and attached Trigger: the collider object in the body object's frame
    btTransform shapeToBody;  ///< relPose · shapeOffset
    Vec3 scale{1, 1, 1};      ///< the object's world scale the shape was built for

    // Mass distribution in the collider object's (scaled) frame, for automatic centre of
    // mass and inertia.
    float volume = 0;  ///< m³
    Vec3 massCenter;   ///< m
    Vec3 unitInertia;  ///< m² (kg·m² per kg), principal, about massCenter

    ColliderKey key;
    uint64_t chain = 0;
    int layer = 0;
    float friction = 0.6f;  ///< friction coefficient, tangential over normal force
    float bounciness = 0;   ///< restitution, 0..1: share of the approach speed kept after a bounce
    bool warned = false;
};

struct PhysicsBody : PhysicsTag {
    PhysicsBody() {
        kind = Kind::Body;
        motion = Motion::Dynamic;
    }

    RigidBody* component = nullptr;
    uint64_t id = 0;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<PhysicsCollider*> members;   ///< Child and attached Trigger colliders
    std::vector<PhysicsCollider*> triggers;  ///< the attached Trigger members, placed after every move
    std::vector<PhysicsCollider*> children;  ///< compound child i is children[i]
    bool rebuild = true;
    bool boundsStale = false;  ///< a child moved; the compound's bounds are recomputed once for all
    /// The body's pose, centre of mass or a trigger's place on it changed since its triggers were
    /// last placed.
    bool triggersStale = true;
    uint64_t chain = 0;
    Vec3 scale{1, 1, 1};

    // The component's settings as last read (compared bit for bit, to notice edits).
    uint32_t massSetting = 0, sleepSetting = 0;
    std::array<uint32_t, 3> comSetting{}, inertiaSetting{};
    bool kinematic = false, gravity = true, ccd = false, autoCom = true, autoInertia = true;
    // Values in force.
    float mass = 1;                                       ///< kg
    Vec3 com;                                             ///< m, object frame
    Vec3 inertia{1, 1, 1};                                ///< kg·m², object axes
    Vec3 autoComValue;                                    ///< m, from the colliders
    Vec3 autoInertiaPerKg{1.0f / 6, 1.0f / 6, 1.0f / 6};  ///< m², from the colliders about autoComValue

    uint32_t group = 0;        ///< layer bits of its solid colliders
    uint32_t mask = 0;         ///< layers those collide with
    bool mixedLayers = false;  ///< children on layers that differ in what they collide with

    // State before the step, for the relative velocity of contacts.
    Vec3 preVelocity, preAngular, preCom;
    bool awakeBeforeStep = false;
    int groundedWheels = 0;  ///< its wheels that found ground in this step's casts
};

// ---- the Bullet world ------------------------------------------------------------------

/// Bullet's world with two additions: it drops contact points between compound children
/// whose layers do not collide (the broadphase filters whole bodies only), and it sweeps
/// fast compound bodies that ask for continuous collision (Bullet sweeps convex ones only).
class LayeredWorld final : public btDiscreteDynamicsWorld {
public:
    LayeredWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c,
                 PhysicsWorld::Impl* impl)
        : btDiscreteDynamicsWorld(d, b, s, c), impl_(impl) {}
    void performDiscreteCollisionDetection() override;

protected:
    void integrateTransforms(btScalar timeStep) override;

private:
    struct Held {
        btRigidBody* body;
        btVector3 velocity, angularVelocity;
    };
    PhysicsWorld::Impl* impl_;
    std::vector<Held> held_;  ///< bodies stopped by a sweep this step
};

struct LayerPairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// ---- the world's state -------------------------------------------------------------------

struct PairKey {
    uint64_t a = 0, b = 0;  ///< collider ids, a < b
    auto operator<=>(const PairKey&) const = default;
};

struct PairPoint {
    Vec3 onA, onB;   ///< m, world, on each collider's surface
    Vec3 normalOnB;  ///< world, from B towards A
    float distance;  ///< m, negative when penetrating
    float impulse;   ///< N·s along the normal during the step
};

/// A pair of colliders touching during the last step.
struct PairState {
    Ref<Collider> a, b;
    Ref<RigidBody> bodyA, bodyB;
    bool trigger = false;
};

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    PhysicsWorld& owner;
    Scene& scene;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    LayerPairFilter filter;
    LayeredWorld world{&dispatcher, &broadphase, &solver, &config, this};
    btEmptyShape emptyShape;

    std::vector<std::unique_ptr<PhysicsBody>> bodies;         ///< registration order
    std::vector<std::unique_ptr<PhysicsCollider>> colliders;  ///< registration order
    std::vector<WheelContact*> wheels;                        ///< registration order
    /// One step's wheel casts, kept between steps so that stepping allocates nothing.
    struct WheelCast {
        WheelContact* wheel;
        PhysicsBody* body;
        WheelContact::Probe probe;
    };
    std::vector<WheelCast> wheelCasts;
    std::unordered_map<const GameObject*, PhysicsBody*> bodyByObject;
    std::vector<PhysicsCollider*> pendingColliders;
    std::vector<Transform*> movedStack;  ///< kept between steps so that syncing allocates nothing
    bool bodiesToRebuild = false;
    bool anyMixedBody = false;
    uint64_t nextId = 1;
    std::array<uint32_t, 32> matrix{};  ///< the layer matrix as last applied
    std::map<PairKey, PairState> touching;

    // Structure: who owns which collider, shapes and compounds.
    void ResolvePending();
    void ResolveCollider(PhysicsCollider& c);
    void Detach(PhysicsCollider& c);
    void RebuildBody(PhysicsBody& b);
    void RemoveBodyFromWorld(PhysicsBody& b);
    PhysicsBody* FindOwner(const GameObject& object) const;
    void QueueSubtree(const GameObject& root);
    void Queue(PhysicsCollider& c);
    void ComputeFilter(PhysicsBody& b);
    void RefreshMatrix();

    // Per-step sync.
    void SyncIn();
    /// Queues the collider for a new look if its fields or layer differ from its key.
    void SyncColliderFields(PhysicsCollider& c);
    /// Pushes the poses of the colliders at and below a moved transform.
    void SyncMovedSubtree(Transform& root);
    void SyncColliderPose(PhysicsCollider& c);
    void SyncBodySettings(PhysicsBody& b);
    void ApplyMassProperties(PhysicsBody& b);
    void ApplyMotionSettings(PhysicsBody& b);
    void SyncBodyPose(PhysicsBody& b);
    void ApplyInputs(PhysicsBody& b, float dt);
    void PlaceAttachedTriggers(PhysicsBody& b);
    void SyncOut();
    void WritePoses();
    void WritePose(PhysicsBody& b);
    void RunWheels(float dt);
    void PruneMixedLayerContacts();
    btTransform ObjectPose(const PhysicsBody& b) const;  ///< the body object's world pose from Bullet

    // Contacts and triggers (PhysicsContacts.cpp).
    void Dispatch();
    /// The collider behind a contact point on `object` (compound child `childIndex`).
    PhysicsCollider* ColliderAt(const btCollisionObject* object, int childIndex) const;

    // Ray casts (PhysicsRaycast.cpp).
    bool CastRay(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, bool triggers,
                 const btCollisionObject* ignore, bool all, std::vector<RaycastHit>& out);
};

/// Builds the Bullet shape of a collider for the given world scale; false (logged) if the
/// collider's data cannot make one. `onBody`: the shape moves with a RigidBody.
bool BuildShape(PhysicsCollider& c, const ShapeDesc& desc, Vec3 scale, bool onBody);
ColliderKey MakeKey(const Collider& collider, const ShapeDesc& desc, int layer);
/// Whether the collider's fields and its object's layer still equal its key. Boxes, spheres
/// and capsules compare their few fields directly; other shapes build the full key.
bool KeyMatches(const PhysicsCollider& c);
/// How `collider`'s fields are to be checked.
PhysicsCollider::Check CheckFor(const Collider& collider);

}  // namespace propwash
