#include "platform/render/RenderBackend.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"

namespace propwash {

RenderBackend::~RenderBackend() = default;

void ParticleSettings::Reflect(Fields& f) {
    f("duration", duration)("loop", loop)("lifetime", lifetime)("speed", speed)("speedSpread", speedSpread);
    f("size", size)("endSize", endSize)("color", color)("endColor", endColor)("gravityModifier", gravityModifier);
    f("emissionRate", emissionRate)("maxParticles", maxParticles)("worldSpace", worldSpace)("shape", shape);
    f("radius", radius)("angle", angle);
}

void LineSettings::Reflect(Fields& f) {
    f("mode", mode)("worldSpace", worldSpace)("startWidth", startWidth)("endWidth", endWidth);
    f("startColor", startColor)("endColor", endColor)("time", time)("minVertexDistance", minVertexDistance);
    f("emitting", emitting)("castShadows", castShadows)("receiveShadows", receiveShadows);
}

void LightSettings::Reflect(Fields& f) {
    f("type", type)("color", color)("intensity", intensity)("range", range)("shadows", shadows);
    f("shadowStrength", shadowStrength);
}

void CameraSettings::Reflect(Fields& f) {
    f("fieldOfView", fieldOfView)("nearClip", nearClip)("farClip", farClip)("aspect", aspect)("depth", depth);
    f("cullingMask", cullingMask)("clear", clear)("background", background);
}

void EnvironmentSettings::Reflect(Fields& f) {
    f("skyZenith", skyZenith)("skyHorizon", skyHorizon)("ambient", ambient);
    f("hazeStart", hazeStart)("viewRange", viewRange);
}

void DistinctResources::Add(const MaterialRef& material) {
    if (!material) return;
    materials_.insert(material.get());
    if (material->texture) textures_.insert(material->texture.get());
}

void DistinctResources::WriteTo(RenderStats& stats) const {
    stats.meshes = int(meshes_.size());
    stats.materials = int(materials_.size());
    stats.textures = int(textures_.size());
}

CameraView MakeCameraView(const CameraDesc& camera, int screenWidth, int screenHeight) {
    CameraView v;
    v.position = camera.transform ? camera.transform->position() : camera.position;
    v.rotation = camera.transform ? camera.transform->rotation() : camera.rotation;
    v.fieldOfView = camera.settings.fieldOfView;
    v.nearClip = camera.settings.nearClip;
    v.farClip = camera.settings.farClip;
    v.aspectRatio = camera.settings.aspect;
    v.pixelWidth = screenWidth;
    v.pixelHeight = screenHeight;
    return v;
}

bool UsableScreenTint(Color& tint) {
    float* channels[] = {&tint.r, &tint.g, &tint.b, &tint.a};
    for (float* c : channels) {
        if (!std::isfinite(*c)) return false;
        *c = std::clamp(*c, 0.0f, 1.0f);
    }
    return tint.a > 0;
}

bool UsableScreenRing(ScreenRing& ring) {
    const float numbers[] = {ring.center.x, ring.center.y, ring.radius, ring.width};
    for (float v : numbers)
        if (!std::isfinite(v)) return false;
    ring.width = std::max(ring.width, 0.5f);
    return UsableScreenTint(ring.color);
}

}  // namespace propwash
