/*
 * Checks that ReadRegularFile returns bytes only for a regular file within its size limit and
 * otherwise gives an error kind and a readable reason. The table runs against real files, links, a
 * FIFO and a folder in a temporary directory.
 */
#include "platform/app/FileRead.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace propwash {
namespace {

TEST(FileRead, OnlyRegularFilesWithinTheirLimitAreRead) {
    test::TempDir dir;
    // The text is 23 bytes long, which the row with a limit of 10 expects to see in its reason.
    std::string file = dir.Write("mission.json", "{\"map\": \"maps/channel\"}");
    std::string fifo = dir.File("fifo");
    // Nobody opens the other end, so a plain blocking open for reading would hang the test here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string link = dir.File("link");
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    std::string endless = dir.File("endless");
    // The link leads to a device that never runs out of bytes, so the reader has to look at what
    // the link points to before reading.
    ASSERT_EQ(::symlink("/dev/zero", endless.c_str()), 0);

    struct Case {
        const char* what;
        std::string path;
        std::size_t limit;
        FileReadError error;
        const char* why;
    };
    const Case cases[] = {
        {"a regular file", file, 1024, FileReadError::None, ""},
        {"a link to a regular file", link, 1024, FileReadError::None, ""},
        {"a file over its limit", file, 10, FileReadError::TooLarge, "too large (23 bytes, at most 10)"},
        {"a FIFO, refused without waiting for a writer", fifo, 1024, FileReadError::NotRegular, "(a FIFO)"},
        {"a link to an endless device", endless, 1024, FileReadError::NotRegular, "(a character device)"},
        {"a folder", dir.path(), 1024, FileReadError::NotRegular, "(a folder)"},
        {"nothing there", dir.File("missing.json"), 1024, FileReadError::Missing, "No such file"},
    };
    for (const auto& c : cases) {
        FileReadResult r = ReadRegularFile(c.path, c.limit);
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(r.bytes.has_value(), c.error == FileReadError::None) << c.what;
        // Successful rows have an empty text, which is found in any string, so this line tests
        // only the refusals.
        EXPECT_NE(r.why.find(c.why), std::string::npos) << c.what << ": " << r.why;
    }
    EXPECT_EQ(*ReadRegularFile(file, 1024).bytes, "{\"map\": \"maps/channel\"}");
}

}  // namespace
}  // namespace propwash
