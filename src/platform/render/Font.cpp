#include "platform/render/Font.h"

#include <algorithm>
#include <filesystem>

#include "platform/app/FileRead.h"
#include "platform/core/Text.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace propwash {
namespace {

/// Symbols beyond Latin-1 that the flight interface writes (dashes, bullet,
/// ellipsis, arrows, minus).
constexpr uint32_t kExtraCodepoints[] = {0x2013, 0x2014, 0x2022, 0x2026, 0x2190, 0x2191, 0x2192, 0x2193, 0x2212};

constexpr int kFirstLatin = 32;
constexpr int kLatinCount = 256 - kFirstLatin;

/// The next codepoint of UTF-8 text; malformed bytes read as U+FFFD, one byte each.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return uint8_t(s[k]); };
    uint8_t b = byte(i);
    int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + size_t(length) > s.size()) {
        i++;
        return 0xFFFD;
    }
    uint32_t c = length == 1 ? b : uint32_t(b & (0x7F >> length));
    for (int k = 1; k < length; k++) {
        uint8_t next = byte(i + size_t(k));
        if ((next >> 6) != 0x2) {
            i++;
            return 0xFFFD;
        }
        c = (c << 6) | (next & 0x3F);
    }
    i += size_t(length);
    return c;
}

}  // namespace

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error, float bakePixelHeight) {
    FileReadResult read = ReadRegularFile(path, FileLimits::media);
    if (!read.bytes) {
        error = Cat("font: cannot read ", path, ": ", read.why);
        return nullptr;
    }
    std::vector<unsigned char> data(read.bytes->begin(), read.bytes->end());
    auto font = FromMemory(std::move(data), error, bakePixelHeight);
    if (!font) error = Cat(error, " (", path, ")");
    return font;
}

std::unique_ptr<Font> Font::FromMemory(std::vector<unsigned char> data, std::string& error, float bakePixelHeight) {
    stbtt_fontinfo info;
    int offset = data.empty() ? -1 : stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) {
        error = "font: not a TrueType font";
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    font->bakeHeight_ = std::clamp(bakePixelHeight, 8.0f, 128.0f);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    font->ascent_ = float(ascent) * stbtt_ScaleForPixelHeight(&info, font->bakeHeight_);

    std::vector<stbtt_packedchar> latin(kLatinCount);
    std::vector<stbtt_packedchar> extra(std::size(kExtraCodepoints));
    std::vector<int> extraCodes(std::begin(kExtraCodepoints), std::end(kExtraCodepoints));
    stbtt_pack_range ranges[2] = {};
    ranges[0].font_size = font->bakeHeight_;
    ranges[0].first_unicode_codepoint_in_range = kFirstLatin;
    ranges[0].num_chars = kLatinCount;
    ranges[0].chardata_for_range = latin.data();
    ranges[1].font_size = font->bakeHeight_;
    ranges[1].array_of_unicode_codepoints = extraCodes.data();
    ranges[1].num_chars = int(extraCodes.size());
    ranges[1].chardata_for_range = extra.data();

    // Grow the atlas until every glyph fits; 2x2 oversampling keeps scaled text smooth.
    bool packed = false;
    for (int side = 256; side <= 4096 && !packed; side *= 2) {
        font->atlasWidth_ = side;
        font->atlasHeight_ = side;
        font->atlas_.assign(size_t(side) * size_t(side), 0);
        stbtt_pack_context pack;
        if (!stbtt_PackBegin(&pack, font->atlas_.data(), side, side, 0, 1, nullptr)) break;
        stbtt_PackSetOversampling(&pack, 2, 2);
        packed = stbtt_PackFontRanges(&pack, data.data(), offset, ranges, 2) != 0;
        stbtt_PackEnd(&pack);
    }
    if (!packed) {
        error = "font: the glyphs do not fit an atlas of 4096 x 4096 pixels";
        return nullptr;
    }

    float invW = 1.0f / float(font->atlasWidth_), invH = 1.0f / float(font->atlasHeight_);
    auto convert = [&](const stbtt_packedchar& p, uint32_t codepoint) {
        Glyph g;
        g.offsetMin = {p.xoff, p.yoff};
        g.offsetMax = {p.xoff2, p.yoff2};
        g.uvMin = {float(p.x0) * invW, float(p.y0) * invH};
        g.uvMax = {float(p.x1) * invW, float(p.y1) * invH};
        g.advance = p.xadvance;
        g.present = stbtt_FindGlyphIndex(&info, int(codepoint)) != 0;
        return g;
    };
    font->latin_.resize(256);
    for (int i = 0; i < kLatinCount; i++)
        font->latin_[size_t(kFirstLatin + i)] = convert(latin[size_t(i)], uint32_t(kFirstLatin + i));
    std::vector<std::pair<uint32_t, Glyph>> sorted;
    for (size_t i = 0; i < extra.size(); i++)
        sorted.emplace_back(kExtraCodepoints[i], convert(extra[i], kExtraCodepoints[i]));
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [code, glyph] : sorted) {
        font->extraCodes_.push_back(code);
        font->extraGlyphs_.push_back(glyph);
    }
    if (!font->latin_['?'].present) {
        error = "font: has no glyph for '?'";
        return nullptr;
    }
    return font;
}

