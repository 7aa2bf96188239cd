#include "game/FollowCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "game/GameManager.h"
#include "game/RangeByAltitude.h"
#include "main/GameTypes.h"
#include "main/MissionFile.h"
#include "main/MissionScene.h"
#include "objects/OrvAircraft.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/settings/Settings.h"
#include "support/Approx.h"
#include "support/TestScene.h"

namespace propwash {
namespace {

constexpr float kFrame = 0.02f;  ///< s

/// The channel patrol as the game flies it, with the follow view on the scene's camera rig.
struct FollowCameraMission : ::testing::Test {
    LogCapture log;
    Settings settings;
    Assets assets{test::TestScene::ContentRoot()};
    VirtualInput input;
    NullRenderBackend render;
    std::unique_ptr<Scene> scene;
    FollowCamera* follow = nullptr;
    Camera* camera = nullptr;
    OrvAircraft* player = nullptr;

    void Start() {
        RegisterGameTypes();
        const std::string file = test::TestScene::ContentRoot() + "/missions/channel-patrol.json";
        auto mission = MissionFile::Load(file);
        ASSERT_TRUE(mission) << log.Dump();
        std::string name = PrepareMissionScene(*mission, file, settings, assets);
        ASSERT_FALSE(name.empty()) << log.Dump();
        SceneServices services;
        services.assets = &assets;
        services.settings = &settings;
        services.input = &input;
        services.render = &render;
        scene = std::make_unique<Scene>(services, name);
        ASSERT_TRUE(assets.LoadScene(*scene, name)) << log.Dump();
        GameObject* rig = scene->Find("Player camera");
        ASSERT_NE(rig, nullptr);
        follow = rig->Get<FollowCamera>();
        if (!follow) follow = rig->Add<FollowCamera>();
        camera = rig->GetInChildren<Camera>();
        player = GameManager::player.get();
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(player, nullptr);
    }
    void Fly(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) {
            scene->Frame(kFrame);
            input.NewFrame();
        }
    }
    Vec3 AircraftOnScreen() const { return camera->WorldToScreen(player->transform().position()); }
    Vec3 Centre() const { return {camera->pixelWidth() / 2.0f, camera->pixelHeight() / 2.0f, 0}; }
    /// Degrees the camera's view is turned right of the aircraft's nose, seen from above.
    float ViewYawFromNose() const {
        Vec3 v = camera->transform().forward(), n = player->transform().forward();
        return std::remainder((std::atan2(v.x, v.z) - std::atan2(n.x, n.z)) * kRadToDeg, 360.0f);
    }
};

TEST_F(FollowCameraMission, SitsBehindAndAboveWithThePlayerAtTheCentre) {
    Start();
    Fly(3);
    Vec3 aircraft = player->transform().position();
    Vec3 eye = camera->transform().position();
    Vec3 fromAircraft = eye - aircraft;
    float behind = -Dot(fromAircraft, player->transform().forward());
    EXPECT_GT(behind, player->wingSpan) << "behind the tail, by more than a span";
    // Above in the aircraft's own frame: released faster than its trim speed, it is zooming.
    EXPECT_GT(Dot(fromAircraft, player->transform().up()), 0.2f * player->wingSpan) << "and above";
    EXPECT_LT(fromAircraft.Length(), 4 * player->wingSpan) << "near enough to see it";

    Vec3 onScreen = AircraftOnScreen();
    EXPECT_GT(onScreen.z, 0) << "in front of the camera";
    EXPECT_NEAR(onScreen.x, Centre().x, 2);
    EXPECT_NEAR(onScreen.y, Centre().y, 2);
    // The scene's camera sees farther the higher it is, up to the whole view range.
    EXPECT_NEAR(camera->farClip(), RangeByAltitude::FarClip(FollowCamera::defaultViewRange, eye.y), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
}

TEST_F(FollowCameraMission, FollowsSmoothlyWithoutFallingBehind) {
    Start();
    Fly(1);
    // Over a few seconds of flight at some 100 m/s the distance stays that of the view,
    // and the rig never jumps further than the aircraft moves in a frame plus a little.
    float start = (camera->transform().position() - player->transform().position()).Length();
    Vec3 last = camera->transform().position();
    float biggestJump = 0, biggestAircraftMove = 0;
    Vec3 lastAircraft = player->transform().position();
    for (int i = 0; i < 150; ++i) {
        Fly(kFrame);
        Vec3 eye = camera->transform().position(), aircraft = player->transform().position();
        biggestJump = std::max(biggestJump, (eye - last).Length());
        biggestAircraftMove = std::max(biggestAircraftMove, (aircraft - lastAircraft).Length());
        last = eye;
        lastAircraft = aircraft;
    }
    float end = (camera->transform().position() - player->transform().position()).Length();
    EXPECT_NEAR(end, start, 0.1f * start);
    float authored = player->wingSpan * std::hypot(follow->distanceSpans, follow->heightSpans);
    EXPECT_NEAR(end, authored, 0.1f * authored) << "a lagging rig would trail far behind";
    EXPECT_LT(biggestJump, biggestAircraftMove + 0.5f);
}

TEST_F(FollowCameraMission, TheFarClipComesFromTheStoredViewRange) {
    settings.SetFloat("MaxViewRange", 8000);
    Start();
    Fly(kFrame);
    EXPECT_NEAR(camera->farClip(), RangeByAltitude::FarClip(8000, camera->transform().position().y), 1);
    EXPECT_LT(camera->farClip(), 8000) << "below 6,000 m the camera sees less than the whole range";
}

TEST_F(FollowCameraMission, LookAxesTurnTheViewAndZoomBringsItNearer) {
    Start();
    Fly(1);
    ASSERT_NEAR(ViewYawFromNose(), 0, 5);

    input.RegisterAxis("LookX");
    input.RegisterAxis("LookY");
    input.RegisterAxis("Zoom");
    input.SetAxis("LookX", 1);
    Fly(90 / follow->lookRate);  // a quarter turn
    input.SetAxis("LookX", 0);
    Fly(2);  // the rig settles
    EXPECT_NEAR(follow->yawOffset(), 90, 2);
    EXPECT_NEAR(ViewYawFromNose(), 90, 8) << "looking at the aircraft's left side, towards its right";
    Vec3 onScreen = AircraftOnScreen();
    EXPECT_NEAR(onScreen.x, Centre().x, 2) << "still in the middle of the view";
    EXPECT_NEAR(onScreen.y, Centre().y, 2);

    input.SetAxis("LookY", -1);
    Fly(3);
    EXPECT_FLOAT_EQ(follow->pitchOffset(), follow->minLookPitch) << "looking down stops at its limit";

    input.SetAxis("LookY", 0);
    float distance = (camera->transform().position() - player->transform().position()).Length();
    input.SetAxis("Zoom", 1);
    Fly(2);  // a notch a frame, far past the limit
    EXPECT_FLOAT_EQ(follow->zoom(), follow->minZoom);
    float zoomed = (camera->transform().position() - player->transform().position()).Length();
    EXPECT_NEAR(zoomed, distance * follow->minZoom, 0.05f * distance);
}

TEST_F(FollowCameraMission, NeverGoesBelowTheGround) {
    Start();
    Fly(1);
    // A ridge just under the aircraft, then a look up from below it.
    Vec3 at = player->transform().position();
    float ridgeTop = at.y - 6;
    GameObject* ridge = scene->Create("Ridge");
    ridge->SetLayer(scene->layers().NameToLayer("Terrain"));
    ridge->transform().SetPosition({at.x, ridgeTop - 50, at.z});
    ridge->Add<BoxCollider>()->size = {3000, 100, 3000};

    input.RegisterAxis("LookY");
    input.SetAxis("LookY", 1);
    for (int i = 0; i < 100; ++i) {
        Fly(kFrame);
        ASSERT_GE(camera->transform().position().y, ridgeTop + follow->minHeight - 0.01f) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(follow->pitchOffset(), follow->maxLookPitch);
}

}  // namespace
}  // namespace propwash
