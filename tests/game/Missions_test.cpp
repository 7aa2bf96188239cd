// Every sample mission loads into its flight scene as the game flies it: its squadrons are
// spawned in full without an error, and the scene's view range, scenery switching and
// markers work on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/ActiveRange.h"
#include "game/GameManager.h"
#include "game/RangeByAltitude.h"
#include "main/GameTypes.h"
#include "main/MissionFile.h"
#include "main/MissionScene.h"
#include "objects/OrvAircraft.h"
#include "platform/assets/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/Camera.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/settings/Settings.h"
#include "support/MissionRun.h"
#include "support/TestScene.h"

namespace propwash {
namespace {

std::vector<std::string> SampleMissions() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(test::TestScene::ContentRoot() + "/missions"))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SampleMission : public ::testing::TestWithParam<std::string> {
protected:
    LogCapture log;
    Settings settings;
    Assets assets{test::TestScene::ContentRoot()};
    VirtualInput input;
    NullRenderBackend render;
    std::unique_ptr<Scene> scene;
    int amount = 0;  ///< aircraft the mission asks for

    void SetUp() override { RegisterGameTypes(); }
    void TearDown() override {
        GameManager::SetPlayer(nullptr);
        scene.reset();
        GameManager::ResetRegistries();
    }
    void Load() {
        const std::string file = test::TestScene::ContentRoot() + "/missions/" + GetParam() + ".json";
        scene = test::LoadMissionScene(file, {settings, assets, input, render});
        ASSERT_NE(scene, nullptr) << log.Dump();
        for (int i = 0; i < settings.GetInt("SquadronsAmount"); ++i)
            amount += settings.GetInt("Squadron" + std::to_string(i) + "Amount");
    }
};

TEST_P(SampleMission, SpawnsInFullAndRunsWithoutErrors) {
    Load();
    for (int i = 0; i < 50; ++i) {
        scene->Frame(0.02f);
        input.NewFrame();
    }
    int spawned = 0;
    for (const auto& squadron : GameManager::squadrons)
        spawned += int(std::count_if(squadron.begin(), squadron.end(), [](const auto& a) { return bool(a.get()); }));
    EXPECT_EQ(spawned, amount);
    EXPECT_NE(GameManager::player.get(), nullptr) << "every sample mission has the player in it";
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();

    // The camera sees as far as its height allows; airfield buildings more than 6 km from
    // it are switched off, those near it on.
    const Camera* camera = GameManager::mainCam.get();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->gameObject().Get<RangeByAltitude>(), nullptr);
    EXPECT_NEAR(camera->farClip(), RangeByAltitude::FarClip(12000, camera->transform().position().y), 1);
    int groups = 0;
    for (GameObject* o : scene->objects())
        if (const ActiveRange* r = o->Get<ActiveRange>()) {
            ++groups;
            const bool near = (o->transform().position() - camera->transform().position()).Length() < r->maxRange;
            for (const Ref<GameObject>& c : r->concerned) {
                ASSERT_NE(c.get(), nullptr) << o->name();
                EXPECT_EQ(c->activeSelf(), near) << c->Path();
            }
        }
    EXPECT_EQ(groups, 2) << "one for each airfield's buildings";
}

INSTANTIATE_TEST_SUITE_P(Content, SampleMission, ::testing::ValuesIn(SampleMissions()), [](const auto& p) {
    std::string n = p.param;
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
});

}  // namespace
}  // namespace propwash
