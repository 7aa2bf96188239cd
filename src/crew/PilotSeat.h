#pragma once
// PilotSeat: the pilot's place. With the player in it, every frame hands the player's
// inputs to the aircraft (AircraftControl::PlayerUpdate) and turns the head along the
// camera's view, and every physics step turns the stick and pedals into control inputs
// (AircraftControl::PlayerFixedUpdate). With the computer in charge, the head looks
// ahead along the aircraft; the computer pilot is not built yet, so for now it holds
// the controls neutral every step, leaves the throttle as it was set, and holds the
// brakes while the throttle is closed.
//
// A dead pilot (health 0 or below) leaves the controls neutral and the trigger flags
// cleared, whoever was in charge; the guns' own trigger state is left as it was.

#include "crew/CrewSeat.h"

namespace propwash {

class PilotSeat final : public CrewSeat {
    PROPWASH_COMPONENT(PilotSeat)
public:
    static constexpr float idleThrottle = 0.05f;  ///< at or below this throttle the computer holds the brakes

    SeatInterface SeatUI() const override;
    /// What the computer pilot is doing, for reports; it only holds the controls neutral yet.
    const char* ModeName() const { return "neutral"; }
    /// The enemy the seat has in view, or none, for reports.
    Ref<OrvAircraft> Target() const { return target; }
    void ActionUpdate(float health, bool player) override;
    void ActionFixedUpdate(float health, bool player) override;
};

}  // namespace propwash
