// Generates the terrain height grid of the "channel" map: 30 km by 30 km with sea
// to the west, a winding coast with beaches and cliffs, rolling farmland, a range
// of hills to the north-east and three flattened fields for airfields.
//
//   propwash_mapgen OUTPUT.heights
//
// The terrain is a pure function of position (our own hash noise, no library
// random numbers), so the same build writes the same file.

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/HeightGrid.h"
#include "platform/app/FileWrite.h"

namespace {

using propwash::HeightGrid;

constexpr double kExtent = 30000;   // m, side of the square map
constexpr double kSpacing = 30;     // m between grid points
constexpr double kMaxHeight = 600;  // m, top of the 16-bit range
constexpr double kOrigin = -15000;  // m, world x and z of the grid's first point

double Hash(int x, int z, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(z) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h) / 4294967295.0;
}

double Smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise in [0, 1] with a cell size of 1.
double Noise(double x, double z, int seed) {
    int xi = int(std::floor(x)), zi = int(std::floor(z));
    double fx = Smooth(x - xi), fz = Smooth(z - zi);
    double a = Hash(xi, zi, seed), b = Hash(xi + 1, zi, seed);
    double c = Hash(xi, zi + 1, seed), d = Hash(xi + 1, zi + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fz;
}

double Fbm(double x, double z, int octaves, int seed) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(x, z, seed + o);
        norm += amp;
        x *= 2.03;
        z *= 2.03;
        amp *= 0.5;
    }
    return sum / norm;
}

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

struct Field {
    double x, z, radius, height;  // m
};
// Flat ground for airfields: centre, radius of the flat part, height.
constexpr Field kFields[] = {{2500, -6000, 1400, 28}, {8500, 4000, 1300, 46}, {-1500, 7500, 1200, 22}};

double TerrainHeight(double x, double z) {
    // The coast winds north-south about x = -6 km.
    double coast = -6000 + 1800 * std::sin(z / 4300.0) + 900 * (Fbm(z / 3000.0, 0.5, 3, 11) - 0.5) * 2;
    double inland = x - coast;             // m east of the shoreline
    if (inland < 0) return inland * 0.03;  // sea bed: below sea level reads 0
    // Beach, then a rise to rolling farmland; cliffs where the noise says so.
    // Both reach the same plateau height, a cliff within 60 m, a beach over 600 m.
    bool cliff = Fbm(z / 1500.0, 3.7, 2, 5) > 0.62;
    double shore = std::min(inland / (cliff ? 60.0 : 600.0), 1.0) * 18;
    double rolling = 25 * Fbm(x / 2500.0, z / 2500.0, 4, 21) * Clamp01(inland / 1500.0);
    // Hills to the north-east, rising towards the map's corner.
    double hillMask = Clamp01((x - 1000) / 6000.0) * Clamp01((z - 1000) / 6000.0);
    double ridges = 1 - std::fabs(2 * Fbm(x / 3500.0, z / 3500.0, 5, 37) - 1);
    double hills = hillMask * (120 + 330 * ridges * ridges);
    double h = shore + rolling + hills;
    // Flatten the airfields, blending over 800 m around the flat part.
    for (const Field& f : kFields) {
        double d = std::hypot(x - f.x, z - f.z);
        double w = 1 - Smooth(Clamp01((d - f.radius) / 800.0));
        h = h + (f.height - h) * w;
    }
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: propwash_mapgen OUTPUT.heights\n");
        return 2;
    }
    HeightGrid g;
    g.xLength = int(std::lround(kExtent / kSpacing)) + 1;
    g.zLength = g.xLength;
    g.codes.resize(std::size_t(g.xLength) * std::size_t(g.zLength));
    for (int i = 0; i < g.xLength; ++i)
        for (int j = 0; j < g.zLength; ++j) {
            double x = kOrigin + i * kSpacing, z = kOrigin + j * kSpacing;
            g.codes[std::size_t(i) * std::size_t(g.zLength) + std::size_t(j)] =
                HeightGrid::Encode(float(TerrainHeight(x, z)), float(kMaxHeight));
        }
    auto bytes = g.Serialize();
    propwash::WriteOptions options;
    options.mode = 0644;
    std::string error;
    if (!propwash::WriteFileAtomically(
            argv[1], std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error, options)) {
        std::fprintf(stderr, "propwash_mapgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s: %d x %d points, %.0f m apart\n", argv[1], g.xLength, g.zLength, kSpacing);
    return 0;
}
