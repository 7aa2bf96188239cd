#pragma once
// AircraftCard: one aircraft type as menus, missions and the spawner see it.
// AircraftsList: every card, in the order the mission keys index them.

#include <string>
#include <vector>

#include "platform/assets/DataAsset.h"
#include "platform/assets/TemplateRef.h"

namespace propwash {

class Formation;

class AircraftCard final : public DataAsset {
public:
    void Reflect(Fields& f) override;

    std::string completeName = "Aircraft Mk.I";  ///< shown in menus and on the mission map
    TemplateRef aircraft;                        ///< the flyable aircraft: a root carrying an OrvAircraft
    bool bomb = false;                           ///< carries bombs
    bool bombBay = false;                        ///< has a bomb bay
    bool forwardGuns = false;                    ///< has forward-firing guns
    bool airbrakes = false;                      ///< has air brakes
    bool fighter = false;                        ///< role: steers the computer pilot
    bool bomber = false;                         ///< role: steers the computer pilot
    const Formation* formation = nullptr;
    float startingSpeed = 350;  ///< km/h given at an air start
    std::string icon;           ///< content path of the menu picture
    /// Index in the aircraft list, set at every start-up by AircraftsList::UpdateCards.
    /// Mutable: the cards are shared read-only data apart from this bookkeeping.
    mutable int32_t id = 0;
    /// Published figures with their sources, for flight tests; kept as authored.
    Json reference;
};

class AircraftsList final : public DataAsset {
public:
    void Reflect(Fields& f) override;
    /// Sets each present card's id to its index; empty entries keep their place.
    void UpdateCards() const;
    /// The card at `index`, or nullptr when the index is outside the list or the entry is empty.
    const AircraftCard* CardAt(int index) const;

    std::vector<const AircraftCard*> list;
};

}  // namespace propwash
