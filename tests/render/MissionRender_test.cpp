// The game window on the first sample mission, drawn by the GL renderer (under Xvfb:
// Mesa's software GL) and captured: what a player would see in the first frames.
// The captures stay in the build folder (render-output/) for a person to look at.

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "game/GameManager.h"
#include "main/GameTypes.h"
#include "main/GameWindow.h"
#include "objects/OrvAircraft.h"
#include "platform/assets/Assets.h"
#include "platform/core/Scene.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderBackend.h"
#include "platform/settings/Settings.h"
#include "platform/window/Window.h"
#include "support/Display.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

namespace propwash {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 270;

std::string OutputFile(const std::string& name) {
    const std::string folder = std::string(PROPWASH_BINARY_DIR) + "/render-output";
    std::filesystem::create_directories(folder);
    return folder + "/" + name;
}

/// Mean colour of a block of pixels (x, y from the top-left).
Color Mean(const Image& image, int x0, int y0, int x1, int y1) {
    Color sum{0, 0, 0, 0};
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Color c = image.Pixel(x, y);
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 1};
            ++n;
        }
    return {sum.r / float(n), sum.g / float(n), sum.b / float(n), 1};
}

float Difference(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

class MissionRender : public ::testing::Test {
protected:
    void SetUp() override {
        PROPWASH_NEED_DISPLAY();
        RegisterGameTypes();
    }
    void Open(bool hidden = true) {
        WindowedOptions options;
        options.mission = test::TestScene::ContentRoot() + "/missions/channel-patrol.json";
        options.width = kWidth;
        options.height = kHeight;
        options.hidden = hidden;
        options.sound = false;
        options.dataFolder = dir.path();
        std::string error;
        game = GameWindow::Open(options, assets, error);
        ASSERT_TRUE(game) << error;
    }

    test::TempDir dir;
    Assets assets{test::TestScene::ContentRoot()};
    std::unique_ptr<GameWindow> game;
};

TEST_F(MissionRender, TheFirstFramesShowSkyAboveGroundAndThePlayersAircraft) {
    Open();
    ASSERT_TRUE(game);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(game->Frame(1.0 / 60));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_EQ(game->render().screenWidth(), kWidth);
    ASSERT_EQ(game->render().screenHeight(), kHeight);

    const std::string file = OutputFile("mission-channel-patrol.png");
    ASSERT_TRUE(game->render().Capture(file));
    Image image = test::ReadPng(file);
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);

    // The player's aircraft flies level at 2 km: sky at the top, ground or sea at the bottom.
    const Color sky = Mean(image, 0, 0, kWidth, 10);
    const Color ground = Mean(image, 0, kHeight - 10, kWidth, kHeight);
    EXPECT_GT(sky.b, sky.r) << "the top is not sky blue";
    EXPECT_GT(Difference(sky, ground), 0.2f) << "the bottom looks like the sky";

    // Where the camera projects the player's aircraft, it stands out from the sky around it.
    OrvAircraft* player = GameManager::player.get();
    ASSERT_TRUE(player);
    Camera* camera = GameManager::mainCam.get();
    ASSERT_TRUE(camera);
    const Vec3 screen = camera->WorldToScreen(player->transform().position());
    ASSERT_GT(screen.z, 0) << "the aircraft is behind the camera";
    const int x = int(std::lround(screen.x)), y = kHeight - 1 - int(std::lround(screen.y));
    ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << "the aircraft is off screen at " << x << ", " << y;
    const Color atAircraft = image.Pixel(x, y);
    const Color skyBeside = image.Pixel(x, 2);
    EXPECT_GT(Difference(atAircraft, skyBeside), 0.1f) << "nothing drawn at the aircraft's point " << x << ", " << y;
}

// Screenshots are numbered on from the stored counter; closing saves it, and the mission
// flown from a file leaves the user's own stored mission as it was.
TEST_F(MissionRender, ScreenshotsAreNumberedAndTheUsersMissionIsKept) {
    {
        Settings before(dir.File(Settings::fileName));
        before.SetInt("Squadron0Amount", 9);
        ASSERT_TRUE(before.Save());
    }
    Open();
    ASSERT_TRUE(game);
    EXPECT_EQ(game->settings().GetInt("Squadron0Amount"), 4) << "the mission's keys are not in use";
    ASSERT_TRUE(game->Frame(1.0 / 60));
    for (int shot = 0; shot < 2; ++shot) {
        game->scene().services().input->Press("Screenshot");
        ASSERT_TRUE(game->Frame(1.0 / 60));
        game->scene().services().input->Release("Screenshot");
        ASSERT_TRUE(game->Frame(1.0 / 60));
    }
    EXPECT_TRUE(std::filesystem::exists(dir.File("OrvScreenshot0.png")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("OrvScreenshot1.png")));
    EXPECT_EQ(game->settings().GetInt("Screenshots"), 2);
    game.reset();

    Settings after(dir.File(Settings::fileName));
    EXPECT_EQ(after.GetInt("Screenshots"), 2);
    EXPECT_EQ(after.GetInt("Squadron0Amount"), 9);
    EXPECT_FALSE(after.HasKey("Squadron1Amount")) << "a mission key the user never had was saved";
}

// A window the player resized opens at that size next time; one only opened is not
// stored (its size came from the command line).
TEST_F(MissionRender, AResizedWindowIsStoredForNextTime) {
    Open(false);
    ASSERT_TRUE(game);
    ASSERT_TRUE(game->Frame(1.0 / 60));
    game.reset();
    EXPECT_FALSE(Settings(dir.File(Settings::fileName)).HasKey("WindowWidth")) << "nothing was resized";

    Open(false);
    ASSERT_TRUE(game);
    game->window().SetSize(400, 300);
    ASSERT_TRUE(game->Frame(1.0 / 60));
    game.reset();
    Settings after(dir.File(Settings::fileName));
    EXPECT_EQ(after.GetInt("WindowWidth"), 400);
    EXPECT_EQ(after.GetInt("WindowHeight"), 300);
}

// The window's own keys, sent through SDL's event queue as a keyboard would: F11 and
// Alt+Enter switch fullscreen, Escape closes.
TEST_F(MissionRender, WindowKeysSwitchFullscreenAndClose) {
    Open(false);
    ASSERT_TRUE(game);
    ASSERT_TRUE(game->Frame(1.0 / 60));
    auto press = [&](SDL_Scancode key, Uint16 modifiers = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = key;
        e.key.keysym.mod = modifiers;
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        SDL_PushEvent(&e);
    };
    press(SDL_SCANCODE_F11);
    ASSERT_TRUE(game->Frame(1.0 / 60));
    EXPECT_TRUE(game->window().fullscreen());
    // The X server answers a fullscreen switch with focus events of its own, a little later;
    // a focus loss lets go of every held key, so let them arrive before Alt is held down.
    for (int i = 0; i < 5; ++i) {
        SDL_Delay(20);
        ASSERT_TRUE(game->Frame(1.0 / 60));
    }
    // Alt+Enter: the Alt key is held down through the frame in which Enter comes.
    SDL_Event alt{};
    alt.type = SDL_KEYDOWN;
    alt.key.state = SDL_PRESSED;
    alt.key.keysym.scancode = SDL_SCANCODE_LALT;
    SDL_PushEvent(&alt);
    press(SDL_SCANCODE_RETURN, KMOD_LALT);
    ASSERT_TRUE(game->Frame(1.0 / 60));
    EXPECT_FALSE(game->window().fullscreen());
    press(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(game->Frame(1.0 / 60)) << "Escape closes the window";
}

}  // namespace
}  // namespace propwash
