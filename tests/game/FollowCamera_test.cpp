#include "game/FollowCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "crew/BombardierSeat.h"
#include "crew/CrewMember.h"
#include "crew/CrewSeat.h"
#include "game/GameManager.h"
#include "game/PlayerCamera.h"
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
#include "support/MissionRun.h"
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

    /// Starts `missionName`, with its keys overridden by `keys`.
    void Start(const std::string& missionName = "channel-patrol", const std::vector<MissionKey>& keys = {}) {
        RegisterGameTypes();
        const std::string file = test::TestScene::ContentRoot() + "/missions/" + missionName + ".json";
        scene = test::LoadMissionScene(file, {settings, assets, input, render}, keys);
        ASSERT_NE(scene, nullptr) << log.Dump();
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

TEST_F(FollowCameraMission, ViewButtonsPutThePlayerInACrewPlaceLookingWhereItFaces) {
    // The player leads the bombers: view 0 follows the bomber from outside, view 6 is the
    // tail gunner's (crew member 5), view -2 the bombardier's, views 1 and 0 the pilot's.
    Start("bomber-escort", {{"Squadron0Player", 1}, {"Squadron1Player", 0}});
    Fly(kFrame);
    ASSERT_EQ(player->crew.size(), 6u);
    for (const char* name : {"View-2", "View0", "View1", "View6", "View9"}) input.RegisterButton(name);
    auto press = [&](const char* name) {  // down for one frame
        input.Press(name);
        input.NewFrame();
        scene->Frame(kFrame);
        input.Release(name);
        input.NewFrame();
    };

    press("View6");
    const CrewMember* tail = player->crew[5].get();
    ASSERT_EQ(PlayerCamera::targetCrew.get(), tail);
    EXPECT_EQ(PlayerCamera::view, 6);
    EXPECT_LT((camera->transform().position() - tail->head->transform().position()).Length(), 0.01f)
        << "the camera sits at the gunner's head";
    EXPECT_LT(Dot(camera->transform().forward(), player->transform().forward()), -0.95f) << "looking aft";
    EXPECT_EQ(tail->currentInterface, SeatInterface::Gunner);

    // Looking around turns the view in the aircraft's axes, from where it sits.
    input.RegisterAxis("LookX");
    input.SetAxis("LookX", 1);
    Fly(90 / follow->lookRate);
    input.SetAxis("LookX", 0);
    EXPECT_NEAR(Dot(camera->transform().forward(), player->transform().right()), -1, 0.05f)
        << "a quarter turn right of aft is the left wing";

    press("View9");  // no crew member 8 aboard: nothing changes
    EXPECT_EQ(PlayerCamera::targetCrew.get(), tail);

    press("View-2");
    const CrewMember* bombardier = player->crew[2].get();
    ASSERT_EQ(PlayerCamera::targetCrew.get(), bombardier);
    EXPECT_EQ(bombardier->currentInterface, SeatInterface::Bombardier);
    EXPECT_LT(Dot(camera->transform().forward(), player->bombSight->transform().forward()) - 1, 1e-4f)
        << "through the sight";
    EXPECT_FLOAT_EQ(camera->fieldOfView(), player->bombSight->fov) << "with its narrow view";
    EXPECT_EQ(player->bombSight->viewMode, 0) << "the press that brings the player to the sight keeps its mode";
    press("View-2");
    EXPECT_EQ(player->bombSight->viewMode, 1) << "a second press cycles it";

    const float outside = 60;  // the scene camera's own field of view
    press("View1");
    EXPECT_FLOAT_EQ(camera->fieldOfView(), outside);
    EXPECT_EQ(PlayerCamera::targetCrew.get(), player->crew[0].get());
    EXPECT_GT(Dot(camera->transform().forward(), player->transform().forward()), 0.95f) << "the pilot looks ahead";
    press("View0");
    EXPECT_EQ(PlayerCamera::targetCrew.get(), player->crew[0].get());
    Fly(2);
    EXPECT_GT((camera->transform().position() - player->transform().position()).Length(), player->wingSpan)
        << "outside again";
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
}

}  // namespace
}  // namespace propwash
