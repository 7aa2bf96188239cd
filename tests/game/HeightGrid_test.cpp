#include "game/HeightGrid.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/MapData.h"
#include "game/RegisterGame.h"
#include "platform/assets/Assets.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "support/TempDir.h"

namespace propwash {
namespace {

TEST(HeightGrid, EncodingSaturatesInsteadOfWrapping) {
    const float maxH = 300;
    struct Case {
        float height;
        int16_t code;
    } cases[] = {
        {0, -32768},        {-50, -32768},
        {150, 0},           {299.99f, 32766},
        {300, 32767},       {1000, 32767},  // at or above the top: saturated, never wrapped
        {1e30f, 32767},     {NAN, -32768},
        {INFINITY, -32768}, {150.0f + 300.0f / 65536.0f * 0.5f, 0},  // exactly half a step: halves go to the even code
    };
    for (auto c : cases) EXPECT_EQ(HeightGrid::Encode(c.height, maxH), c.code) << c.height;
    EXPECT_FLOAT_EQ(HeightGrid::Decode(0, maxH), 150) << "code 0 is half of the top";
    EXPECT_FLOAT_EQ(HeightGrid::Decode(-32768, maxH), 0);
    for (float h : {0.0f, 12.3f, 150.0f, 299.0f})
        EXPECT_NEAR(HeightGrid::Decode(HeightGrid::Encode(h, maxH), maxH), h, maxH / 65536.0f);
}

TEST(HeightGrid, FileRoundTripAndDamage) {
    HeightGrid g;
    g.xLength = 3;
    g.zLength = 2;
    g.codes = {-32768, -1, 0, 1, 32767, 1234};
    auto bytes = g.Serialize();
    std::string error;
    auto back = HeightGrid::Parse(bytes, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->xLength, 3);
    EXPECT_EQ(back->At(2, 1), 1234);
    EXPECT_EQ(back->codes, g.codes);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"empty", {}, "no PWHG header"},
        {"truncated", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), "holds"},
        {"other format",
         [&] {
             auto b = bytes;
             b[0] = 'X';
             return b;
         }(),
         "no PWHG header"},
        {"newer version",
         [&] {
             auto b = bytes;
             b[4] = 9;
             return b;
         }(),
         "version 9"},
        {"absurd size",
         [&] {
             auto b = bytes;
             b[11] = 0x7f;
             return b;
         }(),
         "out of range"},
    };
    for (auto& c : cases) {
        error.clear();
        EXPECT_FALSE(HeightGrid::Parse(c.bytes, error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

/// A file of an xLength × zLength grid whose header and length agree.
std::vector<uint8_t> ConsistentFile(int xLength, int zLength) {
    HeightGrid g;
    g.xLength = xLength;
    g.zLength = zLength;
    g.codes.assign(std::size_t(xLength) * std::size_t(zLength), 0);
    return g.Serialize();
}

TEST(HeightGrid, SidesAreCappedEvenWhenTheFileIsConsistent) {
    // An 8192 × 8192 grid took 11 s and 5 GB to load; no map needs more than 4097 a side.
    std::string error;
    EXPECT_TRUE(HeightGrid::Parse(ConsistentFile(HeightGrid::maxLength, 2), error)) << error;
    EXPECT_TRUE(HeightGrid::Parse(ConsistentFile(1, HeightGrid::maxLength), error)) << error;
    for (auto [x, z] : {std::pair{HeightGrid::maxLength + 1, 1}, std::pair{1, HeightGrid::maxLength + 1}}) {
        error.clear();
        EXPECT_FALSE(HeightGrid::Parse(ConsistentFile(x, z), error)) << x << " x " << z;
        EXPECT_NE(error.find("is out of range (1 to 4097 points a side)"), std::string::npos) << error;
    }
    // A header asking for 8192 × 8192 is refused on its sizes alone, before its body counts.
    auto header = ConsistentFile(1, 1);
    header[8] = 0, header[9] = 0x20, header[12] = 0, header[13] = 0x20;
    EXPECT_FALSE(HeightGrid::Parse(header, error));
    EXPECT_NE(error.find("8192 x 8192 is out of range"), std::string::npos) << error;
}

}  // namespace
}  // namespace propwash
