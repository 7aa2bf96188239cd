#include "main/MissionFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/GameTypes.h"
#include "main/MissionScene.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/settings/Settings.h"
#include "support/TempDir.h"

namespace propwash {
namespace {

constexpr const char* kFile = "content/missions/x.json";

/// The keys of a valid one-squadron air start, with `extra` spliced in after them
/// (a later duplicate of a key replaces it).
std::string Mission(const std::string& extra, const std::string& amount = "1") {
    return R"({"map": "maps/channel", "keys": {"SquadronsAmount": )" + amount +
           R"(, "Squadron0Team": 0, "Squadron0Aircraft": 0, "Squadron0Amount": 2, "Squadron0Player": 1,
              "Squadron0Airfield": -1, "Squadron0PosX": 0, "Squadron0PosY": 1000, "Squadron0PosZ": 0,
              "Squadron0Heading": 90)" +
           (extra.empty() ? "" : ", " + extra) + "}}";
}

struct MissionFileTest : ::testing::Test {
    LogCapture log;
    MissionFileTest() { Log::SetStderr(false); }
    ~MissionFileTest() override { Log::SetStderr(true); }
};

TEST_F(MissionFileTest, AGoodMissionWritesEachKeyWithTheTypeTheGameReads) {
    auto m = MissionFile::Parse(Mission(R"("Hour": 12, "War": 1.0, "// note": "ignored")"), kFile);
    ASSERT_TRUE(m) << log.Dump();
    EXPECT_EQ(m->map, "maps/channel");
    Settings s;
    m->WriteKeys(s);
    EXPECT_EQ(s.TypeOf("Squadron0Amount"), SettingType::Int);
    EXPECT_EQ(s.GetInt("Squadron0Airfield"), -1);
    EXPECT_EQ(s.TypeOf("Squadron0PosX"), SettingType::Float) << "a whole number where the game reads a float";
    EXPECT_EQ(s.TypeOf("Hour"), SettingType::Float);
    EXPECT_EQ(s.TypeOf("War"), SettingType::Int) << "1.0 is a whole number";
    EXPECT_FALSE(s.HasKey("// note"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << log.Dump();
}

// Each bad value is refused naming the file, the key as a JSON pointer, the value and
// what was expected; nothing is returned to write or fly.
TEST_F(MissionFileTest, EveryBadKeyIsNamedWithItsValueAndWhatWasExpected) {
    struct Case {
        std::string text;
        const char* says;
    } cases[] = {
        {Mission(R"("Squadron0Team": 7)"),
         "x.json: /keys/Squadron0Team: 7: expected 0 (Ally), 1 (Axis) or 2 (Neutral)"},
        {Mission("", R"("2")"), R"(/keys/SquadronsAmount: "2": expected a whole number)"},
        {Mission("", "2.5"), "/keys/SquadronsAmount: 2.5: expected a whole number"},
        {Mission("", "100000"), "/keys/SquadronsAmount: 100000: expected a whole number of squadrons from 0 to 64"},
        {Mission(R"("Squadron0Amount": 100000)"), "/keys/Squadron0Amount: 100000: expected a whole number of aircraft"},
        {Mission(R"("Squadron0Amount": 1e308)"), "/keys/Squadron0Amount: 1e+308: expected"},
        {Mission(R"("Squadron0Amount": 2147483648)"), "/keys/Squadron0Amount: 2147483648: expected"},
        {Mission(R"("Squadron0Aircraft": 18446744073709551615)"), "/keys/Squadron0Aircraft: 18446744073709551615"},
        {Mission(R"("Squadron0Aircraft": -1)"), "/keys/Squadron0Aircraft: -1: expected an index"},
        {Mission(R"("Squadron0Airfield": -2)"), "/keys/Squadron0Airfield: -2: expected an airfield index"},
        {Mission(R"("Squadron0Player": true)"), "/keys/Squadron0Player: true: expected 0 or 1"},
        {Mission(R"("Squadron0PosY": 1e7)"), "/keys/Squadron0PosY: 10000000.0: expected an altitude in metres"},
        {Mission(R"("Squadron0PosX": -1e39)"), "/keys/Squadron0PosX: -1e+39: expected a position in metres"},
        {Mission(R"("Squadron0Heading": [90])"), "/keys/Squadron0Heading: an array: expected a heading"},
        {Mission(R"("Hour": 25)"), "/keys/Hour: 25: expected an hour of the day from 0 to 24"},
        {R"({"map": "maps/channel", "keys": [1]})", "x.json: /keys: an array: expected an object of mission keys"},
        {R"({"map": 3})", "x.json: /: expected {\"map\""},
    };
    for (auto& c : cases) {
        log.Clear();
        EXPECT_FALSE(MissionFile::Parse(c.text, kFile)) << c.says;
        EXPECT_TRUE(log.Contains(c.says)) << c.says << "\n" << log.Dump();
        EXPECT_LE(log.Count(LogLevel::Error), 2) << "one fault, and the summary: " << log.Dump();
    }
}

// The squadrons a mission asks for depend on each other: an air start needs a place, a
// squadron needs an airfield or a place, and all of them together stay within the limit.
TEST_F(MissionFileTest, SquadronsAreCheckedTogether) {
    std::string squadrons;
    for (int i = 0; i < 5; ++i) {
        std::string k = "\"Squadron" + std::to_string(i);
        squadrons += k + R"(Amount": 256, )" + k + R"(PosX": 0, )" + k + R"(PosY": 2000, )" + k + R"(PosZ": 0, )";
    }
    struct Case {
        std::string text;
        std::vector<const char*> says;
    } cases[] = {
        {R"({"map": "m", "keys": {"SquadronsAmount": 5, )" + squadrons + R"("War": 0}})",
         {"/keys/Squadron4Amount: 256: the squadrons up to this one hold 1280 aircraft in all, expected at most 1024"}},
        {R"({"map": "m", "keys": {"SquadronsAmount": 1, "Squadron0Amount": 1}})",
         {"/keys/Squadron0Airfield: missing: expected an airfield index, or -1"}},
        {R"({"map": "m", "keys": {"SquadronsAmount": 1, "Squadron0Airfield": -1, "Squadron0PosX": 5}})",
         {"/keys/Squadron0PosY: missing: an air start needs", "/keys/Squadron0PosZ: missing"}},
        {Mission(R"("Squadron0Team": 9, "Squadron0Amount": -1, "Winter": 3)"),
         {"/keys/Squadron0Team: 9", "/keys/Squadron0Amount: -1", "/keys/Winter: 3", "not flown: 3 bad keys"}},
    };
    for (auto& c : cases) {
        log.Clear();
        EXPECT_FALSE(MissionFile::Parse(c.text, kFile)) << c.says[0];
        for (const char* says : c.says) EXPECT_TRUE(log.Contains(says)) << says << "\n" << log.Dump();
    }

    // A place without an airfield is an air start.
    log.Clear();
    auto m = MissionFile::Parse(
        R"({"map": "m", "keys": {"SquadronsAmount": 1, "Squadron0PosX": 1, "Squadron0PosY": 2, "Squadron0PosZ": 3}})",
        kFile);
    ASSERT_TRUE(m) << log.Dump();
    Settings s;
    m->WriteKeys(s);
    EXPECT_EQ(s.TypeOf("Squadron0Airfield"), SettingType::Int);
    EXPECT_EQ(s.GetInt("Squadron0Airfield", 0), -1);
}

// Keys the game does not read, squadron keys of squadrons past "SquadronsAmount" among
// them, are left out with one warning for the file, however many there are.
TEST_F(MissionFileTest, UnknownKeysGiveOneWarningAndAreNotWritten) {
    std::string extra = R"("Squadron1Team": 1, "Squadron01Team": 0, "Squadron0Colour": 3)";
    for (int i = 0; i < 10000; ++i) extra += ", \"Junk" + std::to_string(i) + "\": " + std::to_string(i);
    auto m = MissionFile::Parse(Mission(extra), kFile);
    ASSERT_TRUE(m) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << log.Dump().substr(0, 2000);
    EXPECT_TRUE(
        log.Contains("x.json: /keys: 10003 keys are not mission keys the game reads and are ignored: "
                     "\"Junk0\", \"Junk1\", \"Junk10\", \"Junk100\", \"Junk1000\", ..."))
        << log.Dump();
    Settings s;
    m->WriteKeys(s);
    EXPECT_FALSE(s.HasKey("Squadron1Team")) << "squadron 1 is past SquadronsAmount 1";
    EXPECT_FALSE(s.HasKey("Junk5"));
}

// A document nested far deeper than any mission is refused while it is read, naming the
// file, instead of recursing over it.
TEST_F(MissionFileTest, DeepNestingAndBrokenTextAreRefusedNamingTheFile) {
    const int depth = 200000;
    std::string deep =
        R"({"map": "maps/channel", "keys": {"x": )" + std::string(depth, '[') + std::string(depth, ']') + "}}";
    for (const std::string& text : {deep, std::string(R"({"map": )"), std::string("\xff\xfe")}) {
        log.Clear();
        EXPECT_FALSE(MissionFile::Parse(text, kFile));
        EXPECT_TRUE(log.Contains("content/missions/x.json: the mission file is not valid JSON")) << log.Dump();
    }
}

TEST_F(MissionFileTest, AMissionBuildsItsMapOnceSoABadGridIsOneError) {
    // The scene builds the map; finding the map's scene must not build it a second time.
    RegisterGameTypes();
    test::TempDir dir;
    dir.Write("maps/m.json", R"({"name": "Map", "components": [
        {"type": "MapData", "heightMap": "maps/m", "assignedScene": "m"}]})");
    dir.Write("maps/m.heights", "PWHG");
    dir.Write("scenes/m.json", R"({"objects": [{"template": "maps/m"}]})");
    Assets assets(dir.path());
    auto mission = MissionFile::Parse(R"({"map": "maps/m", "keys": {}})", kFile);
    ASSERT_TRUE(mission) << log.Dump();
    Settings settings;
    ASSERT_EQ(PrepareMissionScene(*mission, kFile, settings, assets), "m") << log.Dump();
    Scene scene(SceneServices{&assets}, "m");
    ASSERT_TRUE(assets.LoadScene(scene, "m"));
    EXPECT_EQ(log.Count(LogLevel::Error, "content/maps/m.heights: not a height grid"), 1) << log.Dump();
}

}  // namespace
}  // namespace propwash
