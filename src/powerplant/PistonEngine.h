#pragma once
// PistonEngine: an aircraft's engine, a damageable part that the aircraft's throttle
// and switch drive. A stand-in until the powerplant is built: for now it holds the
// switch and the crankshaft speed, which only an instant switch sets (to its running or
// still speed); the start and run-down, power, torque and fuel use come with the
// powerplant. `nominalRPS`, `idleRPS` and `rps` are rad/s despite their names, which
// are content keys.

#include "objects/Part.h"

namespace propwash {

class PistonEngine : public Part {
    PROPWASH_COMPONENT(PistonEngine)
public:
    void Reflect(Fields& f) override;

    /// Switches the engine on or off. Ignored when ripped, or when nothing changes and the
    /// change is not `instant`. `instant` sets `rps` at once, in rad/s: between idle and nominal
    /// by `throttle` when on, 0 when off.
    void Set(bool on, bool instant);

    float nominalRPS = 314.15927f;  ///< rad/s, crankshaft speed at full throttle
    float idleRPS = 31.415926f;     ///< rad/s, crankshaft speed at idle
    float rps = 0;                  ///< rad/s, crankshaft speed
    float throttle = 0;             ///< effective throttle, 0..1, copied from the aircraft's
    bool engineOn = false;          ///< the engine is switched on
};

}  // namespace propwash
