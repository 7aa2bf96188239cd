// The markers that show the player where the other aircraft are: a ring where the camera
// sees each one, its distance beside it, and an arrow on the screen's edge for those out
// of view; none for the player's own aircraft or for wrecks.

#include "ui/AircraftMarkers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "crew/CrewMember.h"
#include "game/GameManager.h"
#include "game/PlayerCamera.h"
#include "main/GameTypes.h"
#include "objects/OrvAircraft.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/NullRenderBackend.h"

namespace propwash {
namespace {

/// The player's aircraft flying east (+x) at 3,000 m, the camera 10 m behind it looking
/// along its axis, and the markers on an overlay; other aircraft are placed by hand.
struct Markers : ::testing::Test {
    LogCapture log;
    NullRenderBackend render;
    Scene scene{Services(), "markers"};
    OrvAircraft* player = nullptr;
    Camera* camera = nullptr;
    AircraftMarkers* markers = nullptr;

    SceneServices Services() {
        RegisterGameTypes();
        SceneServices s;
        s.render = &render;
        return s;
    }
    void SetUp() override {
        GameManager::ResetRegistries();
        player = Aircraft("Player", "Ally", {0, 3000, 0}, 0);
        GameManager::player = player;
        GameObject* cam = scene.Create("Camera");
        cam->transform().SetPosition({-10, 3000, 0});
        cam->transform().SetRotation(Quat::Euler(0, 90, 0));
        camera = cam->Add<Camera>();
        GameManager::mainCam = camera;
        markers = scene.Create("Overlay")->Add<AircraftMarkers>();
    }
    void TearDown() override {
        PlayerCamera::Reset();
        GameManager::ResetRegistries();
    }

    /// A bare aircraft, kept inactive: the markers read only its place, side and squadron.
    OrvAircraft* Aircraft(const char* name, const char* tag, Vec3 at, int squadron) {
        GameObject* o = scene.Create(name);
        o->SetActive(false);
        o->SetTag(tag);
        o->transform().SetPosition(at);
        OrvAircraft* a = o->Add<OrvAircraft>();
        a->squadronId = squadron;
        (std::string(tag) == "Ally" ? GameManager::allyAircrafts : GameManager::axisAircrafts).push_back(a);
        return a;
    }
    void Frame() {
        scene.Frame(0.02f);
        render.RenderFrame(0.02f);
    }
    std::vector<AircraftMarkers::Marker> Place() const { return markers->Place(camera->View(), player); }
    static const AircraftMarkers::Marker* Of(const std::vector<AircraftMarkers::Marker>& all, const OrvAircraft* a) {
        for (const auto& m : all)
            if (m.aircraft == a) return &m;
        return nullptr;
    }
};

TEST(AircraftMarkerDistance, MetresBelowAKilometreThenKilometresToATenth) {
    struct Case {
        float metres;
        const char* text;
    };
    for (const Case& c : {Case{0, "0 m"}, Case{850, "850 m"}, Case{999.4f, "999 m"}, Case{999.6f, "1.0 km"},
                          Case{1234, "1.2 km"}, Case{15560, "15.6 km"}})
        EXPECT_EQ(AircraftMarkers::DistanceText(c.metres), c.text) << c.metres;
}

// An aircraft in view gets its marker exactly where the camera projects it (from the top
// of the screen), with its distance from the player's aircraft, not from the camera.
TEST_F(Markers, AnAircraftInViewIsMarkedWhereTheCameraSeesIt) {
    const Vec3 at{800, 3100, -150};
    OrvAircraft* foe = Aircraft("Foe", "Axis", at, 1);
    const auto all = Place();
    ASSERT_EQ(all.size(), 1u) << "none for the player's own aircraft";
    const AircraftMarkers::Marker& m = all[0];
    EXPECT_EQ(m.aircraft, foe);
    EXPECT_TRUE(m.inView);
    const Vec3 seen = camera->WorldToScreen(at);
    EXPECT_NEAR(m.position.x, seen.x, 0.01f);
    EXPECT_NEAR(m.position.y, 720 - seen.y, 0.01f);
    EXPECT_LT(m.position.y, 360) << "above the aircraft, so above the middle";
    EXPECT_GT(m.position.x, 640) << "to the right (south) of its axis";
    EXPECT_NEAR(m.distance, (at - Vec3{0, 3000, 0}).Length(), 0.01f);
}

// Out of view, the arrow stands on the screen's edge (its tip `edgeMargin` inside) on the
// side the aircraft is: behind and to the left stays on the left, not mirrored to the right
// as a projection through the camera would put it; dead astern points down.
TEST_F(Markers, AnAircraftOutOfViewGetsAnArrowOnTheEdgeTowardsIt) {
    struct Case {
        const char* name;
        Vec3 at;
        Vec2 tip;        ///< px, -1 where any value on that edge will do
        Vec2 direction;  ///< signs of the arrow's direction on the screen (y down)
    };
    const float mg = markers->edgeMargin;
    const Case cases[] = {
        {"far right ahead", {500, 3000, -3000}, {1280 - mg, -1}, {1, 0}},
        {"behind on the left", {-1500, 3000, 400}, {mg, -1}, {-1, 0}},
        {"high above", {0, 5000, 0}, {-1, mg}, {0, -1}},
        {"dead astern", {-2000, 3000, 0}, {640, 720 - mg}, {0, 1}},
    };
    for (const Case& c : cases) {
        GameManager::axisAircrafts.clear();
        OrvAircraft* a = Aircraft(c.name, "Axis", c.at, 1);
        const auto all = Place();
        const AircraftMarkers::Marker* m = Of(all, a);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_FALSE(m->inView) << c.name;
        if (c.tip.x >= 0) {
            EXPECT_NEAR(m->position.x, c.tip.x, 0.5f) << c.name;
        }
        if (c.tip.y >= 0) {
            EXPECT_NEAR(m->position.y, c.tip.y, 0.5f) << c.name;
        }
        EXPECT_GE(m->position.x, mg - 0.5f) << c.name;
        EXPECT_LE(m->position.x, 1280 - mg + 0.5f) << c.name;
        EXPECT_GE(m->position.y, mg - 0.5f) << c.name;
        EXPECT_LE(m->position.y, 720 - mg + 0.5f) << c.name;
        if (c.direction.x != 0) {
            EXPECT_GT(m->direction.x * c.direction.x, 0.5f) << c.name;
        }
        if (c.direction.y != 0) {
            EXPECT_GT(m->direction.y * c.direction.y, 0.5f) << c.name;
        }
        EXPECT_TRUE(std::isfinite(m->direction.x) && std::isfinite(m->direction.y)) << c.name;
    }
}

// Wrecks, the player's own aircraft and entries whose aircraft is gone get no marker; the
// colour tells the player's squadron (green), the rest of the side (blue) and the enemy (red).
TEST_F(Markers, OnlyLivingOtherAircraftAreMarkedInTheirSidesColours) {
    OrvAircraft* wingman = Aircraft("Wingman", "Ally", {300, 3000, 40}, player->squadronId);
    OrvAircraft* friendly = Aircraft("Friend", "Ally", {400, 3000, -40}, 5);
    OrvAircraft* foe = Aircraft("Foe", "Axis", {500, 3010, 0}, 6);
    OrvAircraft* wreck = Aircraft("Wreck", "Axis", {450, 2990, 0}, 6);
    wreck->destroyed = true;
    OrvAircraft* gone = Aircraft("Gone", "Axis", {600, 3000, 0}, 6);
    scene.Destroy(&gone->gameObject());
    scene.Frame(0.02f);
    GameManager::axisAircrafts.emplace_back();  // an empty entry, as a squadron can hold

    const auto all = Place();
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(Of(all, wreck), nullptr);
    ASSERT_NE(Of(all, wingman), nullptr);
    ASSERT_NE(Of(all, friendly), nullptr);
    ASSERT_NE(Of(all, foe), nullptr);
    EXPECT_EQ(Of(all, wingman)->color, markers->squadronColor);
    EXPECT_EQ(Of(all, friendly)->color, markers->friendColor);
    EXPECT_EQ(Of(all, foe)->color, markers->foeColor);

    // Flying for the other side, the player sees the Mustangs as the enemy.
    player->gameObject().SetTag("Axis");
    player->squadronId = 6;
    const auto swapped = Place();
    EXPECT_EQ(Of(swapped, friendly)->color, markers->foeColor);
    EXPECT_EQ(Of(swapped, foe)->color, markers->squadronColor);
}

// A frame draws a ring and a distance for an aircraft in view, and the dots of an arrow
// with its distance for one behind, fading with the player's sight; nothing once hidden.
// A formation far off reads as one distance, the nearest's: labels that would overlap a
// nearer one are left out, while every aircraft keeps its ring.
TEST_F(Markers, CloseTogetherOnlyTheNearestIsLabelled) {
    Aircraft("Far wingman", "Axis", {2510, 3000, 3}, 1);
    Aircraft("Far leader", "Axis", {2500, 3000, 0}, 1);
    Aircraft("Apart", "Axis", {2500, 3000, 600}, 1);
    Frame();
    int rings = 0;
    for (const ScreenRing& r : render.lastRings()) rings += r.radius > 0;
    EXPECT_EQ(rings, 3);
    std::vector<std::string> texts;
    for (const ScreenText& t : render.lastTexts()) texts.push_back(t.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"2.5 km", "2.6 km"})) << log.Dump();
}

