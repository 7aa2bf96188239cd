#pragma once
// The sides, the squadron record and the process-wide squadron id counter.

#include <cstdint>
#include <string>

#include "platform/core/Math.h"

namespace propwash {

class AircraftCard;
class Fields;

class Game {
public:
    enum class Team : int32_t { Ally = 0, Axis = 1, Neutral = 2 };

    /// The tag a spawned aircraft of this side carries: "Ally", "Axis", or "Neutral" for any other value.
    static const char* TeamTag(Team team);

    /// One squadron of a mission: its type, side, size and where it starts.
    struct Squadron {
        /// Stores the four given values and takes the next hidden id.
        Squadron(const AircraftCard* card, Team team, int32_t amount, bool includePlayer);

        const AircraftCard* aircraftCard = nullptr;
        Team team = Team::Ally;
        int32_t id = 0;                  ///< squadron number handed to airfield spawners
        int32_t amount = 0;              ///< aircraft in the squadron
        bool includePlayer = false;      ///< its first aircraft is the player's
        float startHeading = 0;          ///< degrees, heading of an air start
        Vec3 startPosition{0, 0, 2000};  ///< m, world: the leader's place at an air start
        int32_t airfield = -1;           ///< index into the game manager's airfields; -1: air start
        int32_t hiddenId = 0;            ///< unique id the mission creator finds the record by
    };

    /// Bounds on a mission far beyond any real one, so that a damaged or hostile mission
    /// is refused instead of exhausting memory.
    static constexpr int maxSquadrons = 64;          ///< squadrons in a mission
    static constexpr int maxSquadronAircraft = 256;  ///< aircraft in one squadron
    static constexpr int maxMissionAircraft = 1024;  ///< aircraft in all squadrons together
    /// m: the farthest a start position may lie from the origin on any axis, altitude too.
    static constexpr float maxStartCoordinate = 1.0e6f;

    /// The next hidden id; starts at 0 with the process, only grows, survives scene loads.
    static inline int32_t idCounter = 0;
};

}  // namespace propwash
