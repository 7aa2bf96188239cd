#pragma once
// OrvAircraft: the component on the root of every aircraft, a complex object and the one
// place where the pilot's wishes enter the aircraft. The control inputs are fields that
// the wings, control surfaces, engines and wheels read; every discrete command (engines,
// flaps, gear, air brakes, bomb bay, canopy, guns, bombs) is an operation here that
// forwards to the system doing the work. Systems an aircraft lacks stay empty and their
// commands do nothing. At creation it fixes the body's mass distribution and gathers its
// engines, fixed guns and tail surfaces.
//
// Commands from the pilot are ignored while `hasPilot` is off, except ToggleGunners,
// PointGuns and DropBomb.

#include <cstdint>
#include <vector>

#include "crew/SeatPath.h"
#include "flight/math/PID.h"
#include "game/Spawner.h"
#include "objects/OrvComplex.h"

namespace propwash {

class AircraftCard;
class BombardierSeat;
class FuelTank;
class Gun;
class HardPoint;
class HydraulicSystem;
class PistonEngine;
class Stabilizer;

class OrvAircraft final : public OrvComplex {
    PROPWASH_COMPONENT(OrvAircraft)
public:
    static constexpr float gearMinAltitude = 4;   ///< m above the terrain below which the gear stays put
    static constexpr float ripImpulse = 10000;    ///< N·s of collision impulse that rips the structure hit
    static constexpr float maxGunTurn = 10;       ///< degrees a gun turns towards its target per aiming
    static constexpr float gunAimDistance = 300;  ///< m ahead of the aircraft that PointGuns() aims at

    void Reflect(Fields& f) override;
    /// The complex object's creation; then centre of mass := emptyCOG, inertia :=
    /// mass × emptyCOI (once: later mass changes leave it), and the engines, fixed guns and
    /// tail surfaces gathered in hierarchy order.
    void OnCreate() override;
    /// Copies the flaps' position into `flapsInput`.
    void OnFrame() override;
    /// A hit of more than ripImpulse rips the airframe of this side's collider; a skin's
    /// collider stands for the section that owns the skin. Touching another aircraft makes
    /// it the last attacker; the rip's cause is a collision with an aircraft, or else the
    /// terrain.
    void OnCollision(const Collision& collision) override;

    /// The one way an aircraft becomes a wreck: `destroyed` set, and the event entered in
    /// the game manager's battle log once, with the last attacker. `cause` replaces the last
    /// recorded cause unless it is None.
    void SetDestroyed(DamageCause cause = DamageCause::None);

    /// Prepares a freshly placed aircraft for how it starts: parked (engines off, gear
    /// down), landed (engines running idle, gear down) or in the air (full throttle, gear
    /// up), all at once; then every hard point loads its stores. The trim starts centred.
    void SpawnInitialization(Spawner::Type type);
    /// Pitch, roll and yaw wishes in x, y, z, each clamped to -1..1; pitch is scaled by the
    /// pilot's stamina and roll by its square root.
    void SetControls(Vec3 wishes);
    /// Switches every engine, handing it the aircraft's throttle first; at once when `instant`.
    void SetEngines(bool on, bool instant);
    /// Toggles the engines, not at once.
    void SetEngines();
    /// Steps the flaps by `offset` levels (+1 or -1).
    void SetFlapsOffset(int32_t offset);
    /// Toggles the gear, but not within gearMinAltitude of the terrain.
    void SetGear();
    void SetAirBrakes();
    void SetBombBay();
    void SetCannopy();
    /// Holds or releases the trigger of every primary gun.
    void SetPrimaries(bool fire);
    /// Holds or releases the trigger of every secondary gun.
    void SetSecondaries(bool fire);
    void ToggleGunners();
    /// Turns each fixed gun from its mounting direction towards `target` (m, world) by at
    /// most maxGunTurn; repeated calls do not add up.
    void PointGuns(Vec3 target);
    /// Aims the fixed guns at the point gunAimDistance ahead of the aircraft.
    void PointGuns();
    /// Reloads every primary, then every secondary gun.
    void Reload();
    /// Releases the next store from the hard point chosen to go next, if any.
    void DropBomb();

