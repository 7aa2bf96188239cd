#pragma once
// PilotSeat: the pilot's place. With the player in it, every frame hands the player's
// inputs to the aircraft (AircraftControl::PlayerUpdate) and turns the head along the
// camera's view, and every physics step turns the stick and pedals into control inputs
// (AircraftControl::PlayerFixedUpdate).
//
// With the computer in charge it flies the aircraft itself, every physics step:
//   patrol     the squadron's leader (or a follower whose leader is gone) flies straight
//              on at `targetAltitude`, which it only ever raises to clear the terrain;
//   formation  a follower holds its station on the leader, by steering and by throttle;
//   engage     a fighter with a target breaks formation, pursues with lead and fires
//              short sweeping bursts while the target is in sight, and throws one of four
//              manoeuvres (`dogfightAction`) while it is not;
//   priority   a timed override steering towards `priorityDirection` whatever the mode
//              wants: breaks, dogfight manoeuvres and the safety layer (ground, squadron
//              mates, a head-on pass with the target, overspeed) start one.
// Fighters look for a target every 2 s, and keep the one they fight while it is within
// keepTargetRange though nobody is within the search range. An out-of-sight manoeuvre
// ends as soon as the target is in sight again; a slow aircraft steers for no steep
// climb. Steering goes through AutoTargetFlight and SetControls. An aircraft standing at
// idle throttle (parked or landed) is left where it is, on its brakes; the brakes are
// also held at idle or with the engines off. An aircraft without a type card, or carrying
// an active Autopilot (the flight-test bench), is not flown: the controls stay neutral and
// the throttle as it was set.
//
// A dead pilot (health 0 or below) leaves the controls neutral and every trigger
// released, whoever was in charge.

#include "crew/AI.h"
#include "crew/CrewSeat.h"

namespace propwash {

class PilotSeat final : public CrewSeat {
    PROPWASH_COMPONENT(PilotSeat)
public:
    static constexpr float idleThrottle = 0.05f;    ///< at or below this throttle the computer holds the brakes
    static constexpr float maxRange = 450;          ///< m, the computer fires from closer than this
    static constexpr float gunReachRange = 250;     ///< m within which the guns' pointing counts for aim
    static constexpr float sprayTargetCycle = 4;    ///< s, period of the aim point's sideways sweep
    static constexpr float formationVelocity = 4;   ///< throttle gain for keeping station
    static constexpr float targetSearchPeriod = 2;  ///< s between target searches of a fighter
    /// m: a target already fought is kept while it is closer than this, though no new
    /// target is taken from beyond AI::maxTargetRange; fighters that pass head-on are
    /// farther apart than that by the time either has turned round.
    static constexpr float keepTargetRange = 8000;
    static constexpr float breakRange = 1200;       ///< m from the target at which a follower breaks formation
    static constexpr float shotSpeed = 650;         ///< m/s, bullet speed the lead is computed for
    static constexpr float minThrottleSpeed = 15;   ///< m/s, the throttle laws' least ground speed
    static constexpr float minClosure = -160;       ///< m/s, no firing at a target closing faster
    static constexpr float stationLookAhead = 320;  ///< m ahead of its station a follower steers for
    static constexpr float patrolLookAhead = 500;   ///< m ahead of the aircraft a patrol steers for
    static constexpr float terrainMargin = 50;      ///< m above the terrain for patrol, station and escort points
    static constexpr float pursuitMargin = 120;     ///< m above the terrain for the pursuit point
    static constexpr float priorityMargin = 200;    ///< m above the terrain for the priority point
    static constexpr float groundWarningTime = 7;   ///< s of sink to the terrain that start a pull-up
    static constexpr float passWarningTime = 1.5f;  ///< s before a close pass with the target that start a turn away
    static constexpr float mateWarningTime = 1;     ///< s ahead a close pass with a squadron mate is foreseen
    static constexpr float passSpans = 3;  ///< wing spans: a pass with the target closer than this is turned away from
    static constexpr float steepDive = 0.7f;   ///< nose-down share of the forward axis beyond which a pull-out is flown
    static constexpr float aiTrimRate = 0.2f;  ///< trim travel per second at full pitch input
    static constexpr float climbSpeedRatio = 0.4f;  ///< share of maxSpeed below which climbs steered for are cut

