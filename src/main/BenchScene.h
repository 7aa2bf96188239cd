#pragma once
// The scene of a headless bench command (flighttest, gunrange): a live scene of its own with
// null rendering and sound, its own virtual inputs and a throw-away settings store, so that
// the user's settings are never touched. The game manager's registries are emptied when it
// opens and when it closes, so one bench scene runs at a time.

#include <string>

#include "platform/core/Scene.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/settings/Settings.h"
#include "platform/sound/NullSoundBackend.h"

namespace propwash {

class Assets;

class BenchScene {
public:
    BenchScene(Assets& assets, std::string name);
    ~BenchScene();
    BenchScene(const BenchScene&) = delete;
    BenchScene& operator=(const BenchScene&) = delete;

    Scene& scene() { return scene_; }
    VirtualInput& input() { return input_; }
    /// The throw-away store the scene reads its mission keys from.
    Settings& settings() { return settings_; }
    NullRenderBackend& render() { return render_; }
    /// One frame of `dt` s as a headless run takes it: the scene's frame, the inputs'
    /// next frame, then the renderer's.
    void Frame(float dt);

private:
    SceneServices Services(Assets& assets);

    Settings settings_;
    VirtualInput input_;
    NullRenderBackend render_;
    NullSoundBackend sound_;
    Scene scene_;
};

}  // namespace propwash
