#pragma once
// GunRounds: the rounds an aircraft's guns have fired and have left, summed over its
// guns, for the readout, the run report and the flight trace.

#include <cstdint>
#include <vector>

#include "platform/core/Object.h"

namespace propwash {

class Gun;
class OrvAircraft;

struct GunRounds {
    /// Rounds left in the clips and spare clips of `guns`, of those still attached.
    static int32_t Left(const std::vector<Ref<Gun>>& guns);
    /// Rounds every gun of the aircraft has fired since its spawn, torn-off ones included
    /// (what they fired was fired).
    static int32_t Fired(const OrvAircraft& aircraft);
    /// Rounds left in every gun still attached to the aircraft, turret guns included.
    static int32_t Left(const OrvAircraft& aircraft);
};

}  // namespace propwash
