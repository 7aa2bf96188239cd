#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "WorldScene.h"
#include "game/MapTool.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"

namespace propwash {
namespace {

using Chunk = TerrainRenderer::Chunk;

/// The chunk with the greatest spread of heights: the hills, where mistakes show.
std::size_t HilliestChunk(const TerrainRenderer& t) {
    std::size_t best = 0;
    for (std::size_t k = 0; k < t.chunks().size(); ++k) {
        const Chunk& c = t.chunks()[k];
        const Chunk& b = t.chunks()[best];
        if (c.maxHeight - c.minHeight > b.maxHeight - b.minHeight) best = k;
    }
    return best;
}

Vec3 WorldVertex(const Chunk& c, const Mesh& m, std::size_t k) {
    return c.renderer->transform().TransformPoint(m.vertices[k]);
}

TEST(TerrainMesh, GridPointsStandWhereTheHeightLookUpAndTheColliderPutThem) {
    test::WorldScene w;
    ASSERT_TRUE(w.LoadChannel());
    TerrainRenderer* terrain = w.AddTerrain();
    ASSERT_NE(terrain, nullptr);
    ASSERT_TRUE(terrain->Build());
    const MapTool* tool = w.scene.Find("Game")->Get<MapTool>();
    ASSERT_NE(tool, nullptr);
    ASSERT_GT(terrain->chunks().size(), 1u);
    const uint32_t terrainMask = w.scene.layers().Mask({"Terrain"});

    // The first chunk, the last (a partial one at the far corner) and the hilliest.
    const std::size_t hill = HilliestChunk(*terrain);
    ASSERT_GT(terrain->chunks()[hill].maxHeight, 50) << "the channel map has hills";
    for (std::size_t index : {std::size_t(0), terrain->chunks().size() - 1, hill}) {
        Chunk& c = terrain->chunks()[index];
        for (int level : {0, TerrainRenderer::levelCount - 1}) {
            MeshRef mesh = terrain->ChunkMesh(c, level);
            ASSERT_TRUE(mesh);
            const auto is = TerrainRenderer::LevelSamples(c.i0, c.i1, level);
            const auto js = TerrainRenderer::LevelSamples(c.j0, c.j1, level);
            ASSERT_GE(mesh->vertices.size(), is.size() * js.size());
            for (std::size_t a = 0; a < is.size(); ++a)
                for (std::size_t b = 0; b < js.size(); ++b) {
                    const std::size_t k = a * js.size() + b;
                    const Vec3 p = WorldVertex(c, *mesh, k);
                    SCOPED_TRACE(Cat("chunk ", index, " level ", level, " grid point ", is[a], ",", js[b]));
                    EXPECT_NEAR(p.x, -15000 + 30 * float(is[a]), 1e-2f);
                    EXPECT_NEAR(p.z, -15000 + 30 * float(js[b]), 1e-2f);
                    EXPECT_NEAR(p.y, tool->HeightAtPoint(p), 1e-3f);
                    if (index == hill && level == 0 && k % 7 == 0) {
                        RaycastHit hit;
                        ASSERT_TRUE(w.scene.physics()->Raycast({p.x, 1000, p.z}, {0, -1, 0}, 2000, hit, terrainMask));
                        EXPECT_NEAR(hit.point.y, p.y, 0.05f);
                    }
                }
        }
    }
}

TEST(TerrainLevels, FollowTheCameraDistanceAndSwapMeshesOnlyWhenTheLevelChanges) {
    test::WorldScene w;
    ASSERT_TRUE(w.LoadChannel());
    TerrainRenderer* terrain = w.AddTerrain();
    Camera* cam = w.MainCamera();
    ASSERT_TRUE(terrain && cam);
    cam->SetFarClip(50000);
    cam->transform().SetPosition({-14000, 300, -14000});
    w.Frame();
    ASSERT_FALSE(terrain->chunks().empty());

    auto levelsFollowDistance = [&](Vec3 viewer) {
        std::vector<std::pair<float, int>> byDistance;
        for (const Chunk& c : terrain->chunks()) byDistance.emplace_back(terrain->DistanceTo(c, viewer), c.level);
        std::sort(byDistance.begin(), byDistance.end());
        EXPECT_EQ(byDistance.front().second, 0) << "the chunk under the camera is drawn in full";
        EXPECT_EQ(byDistance.back().second, TerrainRenderer::levelCount - 1) << "the farthest is drawn coarsest";
        for (std::size_t k = 1; k < byDistance.size(); ++k)
            EXPECT_GE(byDistance[k].second, byDistance[k - 1].second) << "a nearer chunk is never coarser";
    };
    levelsFollowDistance(cam->transform().position());

    auto snapshot = [&] {
        std::vector<std::pair<int, const Mesh*>> s;
        for (const Chunk& c : terrain->chunks()) s.emplace_back(c.level, c.renderer->mesh().get());
        return s;
    };
    auto before = snapshot();
    w.Frame();
    EXPECT_EQ(snapshot(), before) << "a still camera changes nothing";

    // Across the map: each frame swaps a chunk's mesh exactly when its level changes.
    cam->transform().SetPosition({13000, 600, 13000});
    bool changed = false;
    for (int frame = 0; frame < 200; ++frame) {
        w.Frame();
        auto after = snapshot();
        for (std::size_t k = 0; k < after.size(); ++k) {
            EXPECT_EQ(after[k].first != before[k].first, after[k].second != before[k].second) << "chunk " << k;
            changed |= after[k].first != before[k].first;
        }
        before = after;
    }
    EXPECT_TRUE(changed);
    levelsFollowDistance(cam->transform().position());
    EXPECT_EQ(w.render.Find(terrain->chunks().back().renderer->rendererId())->mesh.get(),
              terrain->chunks().back().renderer->mesh().get())
        << "the renderer shows the chunk's current mesh";
}

TEST(TerrainLevels, HideChunksBeyondTheFarClip) {
    test::WorldScene w;
    ASSERT_TRUE(w.LoadChannel());
    TerrainRenderer* terrain = w.AddTerrain();
    Camera* cam = w.MainCamera();
    cam->SetFarClip(6000);
    cam->transform().SetPosition({0, 500, 0});
    w.Frame();
    int shown = 0;
    for (const Chunk& c : terrain->chunks()) {
        const bool near = terrain->DistanceTo(c, {0, 500, 0}) <= 6000;
        EXPECT_EQ(c.renderer->enabled(), near);
        shown += near;
    }
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, int(terrain->chunks().size()));
}

// Two neighbours drawn at different levels: at the points both have, the same heights;
// between them, the higher edge's skirt reaches below the lower edge.
struct LevelPair {
    int a, b;
};
class NeighbourSeams : public ::testing::TestWithParam<LevelPair> {};

TEST_P(NeighbourSeams, LeaveNoCrackBetweenLevels) {
    const LevelPair levels = GetParam();
    test::WorldScene w;
    ASSERT_TRUE(w.LoadChannel());
    TerrainRenderer* terrain = w.AddTerrain();
    ASSERT_TRUE(terrain->Build());

    // The hilliest pair of neighbours along x.
    std::map<std::pair<int, int>, std::size_t> at;
    for (std::size_t k = 0; k < terrain->chunks().size(); ++k)
        at[{terrain->chunks()[k].i0, terrain->chunks()[k].j0}] = k;
    std::size_t ka = 0, kb = 0;
    float spread = -1;
    for (const auto& [key, k] : at) {
        auto next = at.find({terrain->chunks()[k].i1, key.second});
        if (next == at.end()) continue;
        const Chunk& c = terrain->chunks()[k];
        if (c.maxHeight - c.minHeight > spread) {
            spread = c.maxHeight - c.minHeight;
            ka = k;
            kb = next->second;
        }
    }
    ASSERT_GT(spread, 50);
    Chunk& A = terrain->chunks()[ka];
    Chunk& B = terrain->chunks()[kb];
    MeshRef ma = terrain->ChunkMesh(A, levels.a), mb = terrain->ChunkMesh(B, levels.b);

    // The shared edge as each chunk draws it: A's last row of grid points, B's first.
    auto edge = [&](const Chunk& c, const Mesh& m, int level, bool lastRow) {
        const auto is = TerrainRenderer::LevelSamples(c.i0, c.i1, level);
        const auto js = TerrainRenderer::LevelSamples(c.j0, c.j1, level);
        const std::size_t row = lastRow ? is.size() - 1 : 0;
        std::map<int, Vec3> points;  // by grid entry j
        for (std::size_t b = 0; b < js.size(); ++b) points[js[b]] = WorldVertex(c, m, row * js.size() + b);
        return points;
    };
    const auto ea = edge(A, *ma, levels.a, true), eb = edge(B, *mb, levels.b, false);
    auto lineAt = [](const std::map<int, Vec3>& e, int j) {
        auto hi = e.lower_bound(j);
        if (hi->first == j) return hi->second.y;
        auto lo = std::prev(hi);
        float t = float(j - lo->first) / float(hi->first - lo->first);
        return lo->second.y + (hi->second.y - lo->second.y) * t;
    };
    for (int j = A.j0; j <= A.j1; ++j) {
        SCOPED_TRACE(Cat("grid entry ", j));
        if (ea.count(j) && eb.count(j)) {
            EXPECT_NEAR(ea.at(j).y, eb.at(j).y, 1e-3f);
            EXPECT_NEAR(ea.at(j).x, eb.at(j).x, 1e-2f);
        }
        const float ha = lineAt(ea, j), hb = lineAt(eb, j);
        const Chunk& higher = ha >= hb ? A : B;
        EXPECT_LE(std::fabs(ha - hb), higher.skirtDepth);
    }

    // The skirts are really there: under every edge point of A not at sea level hangs a
    // vertex at the skirt's depth.
    for (const auto& [j, top] : ea) {
        if (top.y <= 1e-3f) continue;
        bool found = false;
        for (std::size_t k = 0; k < ma->vertices.size() && !found; ++k) {
            Vec3 p = WorldVertex(A, *ma, k);
            found = std::fabs(p.x - top.x) < 1e-2f && std::fabs(p.z - top.z) < 1e-2f &&
                    std::fabs(p.y - (top.y - A.skirtDepth)) < 1e-2f;
        }
        EXPECT_TRUE(found) << "no skirt under grid entry " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, NeighbourSeams,
                         ::testing::Values(LevelPair{0, 3}, LevelPair{3, 0}, LevelPair{1, 2}, LevelPair{0, 1}),
                         [](const auto& p) { return Cat("level", p.param.a, "_beside_level", p.param.b); });

// ---------------------------------------------------------------------------------------
// Colours.

enum class Ground { Sand, Grass, Rock, Snow };
struct Shading {
    const char* name;
    float height;  ///< m
    float slope;   ///< degrees
    bool winter;
    Ground expected;
};

Ground Classify(const TerrainPalette& p, Color c) {
    auto d = [&](Color o) { return std::fabs(c.r - o.r) + std::fabs(c.g - o.g) + std::fabs(c.b - o.b); };
    std::pair<float, Ground> best{d(p.sand), Ground::Sand};
    for (auto [col, g] : {std::pair{p.grass, Ground::Grass}, {p.rock, Ground::Rock}, {p.snow, Ground::Snow}})
        if (d(col) < best.first) best = {d(col), g};
    return best.second;
}

class TerrainShading : public ::testing::TestWithParam<Shading> {};

TEST_P(TerrainShading, PicksTheGroundByHeightSlopeAndSeason) {
    const Shading& s = GetParam();
    TerrainPalette p;
    Color c = p.Shade(s.height, std::cos(s.slope * kDegToRad), s.winter);
    EXPECT_EQ(Classify(p, c), s.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerrainShading,
                         ::testing::Values(Shading{"beach", 1, 2, false, Ground::Sand},
                                           Shading{"meadow", 80, 5, false, Ground::Grass},
                                           Shading{"cliff", 80, 60, false, Ground::Rock},
                                           Shading{"summit", 550, 5, false, Ground::Snow},
                                           Shading{"winterMeadow", 80, 5, true, Ground::Snow},
                                           Shading{"winterBeach", 1, 2, true, Ground::Snow},
                                           Shading{"winterSlope", 80, 35, true, Ground::Snow},
                                           Shading{"winterCliff", 80, 70, true, Ground::Rock}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(TerrainMesh, WinterTurnsTheGrassWhite) {
    // The same gentle hillside of the channel map, drawn in summer and in winter.
    auto meadowColours = [](bool winter) {
        test::WorldScene w;
        w.settings.SetInt("Winter", winter ? 1 : 0);
        EXPECT_TRUE(w.LoadChannel());
        TerrainRenderer* terrain = w.AddTerrain();
        EXPECT_TRUE(terrain->Build());
        EXPECT_EQ(terrain->winter(), winter);
        Chunk& c = terrain->chunks()[HilliestChunk(*terrain)];
        MeshRef m = terrain->ChunkMesh(c, 0);
        std::vector<Color> out;
        const std::size_t grid =
            TerrainRenderer::LevelSamples(c.i0, c.i1, 0).size() * TerrainRenderer::LevelSamples(c.j0, c.j1, 0).size();
        for (std::size_t k = 0; k < grid; ++k) {
            float h = WorldVertex(c, *m, k).y;
            if (m->normals[k].y > 0.97f && h > 20 && h < 300) out.push_back(m->colors[k]);
        }
        return out;
    };
    const auto summer = meadowColours(false), winter = meadowColours(true);
    ASSERT_EQ(summer.size(), winter.size());
    ASSERT_GT(summer.size(), 20u) << "the hills have gentle ground";
    for (std::size_t k = 0; k < summer.size(); ++k) {
        EXPECT_GT(summer[k].g, summer[k].r);
        EXPECT_GT(summer[k].g, summer[k].b);
        EXPECT_GT(winter[k].r, 0.85f);
        EXPECT_GT(winter[k].g, 0.85f);
        EXPECT_GT(winter[k].b, 0.85f);
    }
}

}  // namespace
}  // namespace propwash
