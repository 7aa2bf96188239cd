#pragma once
// A flat terrain height for the game's height queries (GameManager::map), without a game
// manager's start-up: the map tool, its game manager and the map data are attached to one
// object with their creation skipped, so nothing else of the scene is touched.
//
//   test::SetFlatMap(t.scene(), 20);  // every point of the map is 20 m high

#include <memory>

#include "game/GameManager.h"
#include "game/HeightGrid.h"
#include "game/MapData.h"
#include "game/MapTool.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace propwash::test {

inline MapTool* SetFlatMap(Scene& scene, float height, float maxHeight = 300) {
    GameObject* o = scene.Create("Flat map");
    auto* data = static_cast<MapData*>(o->AddComponent(std::make_unique<MapData>(), false));
    data->maxHeight = maxHeight;
    HeightGrid& grid = data->heightMap.grid;
    grid.xLength = 2;
    grid.zLength = 2;
    grid.codes.assign(4, HeightGrid::Encode(height, maxHeight));
    auto* gm = static_cast<GameManager*>(o->AddComponent(std::make_unique<GameManager>(), false));
    gm->playableScene = false;
    gm->mapData = data;
    auto* tool = static_cast<MapTool*>(o->AddComponent(std::make_unique<MapTool>(), false));
    tool->spaceBetweenPoints = 1000;
    GameManager::map = tool;
    return tool;
}

}  // namespace propwash::test
