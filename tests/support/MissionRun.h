#pragma once
// A content mission flown headless as `propwash run` flies it: the mission file is read
// from content/missions with some of its keys replaced (the changed mission is written to
// a temporary folder and loaded from there), the scene is seeded, and every frame is one
// fixed step through RunSceneFrame. The game manager's registries are reset when the run
// ends.
//
//   test::MissionRun run("duel", {{"Squadron0Player", 0}}, seed);
//   ASSERT_TRUE(run.ok()) << run.log.Dump();
//   run.Seconds(60, [&] { ... every step ... });

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "main/MissionFile.h"
#include "platform/assets/Assets.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/settings/Settings.h"
#include "support/TempDir.h"

namespace propwash {

class BattleLog;
class OrvAircraft;
class Scene;

namespace test {

struct MissionServices {
    Settings& settings;
    Assets& assets;
    VirtualInput& input;
    NullRenderBackend& render;
};

/// The scene of the mission file at `path` with each of `keys` replacing the file's key of
/// its name, its keys written into the services' settings and its map loaded, as the
/// headless runner builds it; null when the file, its map or the scene does not load (the
/// log says why).
std::unique_ptr<Scene> LoadMissionScene(const std::string& path, const MissionServices& services,
                                        const std::vector<MissionKey>& keys = {});

class MissionRun {
public:
    /// Loads content/missions/<mission>.json with each key of `overrides` (an object of
    /// mission keys) replacing or adding to the file's keys, a null removing one, seeded
    /// with `seed`. A "SquadronsAmount" below the file's drops the keys of the squadrons
    /// beyond it.
    MissionRun(const std::string& mission, const Json& overrides, uint64_t seed);
    ~MissionRun();
    MissionRun(const MissionRun&) = delete;
    MissionRun& operator=(const MissionRun&) = delete;

    /// The mission loaded and its scene built without a mission error.
    bool ok() const { return scene_ != nullptr; }
    Scene& scene() { return *scene_; }
    /// s of game time so far.
    double time() const;
    /// Runs `seconds` of fixed steps; `perStep` (may be empty) is called after each.
    void Seconds(double seconds, const std::function<void()>& perStep = {});
    /// The aircraft of squadron `s` in place order, empty places left out.
    std::vector<OrvAircraft*> Squadron(std::size_t s) const;
    /// The aircraft of every squadron, squadron by squadron.
    std::vector<OrvAircraft*> Aircraft() const;
    const BattleLog& battleLog() const;

    LogCapture log;  ///< everything logged since the run was made

private:
    TempDir dir_;
    Settings settings_;
    Assets assets_;
    VirtualInput input_;
    NullRenderBackend render_;
    std::unique_ptr<Scene> scene_;
};

}  // namespace test
}  // namespace propwash
