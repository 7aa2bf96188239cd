#include "ui/BattleFeed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameManager.h"
#include "main/GameTypes.h"
#include "objects/OrvAircraft.h"
#include "platform/assets/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/NullRenderBackend.h"
#include "support/TestScene.h"

namespace propwash {
namespace {

/// A scene that draws into a null backend, with the feed on one object.
struct FeedScene {
    LogCapture log;  // the bare aircraft's body has no inertia to speak of: quiet
    Assets assets{test::TestScene::ContentRoot()};
    NullRenderBackend render;
    Scene scene{Services(), "feed"};
    BattleFeed* feed = nullptr;

    FeedScene() {
        GameManager::ResetRegistries();
        feed = scene.Create("Overlay")->Add<BattleFeed>();
    }
    ~FeedScene() { GameManager::ResetRegistries(); }
    SceneServices Services() {
        RegisterGameTypes();
        SceneServices s;
        s.assets = &assets;
        s.render = &render;
        return s;
    }
    /// An aircraft of `side` destroyed now by the terrain.
    void Destroy(const std::string& name, const std::string& side) {
        GameObject* o = scene.Create(name);
        o->SetTag(side);
        o->Add<OrvAircraft>()->SetDestroyed(OrvComplex::DamageCause::Terrain);
    }
    /// Runs frames for `seconds` of game time and returns the last frame's texts.
    std::vector<ScreenText> Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.1f) {
            scene.Frame(0.1f);
            render.RenderFrame(0.1f);
        }
        return render.lastTexts();
    }
};

// A line shows as the aircraft goes down, fades near the end of its time and goes; the
// newer line stays below the older one.
TEST(BattleFeed, LinesShowFadeAndGo) {
    FeedScene s;
    EXPECT_TRUE(s.Run(1).empty());
    s.Destroy("Bf 109 G-6", "Axis");
    auto texts = s.Run(2);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "1.0 s  Bf 109 G-6 (Axis) crashed into the ground");
    EXPECT_FLOAT_EQ(texts[0].color.a, s.feed->color.a);

    s.Destroy("P-51D", "Ally");
    texts = s.Run(3.3f);  // the first line 5.3 s old: fading; the second 3.3 s
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].text.find("Bf 109 G-6"), std::string::npos);
    EXPECT_NE(texts[1].text.find("P-51D"), std::string::npos);
    EXPECT_GT(texts[1].position.y, texts[0].position.y);
    EXPECT_GT(texts[0].color.a, 0);
    EXPECT_LT(texts[0].color.a, texts[1].color.a);

    texts = s.Run(1);  // the first line's 6 s are over
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].text.find("P-51D"), std::string::npos);
    EXPECT_TRUE(s.Run(3).empty());
}

// While the game is paused the lines stay as they are.
TEST(BattleFeed, APausedGameKeepsItsLines) {
    FeedScene s;
    s.Run(0.5f);
    s.Destroy("B-25J", "Axis");
    s.Run(5);
    s.scene.time().SetTimeScale(0);
    EXPECT_EQ(s.Run(30).size(), 1u);
}

}  // namespace
}  // namespace propwash
