#include "platform/render/Image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/core/Log.h"
#include "support/TempDir.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace propwash {
namespace {

TEST(ImageTest, WritePngWritesAPngThatDecodesToTheSamePixels) {
    test::TempDir dir;
    Image img = Image::Solid(5, 3, Color{1, 0, 0, 1});
    img.SetPixel(4, 2, Color{0, 0, 1, 0.5f});
    const std::string path = dir.File("shot.png");
    dir.Write("shot.png", "an older capture, replaced whole");
    ASSERT_TRUE(WritePng(img, path));

    std::string bytes = test::TempDir::Read(path);
    int w = 0, h = 0, n = 0;
    unsigned char* px =
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    EXPECT_TRUE(std::equal(img.pixels.begin(), img.pixels.end(), px));
    stbi_image_free(px);
}

TEST(ImageTest, WritePngRefusesWhatItCannotWriteAndLeavesItAlone) {
    test::TempDir dir;
    const std::string fifo = dir.File("capture.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.File("folder.png");
    std::filesystem::create_directory(folder);
    Log::SetStderr(false);
    LogCapture log;
    EXPECT_FALSE(WritePng(Image::Solid(2, 2, Color{0, 1, 0, 1}), fifo));
    EXPECT_FALSE(WritePng(Image::Solid(2, 2, Color{0, 1, 0, 1}), folder));
    EXPECT_FALSE(WritePng(Image{}, dir.File("empty.png")));
    Log::SetStderr(true);
    EXPECT_EQ(log.Count(LogLevel::Error, fifo + ": it is a FIFO"), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error, folder + ": it is a folder"), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error, "empty.png: the image is empty"), 1) << log.Dump();
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_FALSE(std::filesystem::exists(dir.File("empty.png")));
}

}  // namespace
}  // namespace propwash
