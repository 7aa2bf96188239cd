#include "platform/render/gl/GlMeshCache.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Text.h"

namespace propwash {
namespace {

struct MeshVertex {
    float position[3];
    float normal[3];
    float color[4];
    float uv[2];
};

void Upload(const Mesh& source, GlMesh& out) {
    // A mesh without normals gets smooth ones, so it still takes light.
    Mesh withNormals;
    const Mesh* mesh = &source;
    if (source.normals.empty()) {
        withNormals = source;
        withNormals.RecalculateNormals();
        mesh = &withNormals;
    }
    std::vector<MeshVertex> vertices(mesh->vertices.size());
    for (size_t i = 0; i < vertices.size(); i++) {
        Vec3 p = mesh->vertices[i];
        Vec3 n = mesh->normals[i];
        Color c = mesh->colors.empty() ? Color::White() : mesh->colors[i];
        Vec2 uv = mesh->uvs.empty() ? Vec2{} : mesh->uvs[i];
        vertices[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {c.r, c.g, c.b, c.a}, {uv.x, uv.y}};
    }
    glGenVertexArrays(1, &out.vao);
    glGenBuffers(1, &out.vbo);
    glGenBuffers(1, &out.ibo);
    glBindVertexArray(out.vao);
    glBindBuffer(GL_ARRAY_BUFFER, out.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, out.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->triangles.size() * sizeof(uint32_t)), mesh->triangles.data(),
                 GL_STATIC_DRAW);
    auto attribute = [](GLuint index, GLint size, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offset));
    };
    attribute(0, 3, offsetof(MeshVertex, position));
    attribute(1, 3, offsetof(MeshVertex, normal));
    attribute(2, 4, offsetof(MeshVertex, color));
    attribute(3, 2, offsetof(MeshVertex, uv));
    glBindVertexArray(0);
    out.indexCount = int(mesh->triangles.size());
    out.triangleCount = mesh->triangleCount();

    Bounds b = mesh->ComputeBounds();
    out.center = b.center();
    out.radius = b.size().Length() * 0.5f;
}

}  // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& [mesh, gl] : meshes_) {
        if (!gl.vao) continue;
        glDeleteVertexArrays(1, &gl.vao);
        glDeleteBuffers(1, &gl.vbo);
        glDeleteBuffers(1, &gl.ibo);
    }
}

GlMesh* GlMeshCache::Acquire(const MeshRef& mesh) {
    if (!mesh) return nullptr;
    auto [it, added] = meshes_.try_emplace(mesh.get());
    GlMesh& gl = it->second;
    gl.users++;
    if (!added) return &gl;
    if (std::string problem = mesh->Validate(); !problem.empty()) {
        Log::Error(Cat("render: mesh ", mesh->name.empty() ? "(unnamed)" : mesh->name, " is not drawn: ", problem));
        return &gl;
    }
    if (!mesh->empty()) Upload(*mesh, gl);
    return &gl;
}

void GlMeshCache::Release(const Mesh* mesh) {
    auto it = meshes_.find(mesh);
    if (it == meshes_.end() || --it->second.users > 0) return;
    GlMesh& gl = it->second;
    if (gl.vao) {
        glDeleteVertexArrays(1, &gl.vao);
        glDeleteBuffers(1, &gl.vbo);
        glDeleteBuffers(1, &gl.ibo);
    }
    meshes_.erase(it);
}

GlTextureCache::~GlTextureCache() {
    for (auto& [image, entry] : textures_)
        if (entry.id) glDeleteTextures(1, &entry.id);
}

unsigned GlTextureCache::Acquire(const ImageRef& image) {
    if (!image) return 0;
    auto [it, added] = textures_.try_emplace(image.get());
    Entry& entry = it->second;
    entry.users++;
    if (!added) return entry.id;
    if (!image->valid() || image->width > kMaxImageSide || image->height > kMaxImageSide) {
        Log::Error(Cat("render: a texture of ", image->width, " x ", image->height, " pixels is not valid; not drawn"));
        return 0;
    }
    size_t row = size_t(image->width) * 4;
    std::vector<uint8_t> flipped(image->pixels.size());
    for (int y = 0; y < image->height; y++)
        std::copy_n(image->pixels.begin() + std::ptrdiff_t(size_t(y) * row), row,
                    flipped.begin() + std::ptrdiff_t(size_t(image->height - 1 - y) * row));
    glGenTextures(1, &entry.id);
    glBindTexture(GL_TEXTURE_2D, entry.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return entry.id;
}

void GlTextureCache::Release(const Image* image) {
    auto it = textures_.find(image);
    if (it == textures_.end() || --it->second.users > 0) return;
    if (it->second.id) glDeleteTextures(1, &it->second.id);
    textures_.erase(it);
}

}  // namespace propwash