    const AircraftCard* card = nullptr;      ///< the aircraft's type card
    std::vector<Ref<PistonEngine>> engines;  ///< every engine of the hierarchy, gathered at creation
    Ref<HydraulicSystem> gear;               ///< landing gear; may be absent
    Ref<HydraulicSystem> cannopy;            ///< canopy; may be absent
    Ref<HydraulicSystem> flaps;              ///< flaps, levelled or not; may be absent
    Ref<HydraulicSystem> airBrakes;          ///< air brakes; may be absent
    Ref<HydraulicSystem> bombBay;            ///< bomb-bay doors; may be absent
    Ref<BombardierSeat> bombSight;           ///< the bombardier's seat and sight
    SeatPath bombardierPath;                 ///< where the bombardier's seat is in the crew
    std::vector<Ref<FuelTank>> fuelTanks;    ///< the tanks the engines draw from
    std::vector<Ref<Gun>> primaries;         ///< every primary gun of the hierarchy, gathered at creation
    std::vector<Ref<Gun>> secondaries;       ///< every secondary gun of the hierarchy, gathered at creation
    std::vector<Ref<HardPoint>> hardPoints;  ///< external store points
    Ref<Stabilizer> hStab;                   ///< horizontal tail, gathered at creation
    Ref<Stabilizer> vStab;                   ///< fin, gathered at creation
    Vec3 emptyCOI{5, 5, 3};                  ///< m², inertia per kg about x, y, z (squared radii of gyration)
    Vec3 emptyCOG;                           ///< m, centre of mass in the aircraft's frame
    float wingSpan = 10;                     ///< m
    float maxG = 8;                          ///< g, structural load limit
    float maxSpeed = 194.44444f;             ///< m/s, structural speed limit (700 km/h)
    Vec3 viewPoint{0, 3, -15};               ///< m, aircraft frame, where the external camera sits
    float cruiseSpeed = 111.111115f;         ///< m/s, speed the autopilot's gains are tuned for (400 km/h)
    float convergeance = 500;                ///< m, distance of the gun sight's aim point
    float bankTurnAngle = 15;                ///< degrees, autopilot tuning
    float optiAlpha = 12;                    ///< degrees of angle of attack asked for by full stick
    float bankAngleOffset = 8;               ///< degrees, autopilot tuning
    PID pidPitch;                            ///< autopilot pitch controller
    PID pidRoll;                             ///< autopilot roll controller
    bool hasPilot = true;                    ///< the aircraft accepts pilot commands
    int32_t squadronId = 0;                  ///< index of its squadron in the game manager's squadrons
    int32_t placeInSquad = 0;                ///< its slot in the squadron; 0 is the leader
    float pitchInput = 0;                    ///< -1..1, stick fore and aft
    float rollInput = 0;                     ///< -1..1, stick sideways
    float yawInput = 0;                      ///< -1..1, pedals
    float pitchTrim = 0;                     ///< -1..1, elevator trim added to the player's stick; 0 at each spawn
    bool groundYawing = false;               ///< steer with the wheels on the ground
    float throttle = 0;                      ///< 0..1
    bool boost = false;                      ///< engine boost engaged
    float flapsInput = 0;                    ///< the flaps' position, copied every frame
    float mixture = 0.5f;                    ///< mixture lever position, 0..1
    float brake = 0;                         ///< wheel brake, 0..1
    bool enginesOn = false;                  ///< engines switched on
    bool primaryFire = false;                ///< primary trigger held (the cockpit's switch)
    bool secondaryFire = false;              ///< secondary trigger held (the cockpit's switch)
    bool gunnersFire = true;                 ///< gunners allowed to fire

private:
    /// The pilot's (crew member 0's) fitness, 0..1; 1 without a pilot.
    float PilotStamina() const;
};

}  // namespace propwash
