// Frames of the game window as a player sees it, at 1280x720 in a hidden window
// (under Xvfb, Mesa's software GL): the first sample mission with 4 and with 32
// aircraft in the air, against a frame of the empty sky measured in the same
// process, and the time from start to the first frame.
//
//   BM_MissionFrame/4, /32   counters: frameTime (s), drawCalls and triangles (per frame),
//                            skyFrame (s), vsSky
//   BM_StartToFirstFrame     the window, renderer and scene opened and the first frame drawn
//
// Each frame ends with glFinish, so the renderer's work is inside the measurement.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/GameManager.h"
#include "main/GameTypes.h"
#include "main/GameWindow.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/render/RenderBackend.h"

namespace propwash {
namespace {

using WallClock = std::chrono::steady_clock;

const std::string kContent = std::string(PROPWASH_SOURCE_DIR) + "/content";

/// The first sample mission with `aircraft` split between its two squadrons, as a file
/// in the temporary folder.
std::string MissionWith(int aircraft) {
    std::ifstream in(kContent + "/missions/channel-patrol.json");
    Json file = Json::parse(in, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (!file.is_object() || !file.contains("keys")) return {};
    file["keys"]["Squadron0Amount"] = aircraft / 2;
    file["keys"]["Squadron1Amount"] = aircraft - aircraft / 2;
    const auto path = std::filesystem::temp_directory_path() / ("propwash-bench-" + std::to_string(aircraft) + ".json");
    std::ofstream(path) << file.dump(2);
    return path.string();
}

WindowedOptions Options() {
    WindowedOptions o;
    o.width = 1280;
    o.height = 720;
    o.hidden = true;
    o.sound = false;
    return o;
}

std::unique_ptr<GameWindow> Open(WindowedOptions options, Assets& assets, benchmark::State& state) {
    std::string error;
    auto game = GameWindow::Open(options, assets, error);
    if (!game) state.SkipWithError(("cannot open the game window: " + error).c_str());
    return game;
}

void DrawFrame(GameWindow& game) {
    game.Frame(1.0 / 60);
    glFinish();
}

/// s per frame over `frames` frames, after a few to settle.
double Measure(GameWindow& game, int frames) {
    for (int i = 0; i < 5; ++i) DrawFrame(game);
    const auto start = WallClock::now();
    for (int i = 0; i < frames; ++i) DrawFrame(game);
    return std::chrono::duration<double>(WallClock::now() - start).count() / frames;
}

void BM_MissionFrame(benchmark::State& state) {
    Log::SetLevel(LogLevel::Error);
    RegisterGameTypes();
    Assets assets(kContent);
    const int aircraft = int(state.range(0));
    double frameTime = 0, drawCalls = 0, triangles = 0;
    {
        WindowedOptions options = Options();
        options.mission = MissionWith(aircraft);
        auto game = Open(options, assets, state);
        if (!game) return;
        for (int i = 0; i < 5; ++i) DrawFrame(*game);
        int64_t frames = 0;
        const auto start = WallClock::now();
        for (auto _ : state) {
            DrawFrame(*game);
            const RenderStats stats = game->render().stats();
            drawCalls += stats.drawCalls;
            triangles += double(stats.triangles);
            ++frames;
        }
        frameTime =
            std::chrono::duration<double>(WallClock::now() - start).count() / double(std::max<int64_t>(frames, 1));
        drawCalls /= double(std::max<int64_t>(frames, 1));
        triangles /= double(std::max<int64_t>(frames, 1));
        std::filesystem::remove(options.mission);
    }
    double skyFrame = 0;
    {
        WindowedOptions options = Options();
        options.scene = "sky";
        auto game = Open(options, assets, state);
        if (!game) return;
        skyFrame = Measure(*game, 60);
    }
    state.counters["frameTime"] = frameTime;
    state.counters["drawCalls"] = drawCalls;
    state.counters["triangles"] = triangles;
    state.counters["skyFrame"] = skyFrame;
    state.counters["vsSky"] = skyFrame > 0 ? frameTime / skyFrame : 0;
}
BENCHMARK(BM_MissionFrame)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartToFirstFrame(benchmark::State& state) {
    Log::SetLevel(LogLevel::Error);
    RegisterGameTypes();
    WindowedOptions options = Options();
    options.mission = kContent + "/missions/channel-patrol.json";
    for (auto _ : state) {
        Assets assets(kContent);  // nothing read before: the content loads inside the timing
        auto game = Open(options, assets, state);
        if (!game) return;
        DrawFrame(*game);
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace propwash
