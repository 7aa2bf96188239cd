// The game window on the first sample mission, drawn by the GL renderer (under Xvfb:
// Mesa's software GL) and captured: what a player would see in the first frames, the
// pilot's sight under g-load, and the aircraft banking on the roll key.
// The captures stay in the build folder (render-output/) for a person to look at.

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "crew/CrewMember.h"
#include "game/GameManager.h"
#include "game/PlayerCamera.h"
#include "main/GameTypes.h"
#include "main/GameWindow.h"
#include "main/HeadlessRunner.h"
#include "objects/OrvAircraft.h"
#include "platform/assets/Assets.h"
#include "platform/core/Scene.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderBackend.h"
#include "platform/settings/Settings.h"
#include "platform/window/Window.h"
#include "support/Display.h"
#include "support/TempDir.h"
#include "support/TestScene.h"
#include "ui/DebugOverlay.h"
#include "ui/GunsightReticle.h"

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

/// Degrees the shape that `with` shows and `without` does not leans from the picture's
/// horizontal, positive with its right side up: the direction of the principal axis of
/// the differing pixels in the middle half of the frame. `pixels` is how many differ.
double Tilt(const Image& with, const Image& without, int& pixels) {
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = with.height / 4; y < with.height * 3 / 4; ++y)
        for (int x = with.width / 4; x < with.width * 3 / 4; ++x) {
            if (Difference(with.Pixel(x, y), without.Pixel(x, y)) < 0.15f) continue;
            const double up = -y;  // rows run down the picture
            n += 1;
            sx += x;
            sy += up;
            sxx += double(x) * x;
            syy += up * up;
            sxy += x * up;
        }
    pixels = int(n);
    if (n < 1) return 0;
    const double mx = sx / n, my = sy / n;
    const double cxx = sxx / n - mx * mx, cyy = syy / n - my * my, cxy = sxy / n - mx * my;
    return 0.5 * std::atan2(2 * cxy, cxx - cyy) * 180 / 3.14159265358979;
}

/// Sends a key to the window as a keyboard would, through SDL's event queue.
void SendKey(SDL_Scancode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = key;
    SDL_PushEvent(&e);
}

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

// The sight of the player's crew member over the picture: sustained positive load
// (bloodState towards 1) greys the view and then blacks it out, negative load reds it out.
TEST_F(MissionRender, TheGLoadDarkensOrReddensThePlayersView) {
    Open();
    ASSERT_TRUE(game);
    // The readout's text and the gunsight are laid over the tint: off, so that the
    // picture measured is the tinted view alone.
    for (GameObject* o : game->scene().objects()) {
        if (DebugOverlay* overlay = o->Get<DebugOverlay>()) overlay->visible = false;
        if (GunsightReticle* sight = o->Get<GunsightReticle>()) sight->visible = false;
    }
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(game->Frame(1.0 / 60));
    CrewMember* pilot = PlayerCamera::targetCrew.get();
    ASSERT_TRUE(pilot) << "the player flies as nobody";
    // Each frame's view with the state set just before it (the frame's own load update
    // moves it a little).
    auto view = [&](float bloodState, const char* name) {
        pilot->bloodState = bloodState;
        EXPECT_TRUE(game->Frame(1.0 / 60));
        const std::string file = OutputFile(name);
        EXPECT_TRUE(game->render().Capture(file));
        return Mean(test::ReadPng(file), 0, 0, kWidth, kHeight);
    };
    const Color clear = view(0, "vision-clear.png");
    const Color grey = view(0.4f, "vision-greying.png");
    const Color black = view(0.95f, "vision-black-out.png");
    const Color red = view(-0.9f, "vision-red-out.png");
    auto brightness = [](Color c) { return (c.r + c.g + c.b) / 3; };
    auto saturation = [](Color c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); };
    EXPECT_GT(brightness(clear), 0.3f) << "a clear view of a sunny morning is not this dark";
    EXPECT_LT(brightness(grey), 0.8f * brightness(clear)) << "greying does not darken";
    EXPECT_LT(saturation(grey), 0.8f * saturation(clear)) << "greying keeps the colour";
    EXPECT_LT(brightness(black), 0.1f * brightness(clear)) << "no black-out";
    EXPECT_GT(red.r, 2 * red.g) << "no red-out";
    EXPECT_GT(red.r, 2 * red.b) << "no red-out";
    EXPECT_LT(clear.r, clear.b) << "the clear view was red already";
    EXPECT_EQ(game->render().stats().tints, 1);
    pilot->bloodState = 0;
    ASSERT_TRUE(game->Frame(1.0 / 60));
    EXPECT_EQ(game->render().stats().tints, 0) << "the view stays tinted after the blood is back";
}

