#include "ui/ScreenshotButton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/app/App.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/NullRenderBackend.h"
#include "platform/settings/Settings.h"
#include "support/TempDir.h"

namespace propwash {
namespace {

namespace fs = std::filesystem;

/// The button in a scene whose application has `dataFolder` (empty: none).
struct ScreenshotScene {
    LogCapture log;
    test::TempDir dir;
    Settings settings{dir.File(Settings::fileName)};
    VirtualInput input;
    NullRenderBackend render{64, 32};
    std::unique_ptr<App> app;
    std::unique_ptr<Scene> scene;

    explicit ScreenshotScene(const std::string& dataFolder) {
        Log::SetStderr(false);
        app = std::make_unique<App>(dataFolder, &settings);
        SceneServices s;
        s.settings = &settings;
        s.input = &input;
        s.render = &render;
        s.app = app.get();
        scene = std::make_unique<Scene>(s, "shots");
        scene->Create("Interface")->Add<ScreenshotButton>();
        Frame();
    }
    ~ScreenshotScene() { Log::SetStderr(true); }
    void Frame() {
        scene->Frame(0.02f);
        render.RenderFrame(0.02f);
    }
    /// The player presses and lets go of the button, a frame each.
    void Press() {
        input.Press("Screenshot");
        input.NewFrame();
        Frame();
        input.Release("Screenshot");
        input.NewFrame();
        Frame();
    }
};

TEST(ScreenshotButton, EachPressWritesTheNextNumberedFile) {
    test::TempDir data;
    ScreenshotScene s(data.path());
    s.Press();
    s.Press();
    EXPECT_TRUE(fs::is_regular_file(data.File("OrvScreenshot0.png")));
    EXPECT_TRUE(fs::is_regular_file(data.File("OrvScreenshot1.png")));
    EXPECT_FALSE(fs::exists(data.File("OrvScreenshot2.png"))) << "holding or releasing takes none";
    EXPECT_EQ(s.settings.GetInt(ScreenshotButton::counterKey), 2);
    EXPECT_EQ(s.log.Count(LogLevel::Error) + s.log.Count(LogLevel::Warning), 0) << s.log.Dump();
}

TEST(ScreenshotButton, TheCounterCarriesOnFromTheStoredValue) {
    test::TempDir data;
    ScreenshotScene s(data.path());
    s.settings.SetInt(ScreenshotButton::counterKey, 41);
    s.Press();
    EXPECT_TRUE(fs::is_regular_file(data.File("OrvScreenshot41.png")));
    EXPECT_EQ(s.settings.GetInt(ScreenshotButton::counterKey), 42);
}

TEST(ScreenshotButton, WithoutADataFolderNothingIsWritten) {
    ScreenshotScene s("");
    s.Press();
    EXPECT_EQ(s.log.Count(LogLevel::Warning, "no data folder"), 1) << s.log.Dump();
    EXPECT_FALSE(s.settings.HasKey(ScreenshotButton::counterKey));
    EXPECT_FALSE(fs::exists("OrvScreenshot0.png")) << "not in the working folder either";
}

TEST(ScreenshotButton, AFailedCaptureIsLoggedAndKeepsTheNumber) {
    test::TempDir data;
    ScreenshotScene s(data.File("gone"));  // a folder that does not exist
    s.Press();
    EXPECT_EQ(
        s.log.Count(LogLevel::Error, "screenshot could not be written to " + data.File("gone/OrvScreenshot0.png")), 1)
        << s.log.Dump();
    EXPECT_EQ(s.settings.GetInt(ScreenshotButton::counterKey, 0), 0);
}

}  // namespace
}  // namespace propwash
