#pragma once
// Explosion: the broadcast of a blast to every simulated object, each of which takes
// blast and fragment damage in its own way. Bombs and explosive rounds use it.

#include "platform/core/Math.h"

namespace propwash {

class Explosion {
public:
    /// `tntMass` kg of explosive at `pos` (m, world) in a body of `totalMass` in all: every
    /// registered simulated object (a snapshot of the registry) gets Explosion().
    static void ExplosionDamage(Vec3 pos, float tntMass, float totalMass);
};

}  // namespace propwash