    /// The computer pilot's activity at its last physics step.
    enum class Mode { Patrol, Formation, Engage, Priority };

    void Reflect(Fields& f) override;
    /// First active: a fighter starts its target search (first after 0..2 s), the patrol
    /// altitude is the present height and the formation is not broken.
    void OnStart() override;
    SeatInterface SeatUI() const override;
    /// The seat's behaviour, then the patrol altitude becomes the present height.
    void AssignPlayer(bool assign) override;
    void ActionUpdate(float health, bool player) override;
    void ActionFixedUpdate(float health, bool player) override;

    /// A fresh out-of-sight manoeuvre: `dogfightAction` drawn uniformly from 0..3.
    void RerollAction();
    /// Starts a priority manoeuvre towards `dir` (world, any length) for `time` s with
    /// `pitch` as the pitch limit of AutoTargetFlight.
    void PrioritizeDirection(Vec3 dir, float time, float pitch);

    Mode mode() const { return mode_; }
    /// "patrol", "formation", "engage" or "priority".
    const char* ModeName() const;

    float targetAltitude = 250;   ///< m, height held on patrol; the patrol only raises it
    float priorityMaxPitch = 0;   ///< pitch limit of the priority manoeuvre
    float priorityCounter = 0;    ///< s left of the priority manoeuvre; running while above 0
    Vec3 priorityDirection;       ///< world, direction of the priority manoeuvre (any length)
    bool formationBroke = false;  ///< broke formation to fight; stays set
    int dogfightAction = 0;       ///< 0..3, manoeuvre while the target is out of sight
    float sprayTarget = 0;        ///< -1..1, sideways sweep of the aim point while firing
    Vec3 steerPoint;              ///< m, world, the point last steered at
    Vec3 leadPoint;               ///< m, world, target position plus lead at the last pursuit step
    float pitchTrim = 0;          ///< -1..1, the computer's elevator trim added to its pitch input

private:
    /// The fighter's periodic target search: TryForTarget, and when it finds nobody the
    /// target fought so far is kept while it lives within keepTargetRange.
    void SearchTarget();
    void AiControls(OrvAircraft& a);
    void Patrol(OrvAircraft& a);
    void KeepFormation(OrvAircraft& a, OrvAircraft& leader);
    // `gd` is how the target `t` stands to `a` this step (AI::Geometry).
    /// Returns true when it fired this step.
    bool Engage(OrvAircraft& a, OrvAircraft& t, const AI::GeometricData& gd, OrvAircraft* leader);
    bool PursueAndFire(OrvAircraft& a, OrvAircraft& t, const AI::GeometricData& gd);
    void OutOfSight(OrvAircraft& a, OrvAircraft& t, const AI::GeometricData& gd);
    /// `gd` as above, for the present target if there is one.
    void SafeFlight(OrvAircraft& a, const AI::GeometricData& gd);
    /// Points the fixed guns at rest (OrvAircraft::PointGuns()), unless they are there
    /// already: the rest aim is fixed in the aircraft's frame, so pointing them there again
    /// would only move their colliders for the physics to push once more.
    void RestGuns(OrvAircraft& a);
    /// AutoTargetFlight towards `point`, then SetControls.
    void Steer(OrvAircraft& a, Vec3 point, Vec3 rightDir, float levelingFactor, float maxPitch);

    Mode mode_ = Mode::Patrol;
    bool crashWarned_ = false;      ///< "crashing" logged for the present pull-up
    bool manoeuvring_ = false;      ///< the running priority manoeuvre is an out-of-sight one
    bool safetyManoeuvre_ = false;  ///< the running priority manoeuvre avoids the ground, a mate or overspeed
    bool gunsAtRest_ = false;       ///< this seat last pointed the guns at rest; cleared when it aims them
};

}  // namespace propwash
