#pragma once
// Airfield: where squadrons start on the ground or in the circuit. A stand-in until the
// airfields are built: for now an airfield start spawns nothing and says so; runways,
// spawners and parking come with them.

#include <string>
#include <vector>

#include "game/Game.h"
#include "platform/core/Component.h"

namespace propwash {

class OrvAircraft;

class Airfield final : public Component {
    PROPWASH_COMPONENT(Airfield)
public:
    void Reflect(Fields& f) override;
    /// Spawns the squadron at this airfield and returns its aircraft, leader first.
    std::vector<Ref<OrvAircraft>> Spawn(Game::Squadron& squad);

    std::string airfieldName = "Airfield";
};

}  // namespace propwash
