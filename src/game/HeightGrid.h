#pragma once
// A terrain height grid: xLength rows along x, each of zLength entries along z,
// every entry a 16-bit code. A code v stands for maxHeight·(v + 32768)/65536 m:
// -32768 is 0 m (sea level, or nothing under the point), 32767 just under maxHeight.
//
// On disk (content/maps/<name>.heights): "PWHG", format version, xLength, zLength
// (each uint32, little-endian), then the codes row by row (int16, little-endian).
// A grid has at most maxLength (4097) points a side: 4096 cells, 123 km at 30 m, more
// than any map needs, and a 32 MiB file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace propwash {

struct HeightGrid {
    static constexpr int maxLength = 4097;  ///< most points along x or z

    int xLength = 0;             ///< rows (x)
    int zLength = 0;             ///< entries per row (z)
    std::vector<int16_t> codes;  ///< row-major: entry j of row i at i·zLength + j

    /// The code nearest to `height` (halves to even), saturated to the 16-bit range:
    /// a height at or above maxHeight stores 32767, never a wrapped value; a height at or
    /// below 0 or a non-finite one stores -32768.
    static int16_t Encode(float height, float maxHeight);
    static float Decode(int16_t code, float maxHeight) { return maxHeight * (float(code) + 32768.0f) / 65536.0f; }

    bool empty() const { return codes.empty(); }
    int16_t At(int i, int j) const { return codes[std::size_t(i) * std::size_t(zLength) + std::size_t(j)]; }

    std::vector<uint8_t> Serialize() const;
    /// The grid in `bytes`, or nothing with `error` saying what is wrong. The header's sizes
    /// are checked against the cap and the length of `bytes` before anything is allocated.
    static std::optional<HeightGrid> Parse(const std::vector<uint8_t>& bytes, std::string& error);
};

}  // namespace propwash
