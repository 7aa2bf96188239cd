/*
 * Checks how the game picks and makes its data folder. Resolve gets the flag and the environment
 * as plain values, so the order of precedence is tested without touching real variables, while
 * Ensure and Prepare act on real folders in a temporary directory. The failure test mutes the
 * log's stderr output, counts errors through a capture and turns the output on again at its end.
 */
#include "platform/app/DataFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace propwash {
namespace {

namespace fs = std::filesystem;

TEST(DataFolder, FollowsTheFlagThenXdgThenHome) {
    struct Case {
        const char* name;
        const char* flag;
        DataFolderEnvironment env;
        std::string expected;
    };
    // A relative flag is taken from the working directory, so this expectation is built at run
    // time: "mine/../data" must come out as cwd + "/data", with the ".." folded away.
    const std::string cwd = fs::current_path().string();
    const Case cases[] = {
        {"flag wins", "/srv/game/data", {"/x/share", "/home/u"}, "/srv/game/data"},
        {"relative flag is made absolute", "mine/../data", {"/x/share", "/home/u"}, cwd + "/data"},
        {"xdg", "", {"/x/share", "/home/u"}, "/x/share/propwash"},
        {"xdg with a trailing slash", "", {"/x/share/", "/home/u"}, "/x/share/propwash"},
        {"no xdg: home", "", {"", "/home/u"}, "/home/u/.local/share/propwash"},
        {"relative xdg is ignored", "", {"share", "/home/u"}, "/home/u/.local/share/propwash"},
        {"nothing known", "", {"", ""}, ""},
        {"relative home is not a home", "", {"", "u"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DataFolder::Resolve(c.flag, c.env), c.expected) << c.name;
}

TEST(DataFolder, EnsureCreatesPrivateFolders) {
    test::TempDir dir;
    std::string folder = dir.File("a/b/propwash");
    ASSERT_TRUE(DataFolder::Ensure(folder));
    // The parents made on the way must be private too, not just the last folder.
    for (const char* made : {"a", "a/b", "a/b/propwash"}) {
        struct stat st;
        ASSERT_EQ(stat(dir.File(made).c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    // An existing folder is fine and keeps its mode.
    fs::create_directories(dir.File("shared"));
    // The mode is set explicitly so the umask has no say, and 0755 differs from 0700, so a mode
    // change by Ensure would show.
    fs::permissions(dir.File("shared"), fs::perms(0755));
    EXPECT_TRUE(DataFolder::Ensure(dir.File("shared")));
    EXPECT_EQ(fs::status(dir.File("shared")).permissions(), fs::perms(0755));
}

TEST(DataFolder, EnsureFailsOnAFileInTheWay) {
    Log::SetStderr(false);
    test::TempDir dir;
    dir.Write("blocker", "not a folder");
    // A file at the path itself, a file where a parent should be, and an empty path must each fail
    // with exactly one error. The capture is new in each round, so counts do not add up.
    for (const std::string& folder : {dir.File("blocker"), dir.File("blocker/propwash"), std::string()}) {
        LogCapture log;
        EXPECT_FALSE(DataFolder::Ensure(folder)) << folder;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << log.Dump();
    }
    Log::SetStderr(true);
}

TEST(DataFolder, PrepareUsesTheFlag) {
    test::TempDir dir;
    EXPECT_EQ(DataFolder::Prepare(dir.File("data")), dir.File("data"));
    EXPECT_TRUE(fs::is_directory(dir.File("data")));
}

}  // namespace
}  // namespace propwash
