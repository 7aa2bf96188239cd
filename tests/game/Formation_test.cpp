#include "game/Formation.h"

#include <gtest/gtest.h>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace propwash {
namespace {

TEST(Formation, AbsurdPlacesAreRefusedNamingTheFileAndKeepTheDefault) {
    // A formation place of -1e308 m became -inf as a float and broke the aircraft apart at
    // spawn; now the file and the place are named and the formation keeps its defaults.
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"("aircraftPositions": [[0, 0, 0], [-1e308, -3, -20]])",
         "content/formations/bad.json: /aircraftPositions/1/0: found -1e+308, expected a number from -10000 to "
         "10000"},
        {R"("aircraftPositions": [[0, 0, 0], [30, -3, 1e39]])", "/aircraftPositions/1/2: found 1e+39"},
        {R"("breakDirections": [[0, 0, 1], [1e39, 0, 0]])", "/breakDirections/1/0: found 1e+39"},
        {R"("minDistance": -15)", "/minDistance: found -15, expected a number from 0 to 10000"},
    };
    LogCapture log;
    Log::SetStderr(false);
    test::TempDir dir;
    for (const Case& c : cases) {
        log.Clear();
        dir.Write("formations/bad.json", std::string(R"({"formationName": "Bad", )") + c.json + "}");
        Assets assets(dir.path());
        const Formation* f = assets.Get<Formation>("formations/bad");
        ASSERT_NE(f, nullptr) << c.json << "\n" << log.Dump();
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.json << "\n" << log.Dump();
        EXPECT_EQ(log.Count(LogLevel::Error, c.message), 1) << c.json << "\n" << log.Dump();
        const Formation defaults;
        EXPECT_EQ(f->formationName, "Bad") << "the good fields still load";
        EXPECT_EQ(f->aircraftPositions, defaults.aircraftPositions) << c.json;
        EXPECT_EQ(f->breakDirections, defaults.breakDirections) << c.json;
        EXPECT_EQ(f->minDistance, defaults.minDistance) << c.json;
    }
    Log::SetStderr(true);
}

}  // namespace
}  // namespace propwash
