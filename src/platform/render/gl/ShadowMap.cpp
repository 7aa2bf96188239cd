#include "platform/render/gl/ShadowMap.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Text.h"

namespace propwash {

std::unique_ptr<ShadowMap> ShadowMap::Create(int size, std::string& error) {
    std::unique_ptr<ShadowMap> map(new ShadowMap());
    map->size_ = std::clamp(size, 16, 8192);
    glGenTextures(1, &map->texture_);
    glBindTexture(GL_TEXTURE_2D, map->texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, map->size_, map->size_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // Linear filtering of a comparing sampler blends four depth tests: cheap soft edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &map->framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, map->framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map->texture_, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = Cat("render: the driver cannot draw into a shadow map of ", map->size_, " texels (framebuffer status ",
                    status, ")");
        return nullptr;
    }
    // Clear it once so that sampling before the first shadow pass reads "lit".
    map->Begin();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return map;
}

ShadowMap::~ShadowMap() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
}

void ShadowMap::Begin() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, size_, size_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

Mat4 ShadowMap::Fit(const CameraView& view, Vec3 direction, float distance, int size) {
    // The slice of the view from the near plane to `distance`, bounded by a sphere.
    float nearD = std::max(view.nearClip, 0.01f);
    float farD = std::clamp(distance, nearD + 0.01f, std::max(view.farClip, nearD + 0.01f));
    float tanY = std::tan(std::clamp(view.fieldOfView, 0.01f, 179.0f) * 0.5f * kDegToRad);
    float tanX = tanY * view.aspect();
    Vec3 corners[8];
    int k = 0;
    for (float d : {nearD, farD})
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                corners[k++] = view.position + view.rotation * Vec3{sx * tanX * d, sy * tanY * d, d};
    Vec3 center;
    for (Vec3 c : corners) center += c * 0.125f;
    float radius = 0;
    for (Vec3 c : corners) radius = std::max(radius, Distance(c, center));
    // Round the radius up a little so small changes of the view do not rescale the map.
    radius = std::ceil(radius * 1.02f + 0.5f);

    Vec3 dir = direction.Normalized();
    if (dir.SqrLength() < 0.5f) dir = {0, -1, 0};
    Quat rotation = Quat::LookRotation(dir, std::fabs(dir.y) > 0.99f ? Vec3::Forward() : Vec3::Up());
    Mat4 lightView = Mat4::TRS({}, rotation).Inverse();

    // Snap the centre, seen from the light, to whole texels.
    Vec3 c = lightView.TransformPoint(center);
    float texel = 2 * radius / float(std::max(size, 1));
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;

    float left = c.x - radius, right = c.x + radius, bottom = c.y - radius, top = c.y + radius;
    float nearZ = c.z - radius - kCasterReach, farZ = c.z + radius;
    Mat4 ortho;
    ortho(0, 0) = 2 / (right - left);
    ortho(0, 3) = -(right + left) / (right - left);
    ortho(1, 1) = 2 / (top - bottom);
    ortho(1, 3) = -(top + bottom) / (top - bottom);
    ortho(2, 2) = 2 / (farZ - nearZ);
    ortho(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return ortho * lightView;
}

Mat4 ShadowMap::TextureMatrix(const Mat4& lightViewProjection) {
    Mat4 bias = Mat4::TRS({0.5f, 0.5f, 0.5f}, {}, {0.5f, 0.5f, 0.5f});
    return bias * lightViewProjection;
}

}  // namespace propwash
