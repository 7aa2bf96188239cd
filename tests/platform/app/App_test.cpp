/*
 * Checks the application object's handling of web addresses, frame rate, quality level, sleep
 * timeout, quitting and location, without starting a real process. Each test builds an App around
 * a launcher that only records its arguments, so what would have been run can be read back from
 * the fixture. The settings argument is null throughout, which leaves the defaults in force.
 */
#include "platform/app/App.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace propwash {
namespace {

/// Records what it was asked to start instead of starting it.
class RecordingLauncher final : public ProcessLauncher {
public:
    // Keeps a reference to the caller's list because the launcher itself is handed over to the
    // App, where the test can no longer reach it. The list must therefore outlive the App.
    explicit RecordingLauncher(std::vector<std::vector<std::string>>& calls, bool succeed = true)
        : calls_(calls), succeed_(succeed) {}
    bool Launch(const std::vector<std::string>& argv) override {
        // Recorded before the result is returned, so a launch that fails still counts as an
        // attempt.
        calls_.push_back(argv);
        return succeed_;
    }

private:
    std::vector<std::vector<std::string>>& calls_;
    bool succeed_;
};

class AppTest : public ::testing::Test {
protected:
    // Several tests provoke errors and warnings on purpose. They are kept off the console, and
    // LogCapture is used to check them.
    void SetUp() override { Log::SetStderr(false); }
    void TearDown() override { Log::SetStderr(true); }

    std::unique_ptr<App> MakeApp(bool launcherSucceeds = true) {
        AppDevices devices;
        devices.launcher = std::make_unique<RecordingLauncher>(calls, launcherSucceeds);
        devices.clock = std::make_unique<FixedClock>();
        return std::make_unique<App>("data", nullptr, std::move(devices));
    }

    std::vector<std::vector<std::string>> calls;
};

TEST_F(AppTest, OpenUrlPassesTheAddressAsOneArgumentToTheOpener) {
    // The scheme is matched without regard to case, and the address is passed on unchanged,
    // including its original capitals and non-ASCII letters.
    const char* accepted[] = {
        "https://example.org/",
        "http://example.org",
        "HTTPS://Example.org/a?b=c&d=e#f",
        "https://example.org/$(reboot);`id`|cat'\"",  // no shell: these are just characters
        "https://example.org/ünï",
    };
    auto app = MakeApp();
    for (const char* url : accepted) {
        SCOPED_TRACE(url);
        calls.clear();
        EXPECT_TRUE(app->OpenUrl(url));
        ASSERT_EQ(calls.size(), 1u);
        // Exactly two arguments: the address is neither split nor quoted, so characters a shell
        // would interpret stay part of it.
        EXPECT_EQ(calls[0], (std::vector<std::string>{"xdg-open", url}));
    }
}

TEST_F(AppTest, OpenUrlRefusesOtherSchemesAndControlCharacters) {
    // The entry with an embedded zero byte needs its explicit length: 20 characters up to the
    // slash, the zero and four more make 25. Without it the string would end at the zero and be a
    // valid address. The last entry is 20 characters over the limit.
    const std::string refused[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.org",
        "-https://example.org",
        "--help",
        "",
        "http:/example.org",
        "https://",
        "https:///path",
        "https://example.org/a b",
        "https://example.org/\n--new-window",
        "https://example.org/\r",
        "https://example.org/\t",
        "https://example.org/\x7F",
        std::string("https://example.org/\0evil", 25),
        " https://example.org",
        "https://example.org/" + std::string(App::maxUrlLength, 'a'),
    };
    auto app = MakeApp();
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        // A fresh capture for each address, so the expected count of one error applies to that
        // address alone.
        LogCapture log;
        EXPECT_FALSE(app->OpenUrl(url));
        EXPECT_EQ(log.Count(LogLevel::Error, "refused"), 1) << log.Dump();
        // The message quotes the address without its control characters.
        for (const LogEntry& e : log.entries())
            for (char c : e.message) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F);
    }
    EXPECT_TRUE(calls.empty()) << "nothing refused reaches the launcher";
}

TEST_F(AppTest, OpenUrlReportsALauncherThatFails) {
    auto app = MakeApp(false);
    EXPECT_FALSE(app->OpenUrl("https://example.org"));
    // The launcher was tried once: the failure is reported to the caller and not retried.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(AppTest, FrameRateQualitySleepAndQuit) {
    auto app = MakeApp();
    EXPECT_EQ(app->dataFolder(), "data");
    EXPECT_EQ(app->targetFrameRate(), 60);
    EXPECT_DOUBLE_EQ(app->targetFrameInterval(), 1.0 / 60);
    app->SetTargetFrameRate(30);
    EXPECT_EQ(app->targetFrameRate(), 30);
    // Zero and all negative rates tried here end up as the one unlimited value, and the interval
    // becomes 0, so the division 1 / rate is not applied to them.
    for (int unlimited : {-1, 0, -7}) {
        app->SetTargetFrameRate(unlimited);
        EXPECT_EQ(app->targetFrameRate(), App::unlimitedFrameRate);
        EXPECT_EQ(app->targetFrameInterval(), 0.0);
    }

    app->SetQualityLevels({"Low", "Medium", "High", "Ultra"});
    struct Case {
        int asked, inForce;
        bool warns;
    };
    // Four levels make 0 to 3 valid. A request outside is clamped to the nearer end with one
    // warning, so 4 gives 3 and -1 gives 0. The last row leaves level 3 in force, which the name
    // check below relies on.
    for (Case c : {Case{2, 2, false}, Case{0, 0, false}, Case{3, 3, false}, Case{4, 3, true}, Case{-1, 0, true},
                   Case{1000, 3, true}}) {
        LogCapture log;
        EXPECT_EQ(app->SetQualityLevel(c.asked), c.inForce) << c.asked;
        EXPECT_EQ(app->qualityLevel(), c.inForce);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warns ? 1 : 0) << c.asked;
    }
    EXPECT_EQ(app->qualityName(), "Ultra");
    app->SetQualityLevels({"Only"});
    EXPECT_EQ(app->qualityLevel(), 0) << "a shorter list clamps the level in force";
    {
        LogCapture log;
        // An empty list is rejected with an error and the previous single level stays, so there is
        // always a level for the current index to refer to.
        app->SetQualityLevels({});
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_EQ(app->qualityLevels().size(), 1u);
    }

    EXPECT_EQ(app->sleepTimeout(), App::systemSleep);
    app->SetSleepTimeout(App::neverSleep);
    EXPECT_EQ(app->sleepTimeout(), App::neverSleep);
    app->SetSleepTimeout(120);
    EXPECT_EQ(app->sleepTimeout(), 120);
    // A negative timeout that is not one of the named values falls back to the system's own
    // setting.
    app->SetSleepTimeout(-5);
    EXPECT_EQ(app->sleepTimeout(), App::systemSleep);

    EXPECT_FALSE(app->quitRequested());
    app->RequestQuit();
    EXPECT_TRUE(app->quitRequested());
}

TEST_F(AppTest, DefaultLocationComesFromTheSettings) {
    auto app = MakeApp();
    // No settings given: the desktop service has no position to offer.
    EXPECT_FALSE(app->location().enabledByUser());
    EXPECT_EQ(app->location().status(), LocationStatus::Disabled);
}

}  // namespace
}  // namespace propwash