TEST_F(Markers, AFrameDrawsRingsArrowsAndDistances) {
    Aircraft("Ahead", "Axis", {850, 3000, 0}, 1);
    Aircraft("Behind", "Axis", {-1200, 3000, 0}, 1);
    Frame();
    int rings = 0, dots = 0;
    for (const ScreenRing& r : render.lastRings()) (r.radius > 0 ? rings : dots)++;
    EXPECT_EQ(rings, 1);
    EXPECT_GE(dots, 3) << "an arrow";
    std::vector<std::string> texts;
    for (const ScreenText& t : render.lastTexts()) texts.push_back(t.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"850 m", "1.2 km"})) << log.Dump();

    // The g-load that greys the player's sight fades the markers with it; a black-out hides them.
    GameObject* head = scene.Create("Pilot");
    head->SetActive(false);
    CrewMember* pilot = head->Add<CrewMember>();
    PlayerCamera::targetCrew = pilot;
    pilot->bloodState = 0.5f;
    Frame();
    ASSERT_FALSE(render.lastRings().empty());
    EXPECT_NEAR(render.lastRings()[0].color.a, 0.5f * markers->foeColor.a, 0.01f);
    EXPECT_NEAR(render.lastTexts()[0].color.a, 0.5f * markers->foeColor.a, 0.01f);
    pilot->bloodState = 1;
    Frame();
    EXPECT_TRUE(render.lastRings().empty());
    EXPECT_TRUE(render.lastTexts().empty());

    pilot->bloodState = 0;
    markers->visible = false;
    Frame();
    EXPECT_TRUE(render.lastRings().empty());
    EXPECT_TRUE(render.lastTexts().empty());

    // Nor where no one sees the screen.
    markers->visible = true;
    render.SetOverlaysSeen(false);
    Frame();
    EXPECT_TRUE(render.lastRings().empty());
    EXPECT_TRUE(render.lastTexts().empty());
}

}  // namespace
}  // namespace propwash