// Holding the keyboard's roll key (D, roll right) for a second banks the player's
// aircraft: seen from behind, its wings lean in the picture, and the report gives the
// bank. The same flight without the key keeps its wings level.
TEST_F(MissionRender, HoldingTheRollKeyBanksTheAircraftInThePicture) {
    struct Flight {
        double tilt = 0;  ///< degrees, the aircraft's shape in the picture
        int pixels = 0;   ///< of that shape
        double bank = 0;  ///< degrees, the report's
    };
    auto fly = [&](bool holdKey, const std::string& name) {
        Flight f;
        game.reset();
        Open();
        if (!game) return f;
        // The readout's text is drawn into the frame but not into the background redrawn
        // below: off, so that only the aircraft differs.
        for (GameObject* o : game->scene().objects())
            if (DebugOverlay* overlay = o->Get<DebugOverlay>()) overlay->visible = false;
        for (int i = 0; i < 10; ++i) EXPECT_TRUE(game->Frame(1.0 / 60));
        if (holdKey) SendKey(SDL_SCANCODE_D, true);
        for (int i = 0; i < 60; ++i) EXPECT_TRUE(game->Frame(1.0 / 60));
        const std::string file = OutputFile("roll-" + name + ".png");
        EXPECT_TRUE(game->render().Capture(file));
        OrvAircraft* player = GameManager::player.get();
        EXPECT_TRUE(player);
        if (!player) return f;
        const Json report = SceneReport(game->scene(), HeadlessOptions{});
        for (const Json& a : report.at("aircraft"))
            if (a.at("player") == true) f.bank = a.at("flightData").at("bankAngle").get<double>();
        // The same frame drawn again without the aircraft: what differs is the aircraft.
        for (MeshRenderer* r : player->gameObject().GetAllInChildren<MeshRenderer>()) r->SetEnabled(false);
        game->render().RenderFrame(0);
        const std::string background = OutputFile("roll-" + name + "-background.png");
        EXPECT_TRUE(game->render().Capture(background));
        if (holdKey) SendKey(SDL_SCANCODE_D, false);
        f.tilt = Tilt(test::ReadPng(file), test::ReadPng(background), f.pixels);
        return f;
    };
    const Flight level = fly(false, "level");
    const Flight rolled = fly(true, "rolled");
    ASSERT_GT(level.pixels, 300) << "the aircraft is hardly in the picture";
    ASSERT_GT(rolled.pixels, 300) << "the aircraft is hardly in the picture";
    EXPECT_LT(std::fabs(level.bank), 5) << "the flight without the key banked";
    EXPECT_LT(std::fabs(level.tilt), 5) << "the wings lean in the picture without the key";
    EXPECT_LT(rolled.bank, -20) << "a second of right roll left the right wing up or level";
    EXPECT_LT(rolled.tilt, -15) << "the picture does not show the right wing down";
    // Seen from behind and a little above, the wings lean by about the bank.
    EXPECT_NEAR(rolled.tilt, rolled.bank, 10) << "the picture's lean is far from the bank";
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
