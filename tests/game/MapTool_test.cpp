#include "game/MapTool.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/GameManager.h"
#include "game/MapData.h"
#include "game/RegisterGame.h"
#include "platform/assets/Assets.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/settings/Settings.h"

namespace propwash {
namespace {

/// A game manager (menu mode: no spawning) whose map tool reads a grid made here.
struct MapFixture {
    Scene scene;
    GameObject* game;
    MapTool* tool;
    MapData* data;

    MapFixture(int xLength, int zLength, float spacing, Vec3 origin) {
        GameObject* map = scene.Create("Map");
        data = map->Add<MapData>();
        data->maxHeight = 300;
        data->heightMap.grid.xLength = xLength;
        data->heightMap.grid.zLength = zLength;
        for (int i = 0; i < xLength; ++i)
            for (int j = 0; j < zLength; ++j)
                data->heightMap.grid.codes.push_back(HeightGrid::Encode(float(10 * i + j), 300));
        game = scene.Create("Game");
        game->SetActive(false);
        auto* gm = game->Add<GameManager>();
        gm->playableScene = false;
        gm->mapData = data;
        tool = game->Add<MapTool>();
        tool->spaceBetweenPoints = spacing;
        game->transform().SetPosition(origin);
        game->SetActive(true);
    }
};

TEST(MapTool, HeightAtPointUsesTheNearestGridPoint) {
    MapFixture f(4, 3, 5, {100, 0, -50});
    struct Case {
        Vec3 point;
        float height;
        const char* why;
    } cases[] = {
        {{100, 500, -50}, 0, "the first corner"},
        {{110, 0, -45}, 21, "row 2, entry 1"},
        {{102.5f, 0, -50}, 0, "halfway rounds to the even row (0)"},
        {{107.5f, 0, -50}, 20, "halfway rounds to the even row (2)"},
        {{1115, 0, -40}, 32, "a kilometre beyond the far edge reads the edge row"},
        {{-1e30f, 0, 1e30f}, 2, "huge coordinates clamp, never overflow"},
        {{NAN, 0, 0}, 0, "a non-finite point reads 0"},
        {{0, 0, INFINITY}, 0, "a non-finite point reads 0"},
    };
    for (auto& c : cases) EXPECT_NEAR(f.tool->HeightAtPoint(c.point), c.height, 300.0f / 65536) << c.why;

    f.data->heightMap.grid.codes.assign(f.data->heightMap.grid.codes.size(), 0);
    EXPECT_FLOAT_EQ(f.tool->HeightAtPoint({100, 0, -50}), 150) << "code 0 is half of maxHeight";
    f.data->heightMap.grid = {};
    EXPECT_EQ(f.tool->HeightAtPoint({100, 0, -50}), 0) << "an empty grid reads 0";
}

TEST(MapTool, ComputeHeightMapReadsBackTheTerrainItWasBuiltFrom) {
    RegisterPlatformComponents();
    MapFixture f(12, 9, 7, {-40, 0, -30});
    std::vector<int16_t> original = f.data->heightMap.grid.codes;
    GameObject* terrain = f.scene.Create("Terrain");
    terrain->SetLayer(f.scene.layers().NameToLayer("Default"));
    f.scene.layers().SetName(8, "Terrain");
    terrain->SetLayer(8);
    terrain->SetActive(false);
    terrain->Add<HeightfieldCollider>();
    auto* mt = terrain->Add<MapTerrain>();
    mt->mapData = f.data;
    mt->mapTool = f.tool;
    terrain->SetActive(true);
    f.game->transform().SetLocalScale({12 * 7, 1, 9 * 7});
    f.tool->ComputeHeightMap();
    ASSERT_EQ(f.tool->xLength, 12);
    ASSERT_EQ(f.tool->zLength, 9);
    const auto& back = f.data->heightMap.grid.codes;
    ASSERT_EQ(back.size(), original.size());
    // Rays exactly on the terrain's far edges miss it (the physics library leaves the
    // boundary out), so those read as sea level; every point inside reads back.
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 8; ++j)
            EXPECT_NEAR(back[std::size_t(i * 9 + j)], original[std::size_t(i * 9 + j)], 1) << i << "," << j;
}

TEST(ChannelMap, HeightLookUpAndRayCastsAgreeWithinACell) {
    RegisterPlatformComponents();
    RegisterGameComponents();
    Assets assets(std::string(PROPWASH_SOURCE_DIR) + "/content");
    Settings settings;
    Scene scene(SceneServices{&assets, &settings}, "channel");
    ASSERT_TRUE(assets.LoadScene(scene, "channel"));
    MapTool* tool = scene.Find("Game")->Get<MapTool>();
    MapData* data = scene.Find("Map")->Get<MapData>();
    ASSERT_TRUE(tool && data);
    const HeightGrid& g = data->heightMap.grid;
    EXPECT_GE(float(g.xLength - 1) * tool->spaceBetweenPoints, 30000) << "at least 30 km by 30 km";

    // Sea, coast, hills and flat ground are all there.
    int sea = 0, hills = 0;
    for (int16_t c : g.codes) {
        float h = HeightGrid::Decode(c, data->maxHeight);
        sea += h < 0.01f;
        hills += h > 250;
    }
    EXPECT_GT(sea, int(g.codes.size()) / 10);
    EXPECT_GT(hills, int(g.codes.size()) / 100);

    uint32_t terrain = scene.layers().Mask({"Terrain"});
    Random random(5);
    for (int k = 0; k < 300; ++k) {
        Vec3 p{random.Range(-14900.0f, 14900.0f), 0, random.Range(-14900.0f, 14900.0f)};
        RaycastHit hit;
        ASSERT_TRUE(scene.physics()->Raycast({p.x, 1000, p.z}, {0, -1, 0}, 1100, hit, terrain)) << p.x << " " << p.z;
        // The grid point and the triangle under p differ by at most the rise across one cell.
        Vec3 o = tool->transform().position();
        int i = int(std::floor((p.x - o.x) / tool->spaceBetweenPoints));
        int j = int(std::floor((p.z - o.z) / tool->spaceBetweenPoints));
        float lo = 1e9f, hi = -1e9f;
        for (int di = 0; di <= 1; ++di)
            for (int dj = 0; dj <= 1; ++dj) {
                float h = HeightGrid::Decode(g.At(i + di, j + dj), data->maxHeight);
                lo = std::min(lo, h);
                hi = std::max(hi, h);
            }
        float look = tool->HeightAtPoint(p);
        EXPECT_LE(std::fabs(look - hit.point.y), hi - lo + 0.05f) << "at " << p.x << ", " << p.z;
    }
}

}  // namespace
}  // namespace propwash
