// Terrain height look-ups on the channel map: the grid look-up every aircraft makes
// each step, against a ray cast down onto the same terrain as the baseline.

#include <benchmark/benchmark.h>

#include "game/MapTool.h"
#include "main/GameTypes.h"
#include "platform/assets/Assets.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/settings/Settings.h"

namespace propwash {
namespace {

struct Channel {
    Assets assets{std::string(PROPWASH_SOURCE_DIR) + "/content"};
    Settings settings;
    Scene scene{SceneServices{&assets, &settings}, "channel"};
    MapTool* tool = nullptr;
    std::vector<Vec3> points;
    Channel() {
        RegisterGameTypes();
        assets.LoadScene(scene, "channel");
        tool = scene.Find("Game")->Get<MapTool>();
        Random r(1);
        for (int i = 0; i < 4096; ++i)
            points.push_back({r.Range(-14000.0f, 14000.0f), 1500, r.Range(-14000.0f, 14000.0f)});
    }
    static Channel& Get() {
        static Channel c;
        return c;
    }
};

void BM_HeightAtPoint(benchmark::State& state) {
    Channel& c = Channel::Get();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.tool->HeightAtPoint(c.points[i++ & 4095]));
    }
}
BENCHMARK(BM_HeightAtPoint);

void BM_RaycastDownOntoTerrain(benchmark::State& state) {
    Channel& c = Channel::Get();
    uint32_t mask = c.scene.layers().Mask({"Terrain"});
    std::size_t i = 0;
    RaycastHit hit;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.scene.physics()->Raycast(c.points[i++ & 4095], {0, -1, 0}, 2000, hit, mask));
    }
}
BENCHMARK(BM_RaycastDownOntoTerrain);

}  // namespace
}  // namespace propwash
