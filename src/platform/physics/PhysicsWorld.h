#pragma once
// PhysicsWorld: the rigid-body simulation of one live scene, over Bullet (which no
// header outside src/platform/physics sees). The scene steps it once per fixed
// step, after every OnStep. Each step, in order:
//   1. takes in what game code changed: new, removed and re-parented colliders and
//      bodies, edited fields, poses set on Transforms, velocities, forces;
//   2. runs the wheels (ray-cast suspension and tyres);
//   3. advances the bodies by exactly one substep of dt (single thread, stable
//      order: the same inputs give the same bits);
//   4. writes the bodies' poses into their Transforms;
//   5. reports contacts (OnCollision) and trigger overlaps (OnTrigger), Enter, Stay
//      and Exit, once per pair of colliders, to the objects on both sides.
// Collision filtering follows the scene's layer matrix (scene.layers()); ray casts
// take a mask of GameObject layers.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Layers.h"
#include "platform/core/Math.h"

namespace propwash {

class Collider;
class GameObject;
class RigidBody;
class Scene;
class WheelContact;

struct RaycastHit {
    Vec3 point;          ///< m, world
    Vec3 normal;         ///< world, unit, the surface's normal facing the ray
    float distance = 0;  ///< m from the ray's origin
    Collider* collider = nullptr;
    RigidBody* rigidBody = nullptr;    ///< the body the collider moves with; nullptr for static geometry
    GameObject* gameObject = nullptr;  ///< the object carrying the collider
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Syncs moved transforms in, steps the bodies by `dt` s, syncs poses out and
    /// dispatches contacts and triggers to the components.
    void Step(float dt);

    /// m/s², 9.81 down y unless set.
    Vec3 gravity() const;
    void SetGravity(Vec3 gravity);

    /// The nearest collider hit along the ray within `maxDistance` m whose object's layer is
    /// in `layerMask`; triggers only if asked. `direction` need not be unit length. A ray that
    /// starts inside a box, sphere or capsule does not hit it.
    /// Ray casts see the world as of the last step plus colliders added since; call
    /// SyncTransforms() first to see poses game code has set since then.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask = kAllLayers,
                 bool hitTriggers = false);
    /// The same, never hitting `ignore` (a trigger or static collider: its own collision object).
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask, bool hitTriggers,
                 const Collider* ignore);
    /// Every collider hit along the ray (the nearest point of each), nearest first.
    std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask = kAllLayers,
                                       bool hitTriggers = false);
    /// Pushes every pose, field and hierarchy change made by game code into the simulation now
    /// (the step does this by itself).
    void SyncTransforms();

    Scene& scene() const { return scene_; }
    /// Live bodies and colliders the world simulates (for tests and diagnostics).
    int bodyCount() const;
    int colliderCount() const;

    struct Impl;

private:
    friend class Collider;
    friend class RigidBody;
    friend class WheelContact;

    void Add(RigidBody& body);
    void Remove(RigidBody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(WheelContact& wheel);
    void Remove(WheelContact& wheel);
    /// Ray cast for the wheels: solid colliders only, never those of `ignore`.
    bool RaycastSolid(Vec3 origin, Vec3 direction, float maxDistance, const RigidBody* ignore, RaycastHit& hit);
    bool IsSleeping(const RigidBody& body) const;
    void WakeUp(RigidBody& body);

    Scene& scene_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace propwash
