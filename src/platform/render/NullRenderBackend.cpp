#include "platform/render/NullRenderBackend.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/core/Transform.h"
#include "platform/render/Image.h"
#include "platform/render/InstancePose.h"

namespace propwash {
NullRenderBackend::NullRenderBackend(int screenWidth, int screenHeight) { SetScreenSize(screenWidth, screenHeight); }

NullRenderBackend::~NullRenderBackend() = default;

void NullRenderBackend::SetScreenSize(int width, int height) {
    width_ = std::clamp(width, 1, kMaxImageSide);
    height_ = std::clamp(height, 1, kMaxImageSide);
}

// ---- renderers --------------------------------------------------------------------

RendererId NullRenderBackend::CreateRenderer(const RendererDesc& desc) {
    return Insert(renderers_, RendererEntry{desc});
}

void NullRenderBackend::UpdateRenderer(RendererId id, const RendererDesc& desc) {
    if (RendererEntry* r = renderers_.Get(id)) r->desc = desc;
}

void NullRenderBackend::DestroyRenderer(RendererId id) { renderers_.Remove(id); }

const RendererDesc* NullRenderBackend::Find(RendererId id) const {
    const RendererEntry* r = renderers_.Find(id);
    return r ? &r->desc : nullptr;
}

// ---- particles --------------------------------------------------------------------

ParticlesId NullRenderBackend::CreateParticles(const ParticleDesc& desc) {
    ParticlesId id{NextId()};
    ParticlesEntry& p = particles_.Add(id, {desc, ParticleSimulation(id.value)});
    p.sim.Configure(desc.settings, desc.emitMesh);
    return id;
}

void NullRenderBackend::UpdateParticles(ParticlesId id, const ParticleDesc& desc) {
    if (ParticlesEntry* p = particles_.Get(id)) {
        p->desc = desc;
        p->sim.Configure(desc.settings, desc.emitMesh);
    }
}

void NullRenderBackend::DestroyParticles(ParticlesId id) { particles_.Remove(id); }

const ParticleSimulation* NullRenderBackend::Find(ParticlesId id) const {
    const ParticlesEntry* p = particles_.Find(id);
    return p ? &p->sim : nullptr;
}

// ---- lines and trails -------------------------------------------------------------

LineId NullRenderBackend::CreateLine(const LineDesc& desc) { return InsertLine(LineEntry{desc, {}}); }

void NullRenderBackend::UpdateLine(LineId id, const LineDesc& desc) {
    if (LineEntry* l = lines_.Get(id)) {
        if (desc.settings.mode != LineMode::Trail) l->trail.Clear();
        l->desc = desc;
        WakeIfShownTrail(*l);
    }
}

void NullRenderBackend::DestroyLine(LineId id) { lines_.Remove(id); }

const LineDesc* NullRenderBackend::Find(LineId id) const {
    const LineEntry* l = lines_.Find(id);
    return l ? &l->desc : nullptr;
}

const TrailSimulation* NullRenderBackend::FindTrail(LineId id) const {
    const LineEntry* l = lines_.Find(id);
    return l && l->desc.settings.mode == LineMode::Trail ? &l->trail : nullptr;
}

// ---- lights and cameras -----------------------------------------------------------

const LightDesc* NullRenderBackend::Find(LightId id) const { return lights_.Find(id); }

const CameraDesc* NullRenderBackend::Find(CameraId id) const { return cameras_.Find(id); }

// ---- frames -----------------------------------------------------------------------

void NullRenderBackend::RenderFrame(float dt) {
    AdvanceEffects(dt);

    RenderStats f;
    f.frames = frame_.frames + 1;
    if (drawCounting_) CountDraws(f);
    // Swapped rather than moved, so that both buffers keep their room from frame to frame.
    f.texts = int(texts_.size());
    std::swap(lastTexts_, texts_);
    texts_.clear();
    f.tints = int(tints_.size());
    std::swap(lastTints_, tints_);
    tints_.clear();
    f.rings = int(rings_.size());
    std::swap(lastRings_, rings_);
    rings_.clear();
    frame_ = f;
}

void NullRenderBackend::CountDraws(RenderStats& f) const {
    int shadowLights = 0;
    for (auto& [id, light] : lights_)
        if (light.enabled && light.settings.shadows != ShadowMode::None) shadowLights++;
    std::vector<const CameraDesc*> order;
    for (auto& [id, c] : cameras_)
        if (c.enabled) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(),
                     [](const CameraDesc* a, const CameraDesc* b) { return a->settings.depth < b->settings.depth; });
    f.camerasDrawn = int(order.size());
    // One walk over each table serves every shadow light and every camera.
    auto camerasSeeing = [&](const auto& desc) {
        int n = 0;
        for (const CameraDesc* c : order)
            if (LayerVisible(c->settings.cullingMask, desc)) n++;
        return n;
    };
    for (auto& [id, entry] : renderers_) {
        const RendererDesc& r = entry.desc;
        if (!r.visible || !r.mesh || r.mesh->empty()) continue;
        if (r.castShadows) f.shadowDrawCalls += shadowLights;
        const int n = camerasSeeing(r);
        f.drawCalls += n;
        f.triangles += int64_t(n) * r.mesh->triangleCount();
    }
    for (auto& [id, p] : particles_)
        if (p.sim.count() > 0) f.drawCalls += camerasSeeing(p.desc);
    for (auto& [id, l] : lines_) {
        const std::size_t points =
            l.desc.settings.mode == LineMode::Trail ? l.trail.points().size() : l.desc.points.size();
        if (l.desc.visible && points >= 2) f.drawCalls += camerasSeeing(l.desc);
    }
}

void NullRenderBackend::DrawText(const ScreenText& text) { texts_.push_back(text); }

void NullRenderBackend::DrawScreenTint(Color tint) {
    if (UsableScreenTint(tint)) tints_.push_back(tint);
}

void NullRenderBackend::DrawScreenRing(const ScreenRing& ring) {
    ScreenRing r = ring;
    if (UsableScreenRing(r)) rings_.push_back(r);
}

bool NullRenderBackend::Capture(const std::string& path, int width, int height) {
    if (width <= 0) width = width_;
    if (height <= 0) height = height_;
    if (width > kMaxImageSide || height > kMaxImageSide) {
        Log::Error(Cat("render: a capture of ", width, " x ", height, " pixels is larger than ", kMaxImageSide,
                       " on a side; ", path, " not written"));
        return false;
    }
    Color background = Color::Black();
    const CameraDesc* first = nullptr;
    for (auto& [id, c] : cameras_)
        if (c.enabled && c.settings.clear == ClearMode::Color && (!first || c.settings.depth < first->settings.depth))
            first = &c;
    if (first) background = first->settings.background;
    background.a = 1;
    return WritePng(Image::Solid(width, height, background), path);
}

}  // namespace propwash
