#pragma once
// CrewSeat: the place of one job aboard an object (pilot, gunner, bombardier). The
// crew member who mans it calls its work every frame and every physics step, telling
// it whether the player or the computer is in charge; descendants override the
// virtual operations and callers go through this base.
//
// Where the occupant looks is `headLookDirection`; the crew member turns its head
// along it every frame, and places the head at one of the seat's own view points when
// `seatPOV` is set.

#include <cstdint>

#include "objects/ObjectElement.h"
#include "platform/core/Math.h"

namespace propwash {

class GameObject;

/// The kind of interface a seat shows the player.
enum class SeatInterface : int32_t { Empty = 0, Pilot = 1, Gunner = 2, Bombardier = 3 };

class CrewSeat : public ObjectElement {
    PROPWASH_COMPONENT(CrewSeat)
public:
    void Reflect(Fields& f) override;
    /// Element initialisation, then the occupant looks along the seat's forward axis.
    void Initialize(ObjectData* d, bool firstTime) override;

    /// The interface the seat shows; Empty in the base.
    virtual SeatInterface SeatUI() const;
    /// The player takes (true) or leaves (false) the seat. The base looks along the
    /// object's right axis (1, 0, 0) until the seat's work turns the head.
    virtual void AssignPlayer(bool assign);
    /// One frame of the seat's work. `health` is the occupant's integrity (1 unhurt,
    /// 0 dead); `player` when the player is in charge. Nothing in the base.
    virtual void ActionUpdate(float health, bool player);
    /// One physics step of the seat's work; arguments as ActionUpdate. Nothing in the base.
    virtual void ActionFixedUpdate(float health, bool player);

    /// Looks for an enemy target for the seat (AI::FindTarget from the object's root, the
    /// current target and the seat's forward axis) and keeps it in `target` and `targetTr`;
    /// both empty when there is none.
    void TryForTarget();

    /// The seat's current enemy, or nullptr.
    OrvAircraft* Target() const;

    float audioCockpitRatio = 1;      ///< cockpit share of the sound mix while this seat is manned, 0..1
    Vec3 headLookDirection{1, 0, 0};  ///< world, where the occupant looks
    bool seatPOV = false;             ///< the head sits at this seat's view points, not the crew member's eyes
    Ref<GameObject> defaultPOV;       ///< view point while the player camera is not zoomed
    Ref<GameObject> zoomedPOV;        ///< view point while the player camera is zoomed (gun sight)

protected:
    Ref<OrvAircraft> target;   ///< the seat's current enemy, or none
    Ref<GameObject> targetTr;  ///< the target's scene object, or none
};

}  // namespace propwash
