#include "game/RangeByAltitude.h"

#include <algorithm>
#include <cmath>

#include "environment/ViewCamera.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Text.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace propwash {

float RangeByAltitude::FarClip(float range, float altitude) {
    const float t = std::clamp(altitude / fullRangeAltitude, 0.0f, 1.0f);
    return range * (altitudeZeroFactor + (1 - altitudeZeroFactor) * t);
}

void RangeByAltitude::OnStart() {
    cam_ = gameObject().Get<Camera>();
    if (!cam_) Log::Error(Cat(gameObject().Path(), ": RangeByAltitude has no camera on its object"));
    maxRange_ = ReadSettingNumber(scene().services().settings, "MaxViewRange", defaultViewRange);
    if (!std::isfinite(maxRange_) || maxRange_ <= 0) {
        Log::Warning(
            Cat(gameObject().Path(), ": view range ", maxRange_, " m is not usable, using ", defaultViewRange));
        maxRange_ = defaultViewRange;
    }
}

void RangeByAltitude::OnFrame() {
    Camera* cam = cam_.get();
    if (!cam) return;
    const float altitude = cam->transform().position().y;
    if (!std::isfinite(altitude)) return;
    const float far = FarClip(maxRange_, altitude);
    if (cam->farClip() != far) cam->SetFarClip(far);
    if (RenderBackend* render = scene().services().render) {
        EnvironmentSettings env = render->environment();
        if (env.viewRange > 0 && env.viewRange != far) {
            env.hazeStart *= far / env.viewRange;
            env.viewRange = far;
            render->SetEnvironment(env);
        }
    }
}

}  // namespace propwash
