#pragma once
// BattleLog: the scene's record of every aircraft destroyed, in the order it happened:
// when, which aircraft of which side, what destroyed it and the aircraft behind it (the
// shooter for gunfire, for any other cause the last aircraft that hit it). Names and
// sides are copied when the event is recorded, so an entry outlives the aircraft it names.
// The game manager owns the scene's log with its other registries and empties it with
// them at every scene start.

#include <string>
#include <vector>

#include "objects/OrvComplex.h"

namespace propwash {

class OrvAircraft;
class OrvObject;

class BattleLog {
public:
    struct Event {
        double time = 0;       ///< s of game time since the scene started
        std::string aircraft;  ///< the destroyed aircraft's name
        std::string side;      ///< its side's tag ("Ally", "Axis", "Neutral")
        OrvComplex::DamageCause cause = OrvComplex::DamageCause::None;
        bool hasBy = false;       ///< an attacker is known
        std::string by;           ///< the attacker's name, when hasBy
        std::string bySide;       ///< the attacker's side, when hasBy
        Ref<OrvAircraft> victim;  ///< the aircraft itself, while it exists

        /// The cause as the report names it ("gunfire", "terrain", ...).
        const char* CauseName() const { return OrvComplex::CauseName(cause); }
        /// One line for people: "83.4 s  Bf 109 G-6 (Axis) shot down by P-51D (Ally)".
        std::string Line() const;
    };

    /// Enters the destruction of `aircraft` at `time` s, with its last recorded cause and
    /// attacker. An aircraft is entered once however often it is destroyed.
    void Record(OrvAircraft& aircraft, double time);
    /// The events so far, oldest first.
    const std::vector<Event>& events() const { return events_; }
    void Clear() { events_.clear(); }

private:
    std::vector<Event> events_;
};

}  // namespace propwash
