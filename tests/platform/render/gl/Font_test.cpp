/*
 * Tests font loading, text measuring, glyph layout and the glyph atlas. The fixture loads the
 * default font found on the machine and skips its tests when there is none, while the two loading
 * tests at the end make their own files and run regardless. Layout yields one quad per visible
 * glyph, with a position and a UV rectangle into the atlas, and the tests use those UVs both to
 * tell glyphs apart and to find their pixels.
 */
#include "platform/render/Font.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "support/TempDir.h"

namespace propwash::test {
namespace {

class FontTest : public ::testing::Test {
protected:
    // A skip or a fatal failure here keeps the test body from running, so the tests can use font
    // without checking it for null.
    void SetUp() override {
        std::string path = Font::FindDefault();
        if (path.empty()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
        std::string error;
        font = Font::Load(path, error);
        ASSERT_TRUE(font) << error;
    }

    // Returns the quads by value and fills in defaults, so a test that only cares about glyphs can
    // pass just the text.
    std::vector<GlyphQuad> Layout(std::string_view text, Vec2 at = {}, float height = 20) {
        std::vector<GlyphQuad> quads;
        font->Layout(text, at, height, quads);
        return quads;
    }

    std::unique_ptr<Font> font;
};

TEST_F(FontTest, WidthGrowsWithTheTextAndScalesWithItsHeight) {
    EXPECT_EQ(font->Measure("", 20).x, 0);
    float narrow = font->Measure("iiii", 20).x, wide = font->Measure("WWWW", 20).x;
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow * 2);
    // Doubling the height from 20 to 40 must double the width; the small tolerance absorbs float
    // rounding.
    EXPECT_NEAR(font->Measure("Propwash 109", 40).x, 2 * font->Measure("Propwash 109", 20).x, 0.01f);
    // Spaces have width even though they draw nothing.
    EXPECT_GT(font->Measure("a b", 20).x, font->Measure("ab", 20).x);
    EXPECT_TRUE(Layout(" ").empty());
}

TEST_F(FontTest, LinesBreakAtNewlinesAndTheWidestLineIsTheWidth) {
    Vec2 two = font->Measure("short\na much longer line", 16);
    // Two lines at height 16 measure 2 * 16 = 32.
    EXPECT_FLOAT_EQ(two.y, 32);
    EXPECT_FLOAT_EQ(two.x, font->Measure("a much longer line", 16).x);
    // The same lines in the other order: taking the width of the first or the last line would pass
    // only one of the two checks.
    EXPECT_FLOAT_EQ(font->Measure("a much longer line\nshort", 16).x, two.x);

    // Glyphs of the second line sit one line height lower, inside their line.
    auto quads = Layout("H\nH", {5, 100}, 20);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_NEAR(quads[1].min.y - quads[0].min.y, 20, 0.01f);
    EXPECT_NEAR(quads[1].min.x, quads[0].min.x, 0.01f);
    // Y grows downwards, so a line placed at 100 with height 20 spans 100 to 120. The letters
    // cover a tall capital and descenders, with one unit of slack at the edges.
    for (const GlyphQuad& q : Layout("Hgjy", {5, 100}, 20)) {
        EXPECT_GE(q.min.y, 100 - 1);
        EXPECT_LE(q.max.y, 120 + 1);
        EXPECT_GE(q.min.x, 5 - 1);
    }
}

TEST_F(FontTest, MissingAndMalformedCharactersShowAsQuestionMarks) {
    auto question = Layout("?");
    ASSERT_EQ(question.size(), 1u);
    struct Case {
        const char* name;
        std::string text;
    };
    // Each text must give exactly one quad: the ideograph's three bytes count as one character,
    // and the broken sequences neither vanish nor read past the end of the string.
    const Case cases[] = {{"not in the atlas", "\xE6\xBC\xA2"},  // a CJK ideograph
                          {"a stray continuation byte", "\x80"},
                          {"a cut-off sequence", "\xC3"}};
    for (const Case& c : cases) {
        auto quads = Layout(c.text);
        ASSERT_EQ(quads.size(), 1u) << c.name;
        // Layout starts at the same point each time, so the UV corner identifies the glyph: the
        // same corner as "?" means the same atlas image.
        EXPECT_EQ(quads[0].uvMin, question[0].uvMin) << c.name;
    }
    // Latin-1 and the interface's symbols are in the atlas.
    for (std::string text : {"\xC3\xA9", "\xC2\xB0", "\xE2\x86\x91"}) {
        auto quads = Layout(text);
        ASSERT_EQ(quads.size(), 1u) << text;
        EXPECT_FALSE(quads[0].uvMin == question[0].uvMin) << text;
    }
}

TEST_F(FontTest, TheAtlasHoldsCoverageWhereTheGlyphsPointIntoIt) {
    ASSERT_EQ(font->atlas().size(), size_t(font->atlasWidth()) * size_t(font->atlasHeight()));
    auto quads = Layout("A");
    ASSERT_EQ(quads.size(), 1u);
    // UVs are fractions of the atlas size, so multiplying by width and height gives texels: in an
    // atlas 512 wide, a u of 0.25 would be column 128.
    int x0 = int(quads[0].uvMin.x * float(font->atlasWidth())), x1 = int(quads[0].uvMax.x * float(font->atlasWidth()));
    int y0 = int(quads[0].uvMin.y * float(font->atlasHeight())),
        y1 = int(quads[0].uvMax.y * float(font->atlasHeight()));
    // The atlas is stored row by row with one value per texel, hence y * width + x. Each
    // comparison adds 0 or 1, so this counts the texels more than about half covered.
    int covered = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            covered += font->atlas()[size_t(y) * size_t(font->atlasWidth()) + size_t(x)] > 128;
    EXPECT_GT(covered, 20);
}

TEST(Font, LoadingAFileThatIsNoFontFailsWithTheReason) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(Font::Load(dir.File("missing.ttf"), error));
    // The missing file is reported by name, the junk file below by what is wrong with its content.
    EXPECT_NE(error.find("missing.ttf"), std::string::npos) << error;
    std::string junk = dir.Write("junk.ttf", "this is not a font file at all");
    EXPECT_FALSE(Font::Load(junk, error));
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
}

TEST(FontLoad, OnlyARegularFileIsRead) {
    TempDir dir;
    // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never ends,
    // so a loader that simply opened and read these would hang rather than fail.
    const std::string fifo = dir.File("fifo.ttf"), zero = dir.File("zero.ttf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    // The symlink has to be judged by its target, as the expected reason is a character device.
    // The text file is a regular one, so it gets past that check and is turned down for its
    // content.
    const std::pair<std::string, std::string> cases[] = {
        {fifo, "not a regular file (a FIFO)"},
        {zero, "not a regular file (a character device)"},
        {dir.Write("text.ttf", "not a font"), "not a TrueType font"},
    };
    for (const auto& [path, why] : cases) {
        std::string error;
        EXPECT_EQ(Font::Load(path, error), nullptr);
        // The message carries the path as the caller gave it, so for the link that is zero.ttf.
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace propwash::test
