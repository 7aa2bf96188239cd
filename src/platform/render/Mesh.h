#pragma once
// Mesh: triangles over a vertex list, with optional per-vertex normals, colours
// and texture coordinates (each list either empty or one entry per vertex).
// Front faces wind clockwise as seen from the front, so the face normal is
// Cross(b - a, c - a) (the frame is left-handed: y up, +z forward, +x right).
// Meshes are plain data, shared as std::shared_ptr<const Mesh> once built.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Color.h"

namespace propwash {

struct Bounds {
    Vec3 min;  ///< m
    Vec3 max;  ///< m
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

struct Mesh {
    int vertexCount() const { return int(vertices.size()); }
    int triangleCount() const { return int(triangles.size() / 3); }
    /// Empty when the lists agree (lengths, indices in range, finite values); otherwise
    /// what is wrong, for the log.
    std::string Validate() const;
    /// Smooth normals: each vertex gets the area-weighted mean of its faces' normals.
    void RecalculateNormals();
    /// Box around the vertices; zero for an empty mesh.
    Bounds ComputeBounds() const;
    /// Normal of triangle `t` from its winding (unit, or zero when degenerate).
    Vec3 FaceNormal(int t) const;
    bool empty() const { return triangles.empty(); }

    std::string name;                 ///< for messages and debug dumps
    std::vector<Vec3> vertices;       ///< m, in the mesh's own frame
    std::vector<Vec3> normals;        ///< unit vectors, or empty
    std::vector<Color> colors;        ///< or empty (white)
    std::vector<Vec2> uvs;            ///< texture coordinates, or empty
    std::vector<uint32_t> triangles;  ///< three vertex indices per triangle
};

using MeshRef = std::shared_ptr<const Mesh>;

}  // namespace propwash
