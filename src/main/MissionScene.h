#pragma once
// The flight scene of a mission, shared by the window and the headless runner:
// the mission's keys go into the settings the game manager reads, and its map
// names the scene.

#include <string>

namespace propwash {

class Assets;
class Settings;
struct MissionFile;

/// Returns the scene `mission`'s map belongs to, after writing the mission's keys into
/// `settings`. Empty, with the reason logged naming `file` and nothing written, when its
/// map is not a map.
std::string PrepareMissionScene(const MissionFile& mission, const std::string& file, Settings& settings,
                                Assets& assets);

}  // namespace propwash
