/*
 * Checks that a program can be started apart from this process: its arguments arrive unchanged,
 * the caller does not wait for it, no child is left to reap, and a failed start is reported. The
 * launched program runs at its own pace, so its effects are awaited by polling for files. The
 * check for children covers the whole process, so it relies on no other test leaving a child
 * behind.
 */
#include "platform/app/ProcessLauncher.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace propwash {
namespace {

namespace fs = std::filesystem;

// Looks up to 500 times, 10 ms apart, so it gives up after about five seconds.
bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

/// True when this process has no child left to reap, zombie or running.
bool NoChildren() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

TEST(DetachedProcessLauncher, PassesEachArgumentVerbatimWithoutAShell) {
    test::TempDir dir;
    // A shell would run the commands in these names; the program must get them as text.
    const std::string names[] = {"plain",         "with space", "semi;colon", "$(touch pwned)",
                                 "`touch pwned`", "quote'\"",   "star*"};
    std::vector<std::string> argv = {"touch"};
    // touch creates one file per argument, so a file with the exact name proves that the argument
    // arrived whole.
    for (const std::string& n : names) argv.push_back(dir.File(n));
    DetachedProcessLauncher launcher;
    ASSERT_TRUE(launcher.Launch(argv));
    for (const std::string& n : names) EXPECT_TRUE(WaitForFile(dir.File(n))) << n;
    // A shell would run the embedded command in the working directory, so that place is checked as
    // well as the temporary folder.
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(dir.File("pwned")));
    EXPECT_TRUE(NoChildren()) << "the launcher leaves no zombie";
}

TEST(DetachedProcessLauncher, DoesNotWaitForTheProgram) {
    DetachedProcessLauncher launcher;
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(launcher.Launch({"sleep", "3"}));
    // The bound lies below the 3 s of sleep, so a launcher that waits would fail, while a slow
    // machine still has room.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_TRUE(NoChildren()) << "the running program is not our child: nothing to reap later";
}

TEST(DetachedProcessLauncher, ReportsAProgramThatCannotStart) {
    Log::SetStderr(false);
    DetachedProcessLauncher launcher;
    struct Case {
        std::vector<std::string> argv;
        const char* message;
    };
    // The first row has a name but no such program, so the system's reason must find its way back
    // to the caller. An empty list and an empty name are both refused for lack of a program.
    const Case cases[] = {
        {{"propwash-no-such-program-here", "x"}, "No such file"},
        {{}, "no program"},
        {{""}, "no program"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(launcher.Launch(c.argv));
        EXPECT_EQ(log.Count(LogLevel::Error, c.message), 1) << log.Dump();
    }
    // A failed start must leave nothing to reap either.
    EXPECT_TRUE(NoChildren());
    Log::SetStderr(true);
}

}  // namespace
}  // namespace propwash
