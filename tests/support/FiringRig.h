#pragma once
// The firing rig of the gunnery scenarios: it holds the player's aircraft a set distance
// behind a point on a target, along the target's forward axis, pointed at that point and
// matched in speed, so that what a test judges is the guns, the rounds and the damage, not
// the flying. The trigger is the player's own "FirePrimary".

#include "platform/core/Math.h"

namespace propwash {
class GameObject;
}

namespace propwash::test {

class PilotedFlight;

/// One frame on the rig: `f`'s aircraft `distance` m behind `aim` (m, world) along `target`'s
/// forward axis, the trigger held while `firing`.
void HoldOnTarget(PilotedFlight& f, const GameObject& target, Vec3 aim, float distance, bool firing);

}  // namespace propwash::test
