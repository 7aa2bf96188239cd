#pragma once
// Sky: the time of day made visible. From the hour (the "Hour" setting, 0 to 24) it sets
// the renderer's sky colours, ambient light and haze, and turns and colours the sun, a
// directional Light on a child object "Sun". The sun rises in the east (+x) at 6, stands
// highest in the south (-z) at noon and sets in the west at 18; dawn and dusk redden the
// horizon and night darkens everything. The view range (the "MaxViewRange" setting)
// sets where the haze is complete, and the main camera's far clip follows it.

#include "environment/ViewCamera.h"
#include "platform/core/Component.h"
#include "platform/render/RenderBackend.h"

namespace propwash {

class Light;

class Sky final : public Component {
    PROPWASH_COMPONENT(Sky)
public:
    static constexpr float defaultViewRange = 12000;  ///< m, without the setting

    void Reflect(Fields& f) override;
    /// Reads the hour and the view range from the settings and applies them.
    void OnStart() override;
    /// Keeps the main camera's far clip at the view range.
    void OnFrame() override;

    /// Sets the sky, the haze and the sun for `hour` (wrapped into 0..24) and `viewRange` m.
    void Apply(float hour, float viewRange);
    /// Unit vector from the ground towards the sun at `hour`.
    Vec3 SunDirection(float hour) const;
    /// Degrees of the sun above the horizon (negative below) at `hour`.
    float SunElevation(float hour) const;
    /// What the renderer is given at `hour` for `viewRange` m.
    EnvironmentSettings EnvironmentAt(float hour, float viewRange) const;

    float hour() const { return hour_; }
    float viewRange() const { return viewRange_; }
    /// The sun light, once made.
    Light* sun() const;

    // Authored.
    float noonElevation = 55;   ///< degrees, the sun's height at noon
    float hazeFraction = 0.3f;  ///< haze starts at this share of the view range
    Color dayZenith{0.20f, 0.40f, 0.78f};
    Color dayHorizon{0.68f, 0.78f, 0.90f};
    Color duskHorizon{0.95f, 0.50f, 0.28f};
    Color nightZenith{0.01f, 0.015f, 0.04f};
    Color nightHorizon{0.04f, 0.05f, 0.09f};
    Color dayAmbient{0.38f, 0.40f, 0.45f};
    Color nightAmbient{0.04f, 0.05f, 0.08f};
    Color noonSun{1.0f, 0.97f, 0.90f};
    Color lowSun{1.0f, 0.55f, 0.30f};

private:
    Light& SunLight();

    ViewCamera camera_;
    Ref<Light> sun_;
    float hour_ = 12;                     ///< h, local time of day
    float viewRange_ = defaultViewRange;  ///< m
};

}  // namespace propwash