std::string Font::FindDefault() {
    // Where Debian's fonts-dejavu-core and the usual desktop and local folders keep it.
    static const char* const kCandidates[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans.ttf",          "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
        "/usr/local/share/fonts/DejaVuSans.ttf",
    };
    std::error_code ec;
    for (const char* path : kCandidates)
        if (std::filesystem::is_regular_file(path, ec)) return path;
    return {};
}

const Font::Glyph& Font::Find(uint32_t codepoint) const {
    if (codepoint < latin_.size()) {
        const Glyph& g = latin_[codepoint];
        if (g.present) return g;
    } else {
        auto it = std::lower_bound(extraCodes_.begin(), extraCodes_.end(), codepoint);
        if (it != extraCodes_.end() && *it == codepoint) {
            const Glyph& g = extraGlyphs_[size_t(it - extraCodes_.begin())];
            if (g.present) return g;
        }
    }
    return latin_['?'];
}

template <class Emit>
void Font::Walk(std::string_view utf8, float scale, Emit&& emit) const {
    float penX = 0;
    int line = 0;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t c = NextCodepoint(utf8, i);
        if (c == '\n') {
            penX = 0;
            line++;
            continue;
        }
        if (c == '\r') continue;
        if (c == '\t') {
            penX += latin_[' '].advance * 4 * scale;
            continue;
        }
        const Glyph& g = Find(c);
        emit(g, penX, line, c == ' ');
        penX += g.advance * scale;
    }
}

Vec2 Font::Measure(std::string_view utf8, float pixelHeight) const {
    if (utf8.empty() || pixelHeight <= 0) return {};
    float scale = pixelHeight / bakeHeight_;
    float widest = 0;
    int lines = 1;
    // The pen after the last glyph of each line is that line's width.
    float lineEnd = 0;
    int currentLine = 0;
    Walk(utf8, scale, [&](const Glyph& g, float penX, int line, bool) {
        if (line != currentLine) {
            widest = std::max(widest, lineEnd);
            lineEnd = 0;
            currentLine = line;
        }
        lineEnd = penX + g.advance * scale;
    });
    widest = std::max(widest, lineEnd);
    for (char ch : utf8) lines += ch == '\n';
    return {widest, float(lines) * pixelHeight};
}

void Font::Layout(std::string_view utf8, Vec2 topLeft, float pixelHeight, std::vector<GlyphQuad>& out) const {
    if (pixelHeight <= 0) return;
    float scale = pixelHeight / bakeHeight_;
    Walk(utf8, scale, [&](const Glyph& g, float penX, int line, bool space) {
        if (space) return;
        float baseline = topLeft.y + (float(line) * bakeHeight_ + ascent_) * scale;
        Vec2 pen{topLeft.x + penX, baseline};
        out.push_back({pen + g.offsetMin * scale, pen + g.offsetMax * scale, g.uvMin, g.uvMax});
    });
}

}  // namespace propwash
