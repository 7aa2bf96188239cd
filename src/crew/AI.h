#pragma once
// AI: what the computer's crews share. The target finder, used by pilots and gunners
// alike, picks the enemy aircraft a seat should fight: near, ahead, and preferably the
// one it already fights, with a little chance mixed in. The two geometry functions tell
// whether a target is where a pilot can see it and how two objects stand to each other.
//
// The sides are the scene object's tags: "Ally" hunts the axis list, "Neutral" nobody,
// every other tag the ally list (the game manager's registries).

#include "platform/core/Math.h"

namespace propwash {

class GameObject;
class OrvAircraft;
class OrvObject;

class AI {
public:
    AI() = delete;

    static constexpr float maxTargetRange = 3000;  ///< m, no target is taken from farther
    static constexpr float stickiness = 500;       ///< score kept by the target already fought
    static constexpr float aheadBonus = 500;       ///< score for a candidate straight ahead, none behind
    static constexpr float scoreNoise = 100;       ///< the random part of a score, ± this

    /// How a target aircraft stands to an own object.
    struct GeometricData {
        float distance = 0;  ///< m between their positions
        float closure = 0;   ///< m/s, relative velocity along the line of sight; positive while the range opens
        Vec3 dir;            ///< m, world, target position − own position
    };

    /// The enemy aircraft `searcher` (an object's root) should fight, or nullptr.
    /// Each candidate scores (3000 − distance) + (1 − angle off `forwardDir` / 180°)·500
    /// + a uniform ±100, plus 500 when it is `currentTarget`; the first strictly best
    /// living one wins, and only if it is closer than maxTargetRange.
    static OrvAircraft* FindTarget(const GameObject& searcher, const GameObject* currentTarget, Vec3 forwardDir);
    /// The target is neither well below nor behind: its direction in the pilot's axes has
    /// y > −0.2 and z > −0.3.
    static bool TargetInSight(const GameObject& pilot, const GameObject& target);
    /// The geometry between `own` and `target` from their positions and their bodies'
    /// velocities (a missing body counts as at rest).
    static GeometricData Geometry(const OrvObject& own, const OrvObject& target);
};

}  // namespace propwash
