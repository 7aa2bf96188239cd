#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Text.h"

namespace propwash {
namespace {

int ClampCount(int n, int lo, int hi, const char* what) {
    if (n >= lo && n <= hi) return n;
    int c = std::clamp(n, lo, hi);
    Log::Warning(Cat("MeshBuilder: ", what, " ", n, " out of range, using ", c));
    return c;
}

uint32_t Index(std::size_t i) { return static_cast<uint32_t>(i); }

}  // namespace

Mesh MeshBuilder::Box(Vec3 size, Vec3 center) {
    Mesh m;
    m.name = "Box";
    Vec3 h = size * 0.5f;
    const Vec3 faces[6][2] = {// normal, a tangent
                              {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},
                              {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}},  {{0, 0, -1}, {1, 0, 0}}};
    for (const auto& f : faces) {
        Vec3 n = f[0], u = f[1];
        Vec3 v = Cross(n, u);  // Cross(u, v) == n: the quad below winds to face along n
        auto corner = [&](float su, float sv) { return center + Scale(n + u * su + v * sv, h); };
        uint32_t base = Index(m.vertices.size());
        m.vertices.push_back(corner(-1, -1));
        m.vertices.push_back(corner(-1, 1));
        m.vertices.push_back(corner(1, 1));
        m.vertices.push_back(corner(1, -1));
        m.uvs.insert(m.uvs.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        m.normals.insert(m.normals.end(), 4, n);
        m.triangles.insert(m.triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    return m;
}

Mesh MeshBuilder::Sphere(float radius, int segments, int rings) {
    segments = ClampCount(segments, minSegments, maxSegments, "sphere segments");
    rings = ClampCount(rings, 2, maxSegments, "sphere rings");
    Mesh m;
    m.name = "Sphere";
    for (int i = 0; i <= rings; ++i) {
        float theta = kPi * float(i) / float(rings);  // 0 at the top pole
        for (int j = 0; j <= segments; ++j) {
            float phi = 2 * kPi * float(j) / float(segments);  // 0 at +z, turning towards +x
            Vec3 n{std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
            m.vertices.push_back(n * radius);
            m.normals.push_back(n);
            m.uvs.push_back({float(j) / float(segments), 1 - float(i) / float(rings)});
        }
    }
    auto at = [&](int i, int j) { return Index(std::size_t(i) * std::size_t(segments + 1) + std::size_t(j)); };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // The triangles that touch a pole collapse to a line there and are left out.
            if (i > 0) m.triangles.insert(m.triangles.end(), {at(i, j), at(i + 1, j), at(i, j + 1)});
            if (i < rings - 1) m.triangles.insert(m.triangles.end(), {at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)});
        }
    return m;
}

Mesh MeshBuilder::Cylinder(float radius, float height, int segments, bool caps) {
    segments = ClampCount(segments, minSegments, maxSegments, "cylinder segments");
    Mesh m;
    m.name = "Cylinder";
    float hy = height * 0.5f;
    auto ring = [&](int j) {
        float phi = 2 * kPi * float(j) / float(segments);
        return Vec3{std::sin(phi), 0, std::cos(phi)};
    };
    for (int i = 0; i < 2; ++i)  // top ring first, then bottom
        for (int j = 0; j <= segments; ++j) {
            Vec3 n = ring(j);
            m.vertices.push_back(n * radius + Vec3{0, i == 0 ? hy : -hy, 0});
            m.normals.push_back(n);
            m.uvs.push_back({float(j) / float(segments), i == 0 ? 1.0f : 0.0f});
        }
    uint32_t row = Index(segments + 1);
    for (int j = 0; j < segments; ++j) {
        uint32_t a = Index(j), b = a + 1;
        m.triangles.insert(m.triangles.end(), {a, a + row, b, b, a + row, b + row});
    }
    if (caps) {
        for (int side = 0; side < 2; ++side) {
            float y = side == 0 ? hy : -hy;
            Vec3 n{0, side == 0 ? 1.0f : -1.0f, 0};
            uint32_t centre = Index(m.vertices.size());
            m.vertices.push_back({0, y, 0});
            m.normals.push_back(n);
            m.uvs.push_back({0.5f, 0.5f});
            for (int j = 0; j <= segments; ++j) {
                Vec3 r = ring(j);
                m.vertices.push_back(r * radius + Vec3{0, y, 0});
                m.normals.push_back(n);
                m.uvs.push_back({0.5f + 0.5f * r.x, 0.5f + 0.5f * r.z});
            }
            for (int j = 0; j < segments; ++j) {
                uint32_t a = centre + 1 + Index(j), b = a + 1;
                if (side == 0)
                    m.triangles.insert(m.triangles.end(), {centre, a, b});
                else
                    m.triangles.insert(m.triangles.end(), {centre, b, a});
            }
        }
    }
    return m;
}

Mesh MeshBuilder::Grid(Vec2 size, int cellsX, int cellsZ, const HeightFunction& height, Vec2 origin) {
    cellsX = ClampCount(cellsX, 1, maxGridCells, "grid cells along x");
    cellsZ = ClampCount(cellsZ, 1, maxGridCells, "grid cells along z");
    Mesh m;
    m.name = "Grid";
    std::size_t nx = std::size_t(cellsX) + 1;
    m.vertices.reserve(nx * std::size_t(cellsZ + 1));
    for (int j = 0; j <= cellsZ; ++j)
        for (int i = 0; i <= cellsX; ++i) {
            float x = origin.x + size.x * float(i) / float(cellsX);
            float z = origin.y + size.y * float(j) / float(cellsZ);
            m.vertices.push_back({x, height ? height(x, z) : 0.0f, z});
            m.uvs.push_back({float(i) / float(cellsX), float(j) / float(cellsZ)});
        }
    auto at = [&](int i, int j) { return Index(std::size_t(j) * nx + std::size_t(i)); };
    for (int j = 0; j < cellsZ; ++j)
        for (int i = 0; i < cellsX; ++i)
            m.triangles.insert(m.triangles.end(),
                               {at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
    m.RecalculateNormals();
    return m;
}

Mesh MeshBuilder::Merge(std::span<const MeshPart> parts) {
    Mesh out;
    out.name = "Merged";
    bool anyNormals = false, anyColors = false, anyUvs = false;
    for (const MeshPart& p : parts) {
        if (!p.mesh) continue;
        anyNormals |= !p.mesh->normals.empty();
        anyColors |= !p.mesh->colors.empty();
        anyUvs |= !p.mesh->uvs.empty();
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const MeshPart& p = parts[k];
        if (!p.mesh) {
            Log::Warning(Cat("MeshBuilder::Merge: part ", k, " has no mesh, left out"));
            continue;
        }
        const Mesh& src = *p.mesh;
        if (std::string why = src.Validate(); !why.empty()) {
            Log::Warning(Cat("MeshBuilder::Merge: part ", k, " (", src.name, ") ", why, ", left out"));
            continue;
        }
        uint32_t base = Index(out.vertices.size());
        Mat4 normalMatrix = p.transform.Inverse().Transposed();
        for (const Vec3& v : src.vertices) out.vertices.push_back(p.transform.TransformPoint(v));
        if (anyNormals) {
            if (!src.normals.empty()) {
                for (const Vec3& n : src.normals) out.normals.push_back(normalMatrix.TransformVector(n).Normalized());
            } else {
                Mesh moved;
                moved.vertices.assign(out.vertices.begin() + base, out.vertices.end());
                moved.triangles = src.triangles;
                moved.RecalculateNormals();
                out.normals.insert(out.normals.end(), moved.normals.begin(), moved.normals.end());
            }
        }
        if (anyColors) {
            if (!src.colors.empty())
                out.colors.insert(out.colors.end(), src.colors.begin(), src.colors.end());
            else
                out.colors.insert(out.colors.end(), src.vertices.size(), Color::White());
        }
        if (anyUvs) {
            if (!src.uvs.empty())
                out.uvs.insert(out.uvs.end(), src.uvs.begin(), src.uvs.end());
            else
                out.uvs.insert(out.uvs.end(), src.vertices.size(), Vec2{});
        }
        bool mirrored = p.transform.Determinant3() < 0;
        for (std::size_t t = 0; t + 2 < src.triangles.size(); t += 3) {
            uint32_t a = base + src.triangles[t], b = base + src.triangles[t + 1], c = base + src.triangles[t + 2];
            if (mirrored) std::swap(b, c);
            out.triangles.insert(out.triangles.end(), {a, b, c});
        }
    }
    return out;
}

}  // namespace propwash
