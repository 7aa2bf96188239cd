#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/Display.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

namespace propwash {
namespace {

using test::RunPropwash;
using test::TempDir;

struct CliTest : ::testing::Test {
    TempDir dir;
    std::string content = std::string(PROPWASH_SOURCE_DIR) + "/content";
    /// Runs the demo scene and returns the report's text.
    std::string Report(int seed, const std::string& name) {
        std::string report = dir.File(name);
        auto r = RunPropwash({"--data-dir", dir.path(), "--content-dir", content, "--log-level", "warning", "run",
                              "--scene", "demo", "--seconds", "3", "--seed", std::to_string(seed), "--report", report});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return TempDir::Read(report);
    }
};

TEST_F(CliTest, EqualSeedsGiveByteIdenticalReportsAndDifferentSeedsDiffer) {
    std::string a = Report(7, "a.json"), b = Report(7, "b.json"), c = Report(8, "c.json");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a.find("\"velocity\""), std::string::npos) << "bodies report their velocity";
    EXPECT_NE(a.find("Fuel drum 3"), std::string::npos);
}

TEST_F(CliTest, HelpVersionAndBadUsage) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        const char* says;
    } cases[] = {
        {{"--help"}, true, "Usage: propwash"},
        {{"--version"}, true, "propwash 0."},
        {{"run", "--help"}, true, "--scene"},
        {{"--bogus"}, false, "Usage: propwash"},
        {{"run"}, false, "give a scene (--scene NAME) or a mission (--mission FILE)"},
        {{"run", "--scene", "demo", "--mission", "m.json"}, false, "excludes"},
        {{"run", "--scene", "demo", "--seconds", "-1"}, false, "seconds"},
        {{"--log-level", "loud"}, false, "log-level"},
    };
    for (auto& c : cases) {
        auto r = RunPropwash(c.args);
        EXPECT_EQ(r.exitCode == 0, c.ok) << c.args[0] << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args[0] << ": " << r.output;
    }
}

// Starting the game where there is no screen says how to fly without one, and fails.
TEST_F(CliTest, WithoutADisplayTheGameNamesTheHeadlessRunAndFails) {
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<Saved> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? v : "", v != nullptr});
        ::unsetenv(name);
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--data-dir", dir.path(), "--content-dir", content},
          std::vector<std::string>{"--data-dir", dir.path(), "--content-dir", content, "fly", "--scene", "demo"}}) {
        auto r = RunPropwash(args);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("no display found"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("propwash run"), std::string::npos) << r.output;
    }
    for (const Saved& s : saved)
        if (s.set) ::setenv(s.name, s.value.c_str(), 1);
}

// A driver that cannot give the renderer's GL version: the game says what it needs and
// what the driver offers, and exits 1. Mesa can be told to offer less than it has.
TEST_F(CliTest, AnOldGraphicsDriverIsNamedAndTheGameExits) {
    PROPWASH_NEED_DISPLAY();
    const char* before = std::getenv("MESA_GL_VERSION_OVERRIDE");
    const std::string saved = before ? before : "";
    ::setenv("MESA_GL_VERSION_OVERRIDE", "3.0", 1);
    auto r = RunPropwash({"--data-dir", dir.path(), "--content-dir", content, "fly", "--scene", "sky", "--frames", "1",
                          "--hidden", "--no-sound"});
    if (before)
        ::setenv("MESA_GL_VERSION_OVERRIDE", saved.c_str(), 1);
    else
        ::unsetenv("MESA_GL_VERSION_OVERRIDE");
    if (r.exitCode == 0) GTEST_SKIP() << "this graphics driver does not take MESA_GL_VERSION_OVERRIDE";
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("OpenGL 3.3 core"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"3.0"), std::string::npos) << "the driver's own version is named: " << r.output;
}

TEST_F(CliTest, AMissingSceneExitsNonZeroNamingIt) {
    auto r = RunPropwash({"--data-dir", dir.path(), "--content-dir", content, "run", "--scene", "no-such-scene"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("content/scenes/no-such-scene.json"), std::string::npos) << r.output;
}

TEST_F(CliTest, MissionsRunFromFilesAndBadOnesAreNamed) {
    std::string report = dir.File("mission.json");
    auto ok =
        RunPropwash({"--data-dir", dir.path(), "--content-dir", content, "--log-level", "warning", "run", "--mission",
                     content + "/missions/bomber-escort.json", "--seconds", "1", "--report", report});
    ASSERT_EQ(ok.exitCode, 0) << ok.output;
    std::string text = TempDir::Read(report);
    EXPECT_NE(text.find("\"allyAircrafts\": 5"), std::string::npos);
    auto again =
        RunPropwash({"--data-dir", dir.path(), "--content-dir", content, "--log-level", "warning", "run", "--mission",
                     content + "/missions/bomber-escort.json", "--seconds", "1", "--report", dir.File("again.json")});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(TempDir::Read(dir.File("again.json")), text) << "the same mission and seed give the same report";
    EXPECT_NE(text.find("\"vitalParts\""), std::string::npos);
    EXPECT_NE(text.find("\"headingDirection\""), std::string::npos);

    struct Case {
        const char* what;
        std::string file;
        const char* says;
    } cases[] = {
        {"missing", dir.File("no-such-mission.json"), "no-such-mission.json: the mission file cannot be read"},
        {"not JSON", dir.Write("broken.json", "{\"map\": "), "broken.json: the mission file is not valid JSON"},
        {"no map", dir.Write("nomap.json", "{\"keys\": {}}"), "nomap.json: /: expected {\"map\""},
        {"not a map", dir.Write("notmap.json", "{\"map\": \"objects/crate\"}"), "is not a map"},
    };
    for (auto& c : cases) {
        auto r = RunPropwash({"--data-dir", dir.path(), "--content-dir", content, "run", "--mission", c.file});
        EXPECT_NE(r.exitCode, 0) << c.what;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.what << ": " << r.output;
    }
}

TEST_F(CliTest, AReportThatCannotBeWrittenFails) {
    auto r = RunPropwash({"--data-dir", dir.path(), "--content-dir", content, "run", "--scene", "demo", "--seconds",
                          "0.1", "--report", dir.File("missing-folder/report.json")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("cannot be written"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace propwash
