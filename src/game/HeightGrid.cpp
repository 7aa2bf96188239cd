#include "game/HeightGrid.h"

#include <cmath>
#include <cstring>

namespace propwash {
namespace {

constexpr char kMagic[4] = {'P', 'W', 'H', 'G'};
constexpr uint32_t kVersion = 1;
constexpr std::size_t kHeader = 16;

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int b = 0; b < 4; ++b) out.push_back(uint8_t(v >> (8 * b)));
}

uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

int16_t HeightGrid::Encode(float height, float maxHeight) {
    if (!std::isfinite(height) || !std::isfinite(maxHeight) || maxHeight <= 0) return -32768;
    double v = std::nearbyint(double(height) / double(maxHeight) * 65536.0 - 32768.0);
    if (v <= -32768.0) return -32768;
    if (v >= 32767.0) return 32767;
    return int16_t(v);
}

std::vector<uint8_t> HeightGrid::Serialize() const {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    PutU32(out, kVersion);
    PutU32(out, uint32_t(xLength));
    PutU32(out, uint32_t(zLength));
    out.reserve(kHeader + codes.size() * 2);
    for (int16_t c : codes) {
        auto u = uint16_t(c);
        out.push_back(uint8_t(u));
        out.push_back(uint8_t(u >> 8));
    }
    return out;
}

std::optional<HeightGrid> HeightGrid::Parse(const std::vector<uint8_t>& bytes, std::string& error) {
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        error = "not a height grid (no PWHG header)";
        return std::nullopt;
    }
    if (GetU32(bytes.data() + 4) != kVersion) {
        error = "height grid format version " + std::to_string(GetU32(bytes.data() + 4)) + " is not supported";
        return std::nullopt;
    }
    uint32_t x = GetU32(bytes.data() + 8), z = GetU32(bytes.data() + 12);
    // Guard the multiplication: a corrupt header must not make us allocate gigabytes.
    if (x == 0 || z == 0 || x > uint32_t(maxLength) || z > uint32_t(maxLength)) {
        error = "height grid size " + std::to_string(x) + " x " + std::to_string(z) + " is out of range (1 to " +
                std::to_string(maxLength) + " points a side)";
        return std::nullopt;
    }
    std::size_t n = std::size_t(x) * z;
    if (bytes.size() != kHeader + 2 * n) {
        error = "height grid holds " + std::to_string((bytes.size() - kHeader) / 2) + " heights, its header says " +
                std::to_string(n);
        return std::nullopt;
    }
    HeightGrid g;
    g.xLength = int(x);
    g.zLength = int(z);
    g.codes.resize(n);
    const uint8_t* p = bytes.data() + kHeader;
    for (std::size_t k = 0; k < n; ++k) g.codes[k] = int16_t(uint16_t(p[2 * k] | p[2 * k + 1] << 8));
    return g;
}

}  // namespace propwash
