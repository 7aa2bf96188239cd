#include "platform/render/LineEffect.h"

#include "platform/core/Fault.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace propwash {

void LineEffect::Reflect(Fields& f) {
    settings_.Reflect(f);
    f("points", points_)("material", material_);
}

LineDesc LineEffect::Desc() const {
    LineDesc d;
    d.settings = settings_;
    d.points = points_;
    d.material = material_;
    d.transform = &gameObject().transform();
    d.visible = isActiveAndEnabled();
    return d;
}

void LineEffect::Push() {
    if (RenderBackend* r = scene().services().render; r && id_) r->UpdateLine(id_, Desc());
}

void LineEffect::OnEnable() {
    RenderBackend* r = scene().services().render;
    if (!r) return;
    if (!id_) {
        id_ = r->CreateLine(Desc());
        return;
    }
    // Back from being disabled: the same instance, shown again.
    r->SetLineVisible(id_, true);
}

void LineEffect::OnDisable() {
    RenderBackend* r = scene().services().render;
    if (!r || !id_) return;
    r->SetLineVisible(id_, false);
    // A hidden trail holds no points, so it starts afresh when shown again.
    if (settings_.mode == LineMode::Trail) r->ClearTrail(id_);
}

void LineEffect::OnDestroy() {
    if (RenderBackend* r = scene().services().render; r && id_) r->DestroyLine(id_);
    id_ = {};
}

void LineEffect::SetSettings(const LineSettings& settings) {
    settings_ = settings;
    Push();
}

void LineEffect::SetWidth(float start, float end) {
    settings_.startWidth = start;
    settings_.endWidth = end;
    Push();
}

void LineEffect::SetColors(Color start, Color end) {
    settings_.startColor = start;
    settings_.endColor = end;
    Push();
}

void LineEffect::SetEmitting(bool on) {
    settings_.emitting = on;
    Push();
}

void LineEffect::SetMaterial(MaterialRef material) {
    material_ = std::move(material);
    Push();
}

void LineEffect::SetPoints(std::vector<Vec3> points) {
    points_ = std::move(points);
    Push();
}

void LineEffect::SetPoint(int i, Vec3 point) {
    At(points_, i) = point;
    if (RenderBackend* r = scene().services().render; r && id_) r->SetLinePoint(id_, i, point);
}

void LineEffect::Clear() {
    if (RenderBackend* r = scene().services().render; r && id_) r->ClearTrail(id_);
}

int LineEffect::pointCount() const {
    RenderBackend* r = scene().services().render;
    if (r && id_) return r->LinePointCount(id_);
    return settings_.mode == LineMode::Line ? int(points_.size()) : 0;
}

}  // namespace propwash
