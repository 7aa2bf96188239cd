// Scenery switched by the camera's distance, and the view that reaches farther the higher
// the camera flies.

#include "game/ActiveRange.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "environment/Sky.h"
#include "game/GameManager.h"
#include "game/RangeByAltitude.h"
#include "main/GameTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/settings/Settings.h"

namespace propwash {
namespace {

/// A group of three objects switched by an ActiveRange of 1 km at the origin, and the main camera.
struct Scenery : ::testing::Test {
    LogCapture log;
    Scene scene{Services(), "scenery"};
    ActiveRange* range = nullptr;
    std::vector<GameObject*> group;
    Transform* cam = nullptr;

    static SceneServices Services() {
        RegisterGameTypes();
        return {};
    }
    void SetUp() override {
        GameManager::ResetRegistries();
        GameObject* holder = scene.Create("Field buildings");
        for (const char* name : {"Hangar", "Tower", "Store"}) group.push_back(scene.Create(name, holder));
        range = holder->Add<ActiveRange>();
        range->maxRange = 1000;
        for (GameObject* o : group) range->concerned.emplace_back(o);
        GameObject* c = scene.Create("Camera");
        cam = &c->transform();
        GameManager::mainCam = c->Add<Camera>();
    }
    void TearDown() override { GameManager::ResetRegistries(); }
    void CameraAt(Vec3 p) {
        cam->SetPosition(p);
        scene.Frame(0.02f);
    }
    bool AllActive(bool active) const {
        for (GameObject* o : group)
            if (o && o->activeSelf() != active) return false;
        return true;
    }
};

// The group starts active and is switched off in the first frame when the camera is out of
// range, back on when it comes within it, off again when it leaves.
TEST_F(Scenery, TheGroupFollowsTheCamerasDistance) {
    EXPECT_TRUE(AllActive(true));
    CameraAt({0, 1200, 0});
    EXPECT_FALSE(range->active());
    EXPECT_TRUE(AllActive(false));
    CameraAt({600, 700, 0});  // 922 m
    EXPECT_TRUE(AllActive(true));
    CameraAt({0, 0, -1000});  // exactly the range: outside
    EXPECT_TRUE(AllActive(false));
}

// The group is only switched when the camera crosses the range: an object switched by
// someone else in between keeps its state until the next crossing.
TEST_F(Scenery, NothingIsSwitchedWhileTheStateHolds) {
    CameraAt({0, 100, 0});
    group[1]->SetActive(false);
    CameraAt({0, 200, 0});
    EXPECT_FALSE(group[1]->activeSelf());
    CameraAt({0, 5000, 0});
    CameraAt({0, 200, 0});
    EXPECT_TRUE(group[1]->activeSelf());
}

// An object destroyed since it was listed is passed over; the rest are still switched.
TEST_F(Scenery, ADestroyedObjectIsSkippedAndTheRestSwitched) {
    scene.Destroy(group[0]);
    group[0] = nullptr;
    CameraAt({0, 3000, 0});
    EXPECT_TRUE(AllActive(false)) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
}

// Without a camera nothing is switched, so a headless run keeps every object.
TEST_F(Scenery, WithoutACameraNothingIsSwitched) {
    scene.Destroy(&cam->gameObject());
    scene.Frame(0.02f);
    scene.Frame(0.02f);
    EXPECT_TRUE(AllActive(true));
    EXPECT_TRUE(range->active());
}

TEST(RangeByAltitude, TheFarClipGrowsFromSevenTenthsAtSeaLevelToTheWholeRangeAt6000m) {
    struct Case {
        float range, altitude, farClip;
    };
    for (const Case& c : {Case{12000, 0, 8400}, Case{12000, 3000, 10200}, Case{12000, 6000, 12000},
                          Case{12000, 9000, 12000}, Case{12000, -40, 8400}, Case{20000, 1500, 15500}})
        EXPECT_NEAR(RangeByAltitude::FarClip(c.range, c.altitude), c.farClip, 0.01f)
            << c.range << " m at " << c.altitude << " m";
}

/// A camera under a sky, both in one scene with the null renderer and a settings store.
struct ViewRange : ::testing::Test {
    LogCapture log;
    Settings settings;
    NullRenderBackend render;
    std::unique_ptr<Scene> scene;
    Camera* camera = nullptr;

    void Start() {
        RegisterGameTypes();
        GameManager::ResetRegistries();
        SceneServices s;
        s.render = &render;
        s.settings = &settings;
        scene = std::make_unique<Scene>(s, "view range");
        scene->Create("Sky")->Add<Sky>();
        GameObject* c = scene->Create("Camera");
        camera = c->Add<Camera>();
        c->Add<RangeByAltitude>();
        GameManager::mainCam = camera;
    }
    void TearDown() override { GameManager::ResetRegistries(); }
    void At(float altitude) {
        camera->transform().SetPosition({0, altitude, 0});
        scene->Frame(0.02f);
    }
};

// The stored range sets the far clip by the camera's height, the sky's own resetting of the
// far clip notwithstanding, and the haze ends at the far clip.
TEST_F(ViewRange, TheStoredRangeSetsTheFarClipByHeightAndTheHazeFollows) {
    settings.SetFloat("MaxViewRange", 16000);
    Start();
    At(0);
    EXPECT_FLOAT_EQ(camera->farClip(), 0.7f * 16000);
    EXPECT_FLOAT_EQ(render.environment().viewRange, camera->farClip());
    EXPECT_LT(render.environment().hazeStart, camera->farClip());
    At(6500);
    EXPECT_FLOAT_EQ(camera->farClip(), 16000);
    EXPECT_FLOAT_EQ(render.environment().viewRange, 16000);
}

TEST_F(ViewRange, AnUnusableRangeFallsBackToTheDefault) {
    settings.SetFloat("MaxViewRange", -5);
    Start();
    At(3000);
    EXPECT_FLOAT_EQ(camera->farClip(), 10200);
    EXPECT_TRUE(log.Contains("Camera: view range -5 m is not usable")) << log.Dump();
}

}  // namespace
}  // namespace propwash
