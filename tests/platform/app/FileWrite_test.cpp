/*
 * Checks the writer that fills a temporary file beside the target and then renames it over the
 * target. Two helpers list the names in a folder and read a file's type without following links,
 * so each test can state what a write changed and what it left alone. The hook that runs before
 * the rename shows the temporary file while it exists, and the shared prefix function ties its
 * name to the clean-up of stale files.
 */
#include "platform/app/FileWrite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace propwash {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

/// Names in `dir` other than `keep`: what a write left behind.
std::vector<std::string> Leftovers(const TempDir& dir, const std::vector<std::string>& keep) {
    std::vector<std::string> found;
    for (auto& e : fs::directory_iterator(dir.path())) {
        std::string name = e.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) found.push_back(name);
    }
    return found;
}

// Uses lstat, which reports a link as a link, so a link that was replaced by a file would be
// noticed. Gives 0 when there is nothing at the path.
mode_t TypeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Each case prepares what is at the target's name (and maybe beside it); the write
// replaces only a regular file or takes a new path, and anything else is refused with
// an error naming the target and what it is, and left exactly as it was.
TEST(FileWrite, ReplacesOnlyARegularFileOrTakesANewPath) {
    struct Case {
        const char* what;
        std::function<bool(const TempDir&)> prepare;  ///< false: not possible here, skipped
        bool written;
        const char* why;  ///< in the error of a refused write
        // File type expected at the target's name after the call: a regular file after a write,
        // and the type it had before after a refusal.
        mode_t typeAfter;
    };
    // Link texts such as "victim" are relative, so they resolve to the file beside the link. The
    // row with "out.tmp" must succeed without writing through that link, which the check of the
    // victim's contents shows.
    const std::vector<Case> cases = {
        {"a new path", [](const TempDir&) { return true; }, true, "", S_IFREG},
        {"a regular file",
         [](const TempDir& d) {
             d.Write("out", "old contents, longer than the new");
             return true;
         },
         true, "", S_IFREG},
        {"a FIFO, refused without waiting for a reader",
         [](const TempDir& d) { return ::mkfifo(d.File("out").c_str(), 0600) == 0; }, false, "it is a FIFO", S_IFIFO},
        {"a folder", [](const TempDir& d) { return fs::create_directory(d.File("out")); }, false, "it is a folder",
         S_IFDIR},
        {"a symbolic link to a regular file",
         [](const TempDir& d) {
             d.Write("victim", "precious");
             return ::symlink("victim", d.File("out").c_str()) == 0;
         },
         false, "it is a symbolic link", S_IFLNK},
        {"a dangling symbolic link", [](const TempDir& d) { return ::symlink("nowhere", d.File("out").c_str()) == 0; },
         false, "it is a symbolic link", S_IFLNK},
        {"a link planted at the old predictable temporary name",
         [](const TempDir& d) {
             d.Write("victim", "precious");
             return ::symlink("victim", d.File("out.tmp").c_str()) == 0;
         },
         true, "", S_IFREG},
        {"a device node (as root only)",
         [](const TempDir& d) {
             // The user is tested first, so mknod is not even tried without root, and the case is
             // then skipped.
             return ::geteuid() == 0 && ::mknod(d.File("out").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         },
         false, "it is a character device", S_IFCHR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, so what one case left at "out" cannot influence the next.
        TempDir dir;
        if (!c.prepare(dir)) {
            std::printf("[  NOTE    ] %s: not possible here, case skipped\n", c.what);
            continue;
        }
        // Taken after the preparation and before the write, so files such as "victim" or "out.tmp"
        // do not count as left behind. "out" is added later, because for a new path it is not
        // there yet.
        std::vector<std::string> before = Leftovers(dir, {});
        const std::string target = dir.File("out");
        std::string error;
        bool ok = WriteFileAtomically(target, "new", error);
        EXPECT_EQ(ok, c.written) << error;
        EXPECT_EQ(TypeOf(target), c.typeAfter);
        if (ok) {
            EXPECT_EQ(TempDir::Read(target), "new");
        } else {
            EXPECT_NE(error.find(target), std::string::npos) << error;
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
        }
        // Only some cases make this file. Its unchanged text proves that the write did not go
        // through a link.
        if (fs::exists(dir.File("victim"))) {
            EXPECT_EQ(TempDir::Read(dir.File("victim")), "precious");
        }
        // Nothing but the target is new in the folder: no temporary file is left.
        before.push_back("out");
        // The message is built only when the check fails, and then the list has a first element to
        // show.
        EXPECT_TRUE(Leftovers(dir, before).empty()) << Leftovers(dir, before)[0];
    }
}

TEST(FileWrite, TheTemporaryFileIsNewPrivateAndUnpredictable) {
    TempDir dir;
    const std::string target = dir.File("report.json");
    std::vector<std::string> temps;
    for (int i = 0; i < 2; ++i) {
        WriteOptions options;
        // Runs once the temporary file exists but has not yet taken the target's name, the one
        // moment at which the folder shows it. The target itself is skipped, because on the second
        // round the file from the first is there.
        options.beforeRename = [&] {
            for (auto& e : fs::directory_iterator(dir.path()))
                if (e.path().filename() != "report.json") temps.push_back(e.path().string());
        };
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(target, "{}", error, options)) << error;
    }
    // Two writes with exactly one temporary file each.
    ASSERT_EQ(temps.size(), 2u);
    for (const std::string& t : temps) {
        // rfind with position 0 tests whether the path starts with the prefix. The prefix holds
        // the folder as well, so this also shows that the file lies in the target's folder; a
        // rename is atomic only within one file system.
        EXPECT_EQ(t.rfind(TempFilePrefix(target), 0), 0u) << t << " lies beside the target";
        EXPECT_EQ(t.size(), TempFilePrefix(target).size() + kTempSuffixLength) << t;
    }
    EXPECT_NE(temps[0], temps[1]) << "each write takes a fresh name";
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask picks the bits for group and others; none of them may be set.
    EXPECT_EQ(st.st_mode & 0077, 0u) << "the default mode keeps the file private";

    WriteOptions shared;
    shared.mode = 0644;
    std::string error;
    // A known mask makes the result predictable: 022 takes nothing away from 0644. The old mask is
    // put back before the assertion, which would leave the test on failure and keep the changed
    // mask for the tests that follow.
    mode_t oldMask = ::umask(022);
    bool ok = WriteFileAtomically(target, "{}", error, shared);
    ::umask(oldMask);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(FileWrite, FailuresNameTheTargetAndLeaveNothing) {
    TempDir dir;
    std::string error;
    const std::string inMissingFolder = dir.File("no/such/folder/out.png");
    EXPECT_FALSE(WriteFileAtomically(inMissingFolder, "x", error));
    EXPECT_NE(error.find(inMissingFolder), std::string::npos) << error;
    // An empty path and a path ending in a slash name no file to write.
    EXPECT_FALSE(WriteFileAtomically("", "x", error));
    EXPECT_FALSE(WriteFileAtomically(dir.path() + "/", "x", error));
    // Also shows that the missing parent folders of the first path were not created.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(FileWrite, StaleTemporaryFilesAreRemovedAndNothingElse) {
    TempDir dir;
    const std::string target = dir.File("settings.json");
    const std::string prefix = TempFilePrefix(target);
    // The suffix "abcd1234" has eight characters and stands for a write that was cut short.
    // "notours" below has seven, so it must not be taken for one.
    const std::string stale = dir.Write("settings.json.tmp-abcd1234", "half");
    dir.Write("settings.json", "keep");
    dir.Write("settings.json.tmp-notours", "keep");                                // not a name the writer makes
    dir.Write("other.json.tmp-abcd1234", "keep");                                  // another file's
    ASSERT_EQ(::mkfifo(dir.File("settings.json.tmp-fifo0000").c_str(), 0600), 0);  // not a regular file
    ASSERT_EQ(stale.rfind(prefix, 0), 0u);
    EXPECT_EQ(RemoveStaleTempFiles(target), std::vector<std::string>{stale});
    // Five entries were made and one was removed; the FIFO stays although its name fits.
    EXPECT_EQ(Leftovers(dir, {}).size(), 4u);
}

}  // namespace
}  // namespace propwash
