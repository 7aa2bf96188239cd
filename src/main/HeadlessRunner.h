#pragma once
// Plays a content scene without a window, sound or GPU for a given game time
// and writes a JSON report. The same build, scene and seed give the same report,
// to the byte. A recording of a window flight is replayed frame by frame, with the
// window's own time steps, so that it ends where the window's flight ended.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Fields.h"

namespace propwash {

class Assets;
class Scene;

struct HeadlessOptions {
    std::string scene;    ///< content/scenes/<scene>.json
    std::string mission;  ///< a mission file: its keys go into throw-away settings, its map names the scene
    static constexpr double defaultSeconds = 10;
    /// s of game time to run; unset: a recording's frames, or else defaultSeconds. With a
    /// recording, its frames play while the game time is short of it, then whole fixed steps.
    std::optional<double> seconds;
    uint64_t seed = 1;
    std::string reportPath;     ///< where the JSON report goes; empty: none
    std::string dataFolder;     ///< the user's data folder (may be empty)
    bool printSummary = false;  ///< print a table of the aircraft at the end to standard output
    std::string inputsPath;     ///< an input script played into the run's virtual inputs; empty: none
    std::string tracePath;      ///< where the CSV flight trace goes; empty: none
    int64_t traceEvery = 5;     ///< physics steps between the trace's rows
};

/// Runs the scene; returns the process exit code (0, or 1 when the input script or the mission
/// was refused, the scene could not be loaded or the report could not be written).
int RunHeadless(const HeadlessOptions& options, Assets& assets);

/// The report of a scene as it stands: every object's name, path, place, velocity and
/// components; in a flight scene also every aircraft's side, squadron, place, flight
/// data, damage, gear, flaps, fuel used, engines, rounds fired and left, hits taken and crew, and the sizes of the
/// registries. The game window writes the same report of its flight. `options` gives its mission and seed.
Json SceneReport(Scene& scene, const HeadlessOptions& options);

}  // namespace propwash
