#pragma once
// GunnerSeat: a gunner's place at a turret.
//
// With the player in it, the turret follows the camera's aim and fires while
// "FirePrimary" is held (only a press starts the guns, a release stops them); the "Roll"
// axis works the seat's progressive hydraulic mechanism, if it has one.
//
// Under the computer, the gunner fights the target the shared target finder gives it
// every 2 s: from the turret's aiming point (the turret itself when it has none) it
// leads the target by the relative velocity over the rounds' time of flight, raised for
// their drop, sets the guns' fuze to the predicted range, sweeps its
// aim across the middle of the target's span while firing, and fires timed salvos when
// the guns point within half the target's apparent span, at least 2.2 s apart, longer as
// the target closes. It holds fire while its aircraft's `gunnersFire` is off or a gun
// looks at an object close ahead. A `mainGun` seat stands down while the player flies the
// aircraft (the player aims those guns with the pilot's).
//
// Whoever is in charge, the seat then reloads its guns, sharing one reload pace between
// the guns being reloaded. A dead gunner (health 0) fires nothing.

#include <vector>

#include "crew/CrewSeat.h"
#include "platform/time/Scheduler.h"

namespace propwash {

class Gun;
class HydraulicSystem;
class Turret;

class GunnerSeat final : public CrewSeat {
    PROPWASH_COMPONENT(GunnerSeat)
public:
    static constexpr float maxRange = 700;  ///< m, the range at which salvos are shortest
    /// m, beyond which the computer gunner tracks its target but opens no salvo: a flexible
    /// gun's rounds have slowed and spread too far to hit a fighter there.
    static constexpr float fireRange = 1000;
    static constexpr float sprayTargetCycle = 4;    ///< s, period of the aim's sweep across the target
    static constexpr float shotSpeed = 650;         ///< m/s, round speed the lead is computed for
    static constexpr float targetSearchPeriod = 2;  ///< s between target searches
    static constexpr float salvoePause = 2.2f;      ///< s, least pause between the end of a salvo and the next
    static constexpr float shortSalvoe = 0.8f;      ///< s, salvo at maxRange and beyond (before the random factor)
    static constexpr float longSalvoe = 3;          ///< s, salvo at point blank (before the random factor)

    void Reflect(Fields& f) override;
    /// The seat's initialisation; the first time the listed guns take this seat as their
    /// reloader. Every time, the target search restarts: every 2 s, the first after 0..2 s.
    void Initialize(ObjectData* d, bool firstTime) override;
    SeatInterface SeatUI() const override;
    /// The seat's behaviour; the guns stop, and the turret aims only while the player is in
    /// the seat (a seat left by the player rests its turret until the computer aims again).
    void AssignPlayer(bool assign) override;
    void ActionUpdate(float health, bool player) override;
    /// A dead gunner's guns stop (its frame work has ended with it).
    void ActionFixedUpdate(float health, bool player) override;

    /// s, the computer's salvo for a target `distance` m away, before the random factor:
    /// 0.8 s at maxRange and beyond, rising with the square of the closeness to 3 s at 0 m.
    static float SalvoeBase(float distance);
    /// m, the computer's lead on a target at `relativePos` (m, from the shooter) moving at
    /// `relativeVel` (m/s, relative to the shooter): the relative velocity times the rounds'
    /// time of flight, raised by their drop ½·g·t².
    static Vec3 Lead(Vec3 relativePos, Vec3 relativeVel);

    bool mainGun = false;                       ///< the computer stands down while the player flies the aircraft
    Ref<Turret> turret;                         ///< the turret worked
    std::vector<Ref<Gun>> reloadableGuns;       ///< the guns this seat reloads
    Ref<HydraulicSystem> progressiveHydraulic;  ///< moved by the player's "Roll" axis; may be absent

private:
    void PlayerControl(Turret& t);
    void ComputerControl(Turret& t);
    void Reloading(float dt);

    TimerId search_ = 0;  ///< the target search's timer, 0 for none
};

}  // namespace propwash
