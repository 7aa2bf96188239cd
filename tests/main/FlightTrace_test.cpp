#include "main/FlightTrace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/RunProcess.h"
#include "support/TempDir.h"

namespace propwash {
namespace {

using test::RunPropwash;
using test::TempDir;

/// The cells of one CSV line; a quoted cell may hold separators and doubled quotes.
std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"')
            cells.back() += line[++i];
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            cells.emplace_back();
        else
            cells.back() += c;
    }
    return cells;
}

std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        rows.push_back(SplitCsv(text.substr(start, end - start)));
        start = end + 1;
    }
    return rows;
}

struct FlightTraceTest : ::testing::Test {
    TempDir dir;
    std::string content = std::string(PROPWASH_SOURCE_DIR) + "/content";
    std::string mission = content + "/missions/channel-patrol.json";

    test::ProcessResult Run(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--data-dir", dir.path(), "--content-dir", content, "--log-level",
                                         "warning",    "run",      "--mission",     mission, "--seed",
                                         "7"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunPropwash(args);
    }
};

// Two seconds of the channel patrol, a row every 10 steps: every aircraft has a row every
// 0.2 s, each row as wide as the header, and the last rows agree with the final report.
TEST_F(FlightTraceTest, ARunTracesEveryAircraftAndEndsWhereTheReportDoes) {
    const std::string trace = dir.File("trace.csv"), report = dir.File("report.json");
    auto r = Run({"--seconds", "2", "--trace", trace, "--trace-every", "10", "--report", report});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string text = TempDir::Read(trace);
    const auto rows = ReadCsv(text);
    ASSERT_FALSE(rows.empty());
    const auto& header = rows[0];
    EXPECT_EQ(header, FlightTrace::Columns());

    std::map<std::string, std::size_t> col;
    for (std::size_t i = 0; i < header.size(); ++i) col[header[i]] = i;
    const auto json = nlohmann::json::parse(TempDir::Read(report));
    const auto& aircraft = json.at("aircraft");
    ASSERT_EQ(aircraft.size(), 8u);
    // Every flight-data field of the report has its column, under its own name.
    for (auto& [key, value] : aircraft[0].at("flightData").items()) {
        if (value.is_array())
            for (const char* axis : {".x", ".y", ".z"}) EXPECT_TRUE(col.count(key + axis)) << key << axis;
        else
            EXPECT_TRUE(col.count(key)) << key;
    }
    for (const char* name : {"time", "name", "side", "squadron", "place", "x", "y", "z", "pitchInput", "throttle",
                             "elevator.controlState", "rudder.controlAngle", "leftAileron.controlState"})
        EXPECT_TRUE(col.count(name)) << name;

    // An aircraft is its squadron and place; its name is its type's.
    std::map<std::string, std::vector<const std::vector<std::string>*>> byAircraft;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), header.size()) << "row " << i << " of " << trace;
        byAircraft[rows[i][col["squadron"]] + "/" + rows[i][col["place"]]].push_back(&rows[i]);
    }
    ASSERT_EQ(byAircraft.size(), aircraft.size());
    for (const auto& a : aircraft) {
        const std::string name =
            std::to_string(a.at("squadron").get<int>()) + "/" + std::to_string(a.at("place").get<int>());
        const auto& own = byAircraft[name];
        ASSERT_EQ(own.size(), 10u) << name;
        for (std::size_t k = 0; k < own.size(); ++k)
            EXPECT_NEAR(std::strtod((*own[k])[col["time"]].c_str(), nullptr), 0.2 * double(k + 1), 1e-6)
                << name << " row " << k;
        const auto& last = *own.back();
        EXPECT_EQ(last[col["side"]], a.at("side").get<std::string>());
        EXPECT_EQ(last[col["name"]], a.at("name").get<std::string>());
        EXPECT_FLOAT_EQ(std::strtof(last[col["altitude"]].c_str(), nullptr),
                        a.at("flightData").at("altitude").get<float>())
            << name;
        EXPECT_FLOAT_EQ(std::strtof(last[col["y"]].c_str(), nullptr), a.at("position")[1].get<float>()) << name;
    }

    const std::string again = dir.File("again.csv");
    ASSERT_EQ(Run({"--seconds", "2", "--trace", again, "--trace-every", "10"}).exitCode, 0);
    EXPECT_EQ(TempDir::Read(again), text) << "the same seed and mission give the same bytes";
}

// The default is a row every 5 steps, and a row of the first aircraft shows its controls.
TEST_F(FlightTraceTest, TheDefaultIsARowEveryFiveSteps) {
    const std::string trace = dir.File("trace.csv");
    auto r = Run({"--seconds", "0.5", "--trace", trace});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto rows = ReadCsv(TempDir::Read(trace));
    EXPECT_EQ(rows.size(), 1u + 8u * 5u);
    ASSERT_GT(rows.size(), 1u);
    EXPECT_EQ(rows[1][0], "0.1");
}

TEST_F(FlightTraceTest, ABadTraceIntervalIsAUsageError) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--trace-every", "0"}, "--trace-every: \"0\": expected a whole decimal number from 1 to 100000"},
        {{"--trace-every", "100001"}, "--trace-every: \"100001\""},
        {{"--trace-every", "2.5"}, "--trace-every: \"2.5\""},
        {{"--trace-every", "-1"}, "--trace-every: \"-1\""},
        {{"--trace-every", "0x10"}, "--trace-every: \"0x10\""},
        {{"--trace-every", ""}, "--trace-every"},
    };
    for (auto& c : cases) {
        std::vector<std::string> args = {"--seconds", "0.1", "--trace", dir.File("t.csv")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = Run(args);
        EXPECT_EQ(r.exitCode, 2) << c.says << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.says << ": " << r.output;
        EXPECT_FALSE(std::filesystem::exists(dir.File("t.csv")));
    }
    auto alone = Run({"--seconds", "0.1", "--trace-every", "3"});
    EXPECT_EQ(alone.exitCode, 2) << alone.output;
    EXPECT_NE(alone.output.find("--trace-every requires --trace"), std::string::npos) << alone.output;
}

// A path that is no regular file, or whose folder is missing, fails the run naming it and
// leaves what was there; so does a trace too large to keep, before any of it is flown.
TEST_F(FlightTraceTest, AnUnwritableOrOversizedTraceFailsAndKeepsWhatWasThere) {
    const std::string fifo = dir.File("trace.fifo"), folder = dir.File("folder");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {fifo, folder, dir.File("missing/trace.csv")}) {
        auto r = Run({"--seconds", "0.1", "--trace", path});
        EXPECT_EQ(r.exitCode, 1) << path << ": " << r.output;
        EXPECT_NE(r.output.find(path + ": the trace cannot be written"), std::string::npos) << r.output;
    }
    struct stat st {};
    EXPECT_TRUE(::stat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode));

    // 1,000,000 s with a row every step would be far beyond the limit: refused at once
    // (flying it would outlast the test), the user's file untouched.
    const std::string kept = dir.Write("kept.csv", "the user's own data\n");
    auto big = Run({"--seconds", "1000000", "--trace", kept, "--trace-every", "1"});
    EXPECT_EQ(big.exitCode, 1) << big.output;
    EXPECT_NE(big.output.find("--trace: " + kept), std::string::npos) << big.output;
    EXPECT_NE(big.output.find("at most 256 MiB"), std::string::npos) << big.output;
    EXPECT_EQ(TempDir::Read(kept), "the user's own data\n");
}

}  // namespace
}  // namespace propwash
