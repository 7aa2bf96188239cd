#pragma once
// `propwash gunrange`: the guns of one aircraft type on the firing range. The aircraft
// stands on a fixed mount at sea level, level, its guns pointed as they are mounted; each
// gun fires for 10 s of game time at the game's frame rate, with the clip kept full, and
// the rounds counted give the measured rate of fire (a little under the nominal one: a
// round leaves on a frame, and the timer carries no debt from one round to the next). The
// ballistic table, every 100 m out to 1,000 m along the bore, follows the closed-form
// trajectory of the gun's ammunition fired from rest: time of flight, drop below the bore
// line, speed and energy.
//
// Guns of one type are reported once, with their number. The report is one object:
// {"aircraft": NAME, "guns": [{"name", "count", "ammunition", "rpm_nominal", "rpm_measured",
// "muzzle_velocity_ms", "table": [{"range_m", "time_s", "drop_m", "speed_ms", "energy_j"}]}]}.

#include <string>
#include <vector>

#include "platform/core/Fields.h"

namespace propwash {

class AmmunitionPreset;
class AircraftCard;
class Assets;

/// One row of a ballistic table.
struct RangeRow {
    float rangeM = 0;   ///< m along the bore
    float timeS = 0;    ///< s of flight
    float dropM = 0;    ///< m below the bore line
    float speedMs = 0;  ///< m/s
    float energyJ = 0;  ///< J
};

/// The table of `ammo` fired level from rest, every `step` m out to `last` m.
std::vector<RangeRow> RangeTable(const AmmunitionPreset& ammo, float step = 100, float last = 1000);

/// One gun type of an aircraft on the range.
struct GunRangeResult {
    std::string name;        ///< the gun preset's display name (its file's name without one)
    std::string ammunition;  ///< the ammunition's content path
    int count = 0;           ///< guns of this type on the aircraft
    float rpmNominal = 0;    ///< rounds per minute, the preset's
    float rpmMeasured = 0;   ///< rounds per minute per gun, over the firing time
    float muzzleVelocityMs = 0;
    std::vector<RangeRow> table;
};

/// s of game time each gun fires for.
inline constexpr double gunRangeSeconds = 10;

/// Mounts `card`'s aircraft and fires its guns; one result per gun type, in hierarchy order.
/// Guns that cannot fire (no usable preset) are listed with a measured rate of 0.
std::vector<GunRangeResult> FireGunRange(Assets& assets, const AircraftCard& card);

Json GunRangeReportJson(const std::string& aircraft, const std::vector<GunRangeResult>& guns);
/// The printed form: per gun type a header line and its table.
std::string GunRangeTable(const std::string& title, const std::vector<GunRangeResult>& guns);

struct GunRangeOptions {
    std::string aircraft;    ///< a name of the aircraft list (the card's file name or complete name)
    std::string reportPath;  ///< the JSON report; empty: none
};

/// Runs the command: prints the tables and writes the report. Returns 0; 1 when the type has
/// no gun that fires or the report cannot be written; 2 for an unknown aircraft (the known
/// ones are printed).
int RunGunRange(const GunRangeOptions& options, Assets& assets);

}  // namespace propwash
