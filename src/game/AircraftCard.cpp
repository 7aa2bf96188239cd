#include "game/AircraftCard.h"

#include "game/Formation.h"
#include "platform/core/Fields.h"

namespace propwash {

void Formation::Reflect(Fields& f) {
    f("formationName", formationName)("aircraftPositions", aircraftPositions).Range(-1e4, 1e4);
    f("breakDirections", breakDirections).Range(-1e4, 1e4)("minDistance", minDistance).Range(0, 1e4);
}

void AircraftCard::Reflect(Fields& f) {
    f("completeName", completeName)("aircraft", aircraft)("bomb", bomb)("bombBay", bombBay)("forwardGuns", forwardGuns)(
        "airbrakes", airbrakes)("fighter", fighter)("bomber", bomber)("formation", formation)(
        "startingSpeed", startingSpeed)("icon", icon)("reference", reference);
}

void AircraftsList::Reflect(Fields& f) { f("list", list); }

void AircraftsList::UpdateCards() const {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]) list[i]->id = int32_t(i);
}

const AircraftCard* AircraftsList::CardAt(int index) const {
    if (index < 0 || std::size_t(index) >= list.size()) return nullptr;
    return list[std::size_t(index)];
}

}  // namespace propwash
