#include "main/Cli.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string_view>

#include "main/ContentRoot.h"
#include "main/FlightTest.h"
#include "main/GameTypes.h"
#include "main/GameWindow.h"
#include "main/GunRange.h"
#include "main/HeadlessRunner.h"
#include "platform/app/DataFolder.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"

namespace propwash {
namespace {

/// Whether `text` is a plain decimal number: an optional minus sign, digits, an optional
/// fraction and, when `real`, an optional exponent. No hexadecimal, no "nan" or "inf".
bool IsDecimal(std::string_view text, bool real) {
    std::size_t i = 0;
    auto digits = [&] {
        std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i > start;
    };
    if (i < text.size() && text[i] == '-') ++i;
    if (!digits()) return false;
    if (real && i < text.size() && text[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (real && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        if (!digits()) return false;
    }
    return i == text.size();
}

/// Drops the leading zeros of a whole number ("010" -> "10", "-0" -> "-0"), which CLI11
/// would otherwise read as octal.
void DropLeadingZeros(std::string& text) {
    std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    std::size_t zeros = 0;
    while (sign + zeros + 1 < text.size() && text[sign + zeros] == '0') ++zeros;
    text.erase(sign, zeros);
}

/// A command-line number checked before CLI11 converts it: decimal, finite and within
/// [min, max]. The message names what was found and what was expected.
CLI::Validator DecimalIn(double min, double max, bool real) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            auto shown = [](double d) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.15g", d);
                return std::string(buf);
            };
            std::string expected = Cat("expected ", real ? "a decimal number" : "a whole decimal number", " from ",
                                       shown(min), " to ", shown(max));
            if (!IsDecimal(text, real)) return Cat("\"", text, "\": ", expected);
            double v = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < min || v > max)
                return Cat("\"", text, "\": ", expected);
            if (!real) DropLeadingZeros(text);
            return {};
        },
        "");
}

/// A seed: a whole decimal number from 0 to 2^64 - 1, never wrapped or clamped.
CLI::Validator SeedText() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            uint64_t v = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (text.empty() || !IsDecimal(text, false) || text[0] == '-' || ec != std::errc() ||
                end != text.data() + text.size())
                return Cat("\"", text, "\": expected a whole decimal number from 0 to 18446744073709551615");
            DropLeadingZeros(text);
            return {};
        },
        "");
}

}  // namespace

