// A mission file from arbitrary bytes, and what flying it does: parsed and checked as
// the command line does it, its keys written into a throw-away settings store, the
// flight scene of its map loaded and played headless for a few fixed steps, and the
// run's report made.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "main/HeadlessRunner.h"
#include "main/MissionFile.h"
#include "main/MissionScene.h"
#include "platform/assets/Assets.h"
#include "platform/core/Scene.h"

using namespace propwash;

namespace {
constexpr int kSteps = 10;  ///< fixed steps of 0.02 s: enough to spawn, start and fly everyone
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Assets& assets = fuzz::SharedAssets();
    const std::string file = "mission.json";
    auto mission = MissionFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size), file);
    if (!mission) return 0;

    fuzz::HeadlessWorld world;
    const std::string sceneName = PrepareMissionScene(*mission, file, world.settings, assets);
    if (sceneName.empty()) return 0;
    Scene scene(world.services, sceneName);
    scene.random().Seed(1);
    if (!assets.LoadScene(scene, sceneName)) return 0;
    for (int i = 0; i < kSteps; ++i) world.Frame(scene);
    HeadlessOptions options;
    options.mission = file;
    (void)SceneReport(scene, options);
    return 0;
}
