#include "support/FiringRig.h"

#include "objects/OrvAircraft.h"
#include "platform/core/GameObject.h"
#include "platform/physics/RigidBody.h"
#include "support/PilotedFlight.h"

namespace propwash::test {

void HoldOnTarget(PilotedFlight& f, const GameObject& target, Vec3 aim, float distance, bool firing) {
    const Vec3 from = aim - target.transform().forward() * distance;
    f.object->transform().SetPose(from, Quat::LookRotation(aim - from, Vec3::Up()));
    if (const RigidBody* body = target.Get<RigidBody>()) f.body->SetVelocity(body->velocity());
    f.body->SetAngularVelocity({});
    if (firing)
        f.input().Press("FirePrimary");
    else
        f.input().Release("FirePrimary");
    f.Frames(1);
}

}  // namespace propwash::test
