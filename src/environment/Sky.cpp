#include "environment/Sky.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"

namespace propwash {
namespace {

float Smooth(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

void Sky::Reflect(Fields& f) {
    f("noonElevation", noonElevation)("hazeFraction", hazeFraction)("dayZenith", dayZenith)("dayHorizon", dayHorizon);
    f("duskHorizon", duskHorizon)("nightZenith", nightZenith)("nightHorizon", nightHorizon)("dayAmbient", dayAmbient);
    f("nightAmbient", nightAmbient)("noonSun", noonSun)("lowSun", lowSun)("sun", sun_);
}

Light* Sky::sun() const { return sun_.get(); }

Vec3 Sky::SunDirection(float hour) const {
    const float theta = 2 * kPi * (hour - 12) / 24;  // 0 at noon
    const float e = noonElevation * kDegToRad;
    return Vec3{-std::sin(theta), std::cos(theta) * std::sin(e), -std::cos(theta) * std::cos(e)}.Normalized();
}

float Sky::SunElevation(float hour) const {
    return std::asin(std::clamp(SunDirection(hour).y, -1.0f, 1.0f)) * kRadToDeg;
}

EnvironmentSettings Sky::EnvironmentAt(float hour, float viewRange) const {
    const float e = SunElevation(hour);
    const float day = Smooth(-6, 10, e);
    // Reddest with the sun just on the horizon, gone by full night and by mid-morning.
    const float red = Smooth(-10, -1, e) * (1 - Smooth(4, 16, e));
    EnvironmentSettings s;
    s.skyZenith = Lerp(nightZenith, dayZenith, day);
    s.skyHorizon = Lerp(Lerp(nightHorizon, dayHorizon, day), duskHorizon, red);
    s.ambient = Lerp(nightAmbient, dayAmbient, day);
    s.viewRange = viewRange;
    s.hazeStart = viewRange * std::clamp(hazeFraction, 0.0f, 1.0f);
    return s;
}

Light& Sky::SunLight() {
    if (Light* l = sun_.get()) return *l;
    GameObject* o = gameObject().transform().Find("Sun") ? &gameObject().transform().Find("Sun")->gameObject()
                                                         : scene().Create("Sun", &gameObject());
    Light* l = o->Get<Light>();
    if (!l) l = o->Add<Light>();
    sun_ = l;
    return *l;
}

void Sky::Apply(float hour, float viewRange) {
    if (!std::isfinite(hour)) {
        Log::Warning(Cat(gameObject().Path(), ": hour is not finite, using noon"));
        hour = 12;
    }
    if (!std::isfinite(viewRange) || viewRange <= 0) {
        Log::Warning(
            Cat(gameObject().Path(), ": view range ", viewRange, " m is not usable, using ", defaultViewRange));
        viewRange = defaultViewRange;
    }
    hour_ = std::fmod(std::fmod(hour, 24.0f) + 24.0f, 24.0f);
    viewRange_ = viewRange;
    if (RenderBackend* r = scene().services().render) r->SetEnvironment(EnvironmentAt(hour_, viewRange_));

    const Vec3 toSun = SunDirection(hour_);
    const float e = SunElevation(hour_);
    Light& sun = SunLight();
    sun.transform().SetRotation(Quat::LookRotation(-toSun, std::fabs(toSun.y) > 0.99f ? Vec3::Forward() : Vec3::Up()));
    LightSettings ls = sun.settings();
    ls.type = LightType::Directional;
    ls.color = Lerp(lowSun, noonSun, Smooth(0, 25, e));
    ls.intensity = Smooth(-2, 8, e);
    ls.shadows = ls.intensity > 0 ? ShadowMode::Soft : ShadowMode::None;
    sun.SetSettings(ls);
    if (Camera* cam = camera_.Get(scene())) cam->SetFarClip(viewRange_);
}

void Sky::OnStart() {
    const Settings* settings = scene().services().settings;
    Apply(ReadSettingNumber(settings, "Hour", 12), ReadSettingNumber(settings, "MaxViewRange", defaultViewRange));
}

void Sky::OnFrame() {
    if (Camera* cam = camera_.Get(scene()); cam && cam->farClip() != viewRange_) cam->SetFarClip(viewRange_);
}

}  // namespace propwash
