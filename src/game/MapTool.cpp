#include "game/MapTool.h"

#include <cmath>

#include "game/GameManager.h"
#include "game/MapData.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"

namespace propwash {
namespace {

/// Nearest grid index to `coordinate` (halves to the even neighbour), clamped to
/// [0, count - 1] while still a float, so a far or huge coordinate cannot overflow.
int NearestIndex(float coordinate, int count) {
    float r = std::nearbyint(coordinate);
    r = std::fmax(0.0f, std::fmin(r, float(count - 1)));
    return int(r);
}

}  // namespace

void MapTool::Reflect(Fields& f) { f("spaceBetweenPoints", spaceBetweenPoints); }

MapData* MapTool::Data() const {
    GameManager* gm = gameObject().Get<GameManager>();
    if (gm && gm->mapData) return gm->mapData.get();
    return nullptr;
}

float MapTool::HeightAtPoint(Vec3 p) const {
    const MapData* data = Data();
    if (!data || data->heightMap.grid.empty() || !(spaceBetweenPoints > 0)) return 0;
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) return 0;
    const HeightGrid& g = data->heightMap.grid;
    Vec3 o = transform().position();
    int i = NearestIndex((p.x - o.x) / spaceBetweenPoints, g.xLength);
    int j = NearestIndex((p.z - o.z) / spaceBetweenPoints, g.zLength);
    return HeightGrid::Decode(g.At(i, j), data->maxHeight);
}

void MapTool::ComputeHeightMap() {
    MapData* data = Data();
    PhysicsWorld* physics = scene().physics();
    if (!data || !physics || !(spaceBetweenPoints > 0)) {
        Log::Error(gameObject().Path() +
                   ": MapTool needs the game manager's map data, a physics world and a positive spacing");
        return;
    }
    Vec3 o = transform().position();
    Vec3 s = transform().localScale();
    HeightGrid g;
    g.xLength = std::max(1, int(std::nearbyint(s.x / spaceBetweenPoints)));
    g.zLength = std::max(1, int(std::nearbyint(s.z / spaceBetweenPoints)));
    g.codes.assign(std::size_t(g.xLength) * std::size_t(g.zLength), -32768);
    uint32_t terrain = scene().layers().Mask({"Terrain"});
    for (int i = 0; i < g.xLength; ++i)
        for (int j = 0; j < g.zLength; ++j) {
            Vec3 from{o.x + float(i) * spaceBetweenPoints, maxAltitude, o.z + float(j) * spaceBetweenPoints};
            RaycastHit hit;
            if (physics->Raycast(from, {0, -1, 0}, maxAltitude, hit, terrain))
                g.codes[std::size_t(i) * std::size_t(g.zLength) + std::size_t(j)] =
                    HeightGrid::Encode(hit.point.y, data->maxHeight);
        }
    xLength = g.xLength;
    zLength = g.zLength;
    heightMap = g;
    data->heightMap.grid = std::move(g);
}

void MapTerrain::Reflect(Fields& f) { f("mapData", mapData)("mapTool", mapTool); }

void MapTerrain::OnCreate() {
    auto* field = gameObject().Get<HeightfieldCollider>();
    MapData* data = mapData.get();
    MapTool* tool = mapTool.get();
    if (!field || !data || !tool || data->heightMap.grid.empty()) {
        Log::Error(gameObject().Path() +
                   ": MapTerrain needs a HeightfieldCollider, map data with a height grid and a map tool");
        return;
    }
    const HeightGrid& g = data->heightMap.grid;
    // The collider's rows run along z; the grid's along x.
    std::vector<float> heights(std::size_t(g.xLength) * std::size_t(g.zLength));
    for (int i = 0; i < g.xLength; ++i)
        for (int j = 0; j < g.zLength; ++j)
            heights[std::size_t(j) * std::size_t(g.xLength) + std::size_t(i)] =
                HeightGrid::Decode(g.At(i, j), data->maxHeight);
    field->cellSize = tool->spaceBetweenPoints;
    // The collider lives in this object's frame; place the grid's corner at the tool's origin.
    field->origin = transform().InverseTransformPoint(tool->transform().position());
    field->SetHeights(g.xLength, g.zLength, std::move(heights));
}

}  // namespace propwash
