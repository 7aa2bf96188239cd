#pragma once
// GlMeshCache: the GL copies of meshes and textures. Each distinct Mesh (or Image)
// is uploaded once, the first time an instance uses it, and freed when the last
// instance using it lets go. Instances hold the shared pointer, so an entry's key
// stays alive while it has users. Needs the GL context current, also when destroyed.

#include <cstdint>
#include <unordered_map>

#include "platform/render/Image.h"
#include "platform/render/Mesh.h"

namespace propwash {

/// A mesh on the GPU: interleaved position, normal, colour and uv, 32-bit indices.
struct GlMesh {
    unsigned vao = 0;
    unsigned vbo = 0;
    unsigned ibo = 0;
    int indexCount = 0;  ///< 0: nothing to draw (empty or invalid mesh)
    int triangleCount = 0;
    Vec3 center;       ///< m, mesh frame: the bounding sphere's centre
    float radius = 0;  ///< m, the bounding sphere's radius
    int users = 0;
};

class GlMeshCache {
public:
    GlMeshCache() = default;
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    /// The uploaded mesh, uploading it on first use; null for no mesh. An invalid
    /// mesh is logged once and has nothing to draw.
    GlMesh* Acquire(const MeshRef& mesh);
    void Release(const Mesh* mesh);
    int size() const { return int(meshes_.size()); }

private:
    std::unordered_map<const Mesh*, GlMesh> meshes_;
};

/// Textures made from images, shared the same way. Rows are uploaded bottom first so
/// that a uv of (0, 0) is the image's bottom-left corner.
class GlTextureCache {
public:
    GlTextureCache() = default;
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    /// The texture, uploading it on first use; 0 for no image or an invalid one (logged).
    unsigned Acquire(const ImageRef& image);
    void Release(const Image* image);
    int size() const { return int(textures_.size()); }

private:
    struct Entry {
        unsigned id = 0;
        int users = 0;
    };
    std::unordered_map<const Image*, Entry> textures_;
};

}  // namespace propwash
