#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace propwash {
namespace {

TEST(LogFile, AppendsToARegularFileAndKeepsWhatWasThere) {
    test::TempDir dir;
    const std::string path = dir.Write("propwash.log", "info: an earlier run\n");
    Log::SetStderr(false);
    ASSERT_TRUE(Log::OpenFile(path));
    Log::Warning("this run");
    EXPECT_TRUE(Log::OpenFile(""));
    Log::SetStderr(true);
    EXPECT_EQ(test::TempDir::Read(path), "info: an earlier run\nwarning: this run\n");
}

// A log file name taken by a FIFO, a link or a folder is refused at once: opening it
// neither waits for a reader nor writes anywhere but a regular file.
TEST(LogFile, RefusesAnythingButARegularFile) {
    test::TempDir dir;
    const std::string fifo = dir.File("fifo.log"), device = dir.File("device.log"), link = dir.File("link.log"),
                      folder = dir.File("folder.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/null", device.c_str()), 0);
    const std::string victim = dir.Write("victim", "precious");
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    std::filesystem::create_directory(folder);
    std::vector<std::string> paths = {fifo, device, link, folder};
    // A device node itself (not a link to one) can only be made as root.
    const std::string node = dir.File("node.log");
    if (::geteuid() == 0 && ::mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) paths.push_back(node);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Log::OpenFile(path));
        Log::SetStderr(false);
        Log::Info("goes nowhere but the sinks");
        Log::SetStderr(true);
    }
    EXPECT_TRUE(Log::OpenFile(""));
    EXPECT_EQ(test::TempDir::Read(victim), "precious");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

}  // namespace
}  // namespace propwash
