#pragma once
// LineEffect: a ribbon drawn through points (a tracer's streak) or, in Trail mode,
// left behind the moving object (smoke trails). Disabling it hides it and keeps its
// instance in the renderer until it is destroyed, so a pooled tracer costs nothing to
// bring back; a trail starts afresh when enabled again. Without a render backend it
// only keeps its fields.

#include "platform/core/Component.h"
#include "platform/render/MaterialAsset.h"
#include "platform/render/RenderBackend.h"

namespace propwash {

class LineEffect final : public Component {
    PROPWASH_COMPONENT(LineEffect)
public:
    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    const LineSettings& settings() const { return settings_; }
    void SetSettings(const LineSettings& settings);
    /// m, at the first and the last point.
    void SetWidth(float start, float end);
    void SetColors(Color start, Color end);
    /// Trail: whether the moving object adds points.
    void SetEmitting(bool on);
    void SetMaterial(MaterialRef material);

    /// Line mode: the points, in the object's frame (or the world's with worldSpace).
    const std::vector<Vec3>& points() const { return points_; }
    void SetPoints(std::vector<Vec3> points);
    /// Point `i`, moved in place without building the line again; a wrong index raises
    /// a Fault.
    void SetPoint(int i, Vec3 point);
    /// Drops a trail's points.
    void Clear();
    /// The points the line or trail has now (a trail's only with a backend).
    int pointCount() const;

    LineId lineId() const { return id_; }

private:
    void Push();
    LineDesc Desc() const;

    LineSettings settings_;
    std::vector<Vec3> points_;
    MaterialRef material_;
    LineId id_;
};

}  // namespace propwash
