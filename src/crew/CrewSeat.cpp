#include "crew/CrewSeat.h"

#include "crew/AI.h"
#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "platform/core/Fields.h"

namespace propwash {

void CrewSeat::Reflect(Fields& f) {
    f("audioCockpitRatio", audioCockpitRatio).Range(0, 1)("headLookDirection", headLookDirection);
    f("seatPOV", seatPOV)("defaultPOV", defaultPOV)("zoomedPOV", zoomedPOV);
    f("target", target)("targetTr", targetTr);
}

void CrewSeat::Initialize(ObjectData* d, bool firstTime) {
    ObjectElement::Initialize(d, firstTime);
    headLookDirection = transform().forward();
}

SeatInterface CrewSeat::SeatUI() const { return SeatInterface::Empty; }

void CrewSeat::AssignPlayer(bool /*assign*/) { headLookDirection = Vec3::Right(); }

void CrewSeat::ActionUpdate(float /*health*/, bool /*player*/) {}

void CrewSeat::ActionFixedUpdate(float /*health*/, bool /*player*/) {}

OrvAircraft* CrewSeat::Target() const { return target.get(); }

void CrewSeat::TryForTarget() {
    const ObjectData* d = data.get();
    OrvAircraft* found = d ? AI::FindTarget(d->gameObject(), targetTr.get(), transform().forward()) : nullptr;
    target = found;
    targetTr = found ? &found->gameObject() : nullptr;
}

}  // namespace propwash
