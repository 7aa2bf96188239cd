#pragma once
// What the physics reports to components: contacts between bodies and trigger overlaps.

#include <vector>

#include "platform/core/Math.h"

namespace propwash {

class Collider;
class GameObject;
class RigidBody;

struct ContactPoint {
    Vec3 point;        ///< m, world, on this object's surface
    Vec3 normal;       ///< world, pointing from the other object towards this one
    float separation;  ///< m, negative when penetrating
    float impulse;     ///< N·s along the normal at this point during the last step
};

enum class ContactPhase { Enter, Stay, Exit };

struct Collision {
    ContactPhase phase = ContactPhase::Enter;
    GameObject* other = nullptr;   ///< the object carrying the other collider
    Collider* collider = nullptr;  ///< this side's collider
    Collider* otherCollider = nullptr;
    RigidBody* otherBody = nullptr;  ///< nullptr for static geometry
    Vec3 relativeVelocity;           ///< m/s, the other body's velocity relative to this one at the contact
    Vec3 impulse;                    ///< N·s, total impulse on this object during the last step
    std::vector<ContactPoint> contacts;
};

enum class TriggerPhase { Enter, Stay, Exit };

}  // namespace propwash