int RunCli(int argc, char** argv) {
    CLI::App app{"Propwash: a combat flight simulator of Second World War propeller aircraft.", "propwash"};
    app.set_version_flag("--version", std::string("propwash ") + PROPWASH_VERSION);
    // A usage error prints the whole usage, not only the complaint.
    app.failure_message(CLI::FailureMessage::help);
    std::string dataDir, contentDir, logLevel = "info";
    uint64_t seed = 1;
    app.add_option("--data-dir", dataDir,
                   "Folder for settings, logs and screenshots (default: the user's data folder)");
    app.add_option("--content-dir", contentDir, "Folder of the game's content (default: found beside the executable)");
    app.add_option("--log-level", logLevel, "Least level logged: info, warning, error or off")
        ->check(CLI::IsMember({"info", "warning", "error", "off"}));
    app.add_option("--seed", seed, "Seed of the scene's random numbers")->transform(SeedText());

    HeadlessOptions run;
    auto* runCmd = app.add_subcommand("run", "Play a scene headless (no window, sound or GPU) and write a JSON report");
    auto* sceneOpt = runCmd->add_option("--scene", run.scene, "Scene to play: content/scenes/NAME.json");
    auto* missionOpt = runCmd->add_option("--mission", run.mission, "Mission file to fly: its map names the scene");
    sceneOpt->excludes(missionOpt);
    double runSeconds = HeadlessOptions::defaultSeconds;
    runCmd->add_option("--seconds", runSeconds, "Game time to run, in seconds (default: a recording's length, else 10)")
        ->transform(DecimalIn(0, 1.0e6, true));
    runCmd->add_option("--seed", run.seed, "Seed of the scene's random numbers (overrides the global --seed)")
        ->transform(SeedText());
    runCmd->add_option("--report", run.reportPath, "File to write the JSON report to");
    runCmd->add_option(
        "--inputs", run.inputsPath,
        "Input script to play into the virtual inputs (JSON events); a recording (fly --record) replays its frames");
    auto* traceOpt = runCmd->add_option("--trace", run.tracePath, "CSV file to write every aircraft's flight to");
    runCmd->add_option("--trace-every", run.traceEvery, "Physics steps between the trace's rows (default 5)")
        ->transform(DecimalIn(1, 100000, false))
        ->needs(traceOpt);

    WindowedOptions fly;
    auto* flyCmd = app.add_subcommand(
        "fly", "Open the game window on a scene or a mission (the default: the first sample mission)");
    auto* flySceneOpt = flyCmd->add_option("--scene", fly.scene, "Scene to play: content/scenes/NAME.json");
    auto* flyMissionOpt = flyCmd->add_option("--mission", fly.mission, "Mission file to fly: its map names the scene");
    flySceneOpt->excludes(flyMissionOpt);
    flyCmd->add_option("--seed", fly.seed, "Seed of the scene's random numbers (overrides the global --seed)")
        ->transform(SeedText());
    flyCmd->add_option("--width", fly.width, "Window width in points (default: the stored size, else 1280)")
        ->transform(DecimalIn(16, 16384, false));
    flyCmd->add_option("--height", fly.height, "Window height in points (default: the stored size, else 720)")
        ->transform(DecimalIn(16, 16384, false));
    flyCmd->add_option("--frames", fly.frames, "Close after this many frames (default: when the window closes)")
        ->transform(DecimalIn(0, 100000000, false));
    flyCmd->add_option("--capture", fly.capturePath, "Write the last frame to this PNG file");
    flyCmd->add_option(
        "--record", fly.recordPath,
        "Write what the player did to this new file on closing: every frame's time step and input change");
    flyCmd->add_option("--inputs", fly.inputsPath,
                       "Input script to play into the virtual inputs by game time (JSON events)");
    flyCmd->add_option("--report", fly.reportPath, "File to write the JSON report to on closing, as run does");
    flyCmd->add_flag("--hidden", fly.hidden, "Never show the window (for scripted captures)");
    bool noSound = false;
    flyCmd->add_flag("--no-sound", noSound, "Play without sound");

    FlightTestOptions flightTest;
    auto* testCmd = app.add_subcommand(
        "flighttest", "Fly scripted flight tests of an aircraft headless and compare them with its card's figures");
    testCmd->add_option("AIRCRAFT", flightTest.aircraft, "Aircraft to test: a name of the aircraft list (e.g. p51d)")
        ->required();
    testCmd->add_option("--test", flightTest.tests,
                        "Test to fly (repeatable; default: all): level-speed, climb-rate, time-to-altitude, "
                        "takeoff-run, stall-clean, stall-landing, best-glide, roll-rate");
    testCmd->add_option("--report", flightTest.reportPath, "File to write the JSON report to");
    testCmd->add_option("--plot", flightTest.plotPath, "SVG file to draw speed and climb rate against altitude in");

    GunRangeOptions gunRange;
    auto* rangeCmd =
        app.add_subcommand("gunrange", "Fire an aircraft's guns on a fixed mount and print their rates and ballistics");
    rangeCmd->add_option("AIRCRAFT", gunRange.aircraft, "Aircraft whose guns to fire: a name of the aircraft list")
        ->required();
    rangeCmd->add_option("--report", gunRange.reportPath, "File to write the JSON report to");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version exit 0; anything else is a usage error, exit 2.
        return app.exit(e) == 0 ? 0 : 2;
    }

    LogLevel level = LogLevel::Info;
    Log::ParseLevel(logLevel, level);
    Log::SetLevel(level);
    RegisterGameTypes();

    // Settings, the log file and screenshots live in the data folder; without one the game
    // still runs, logging to standard error only.
    std::string folder = DataFolder::Prepare(dataDir);
    if (!folder.empty() && !Log::OpenFile(folder + "/" + DataFolder::logFileName))
        Log::Warning(Cat("cannot open the log file in ", folder));
    run.dataFolder = folder;

    Assets assets(FindContentRoot(contentDir));
    if (runCmd->parsed()) {
        if (run.scene.empty() && run.mission.empty()) {
            std::cerr << "propwash run: give a scene (--scene NAME) or a mission (--mission FILE)\n" << runCmd->help();
            return 2;
        }
        if (runCmd->count("--seed") == 0) run.seed = seed;
        if (runCmd->count("--seconds") > 0) run.seconds = runSeconds;
        // Without a report file, say at least where everyone ended up.
        run.printSummary = run.reportPath.empty();
        return RunHeadless(run, assets);
    }

    if (testCmd->parsed()) return RunFlightTest(flightTest, assets);
    if (rangeCmd->parsed()) return RunGunRange(gunRange, assets);

    // The game: a window on a scene or mission, by default the first sample mission.
    if (flyCmd->count("--seed") == 0) fly.seed = seed;
    if (fly.scene.empty() && fly.mission.empty()) fly.mission = assets.root() + "/missions/channel-patrol.json";
    fly.sound = !noSound;
    fly.dataFolder = folder;
    return RunWindowed(fly, assets);
}

}  // namespace propwash
