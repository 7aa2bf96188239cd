#include "game/HeightGrid.h"

#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
}  // namespace propwash
