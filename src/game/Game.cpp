#include "game/Game.h"

namespace propwash {

const char* Game::TeamTag(Team team) {
    switch (team) {
        case Team::Ally:
            return "Ally";
        case Team::Axis:
            return "Axis";
        default:
            return "Neutral";
    }
}

Game::Squadron::Squadron(const AircraftCard* card, Team t, int32_t n, bool player)
    : aircraftCard(card), team(t), amount(n), includePlayer(player), hiddenId(Game::idCounter++) {}

}  // namespace propwash
