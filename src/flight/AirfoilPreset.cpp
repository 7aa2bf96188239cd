#include "flight/AirfoilPreset.h"

#include <algorithm>

#include "platform/assets/Assets.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Text.h"

namespace propwash {

namespace {

float Blend(const Curve& clean, const Curve& flaps, float aoa, float flapFactor) {
    float t = std::clamp(flapFactor, 0.0f, 1.0f);
    float a = clean.Evaluate(aoa);
    float b = flaps.Evaluate(aoa);
    return a + (b - a) * t;
}

}  // namespace

Curve AirfoilPreset::FlatCurve() { return Curve::Linear({{-180.0f, 0.0f}, {180.0f, 0.0f}}); }

void AirfoilPreset::Reflect(Fields& f) {
    f("liftCurve", liftCurve)("dragCurve", dragCurve)("liftCurveFlaps", liftCurveFlaps)(
        "dragCurveFlaps", dragCurveFlaps)("performancePlot", performancePlot)("type", type)("clZero", clZero)(
        "clMax", clMax)("clMin", clMin)("maxAngle", maxAngle)("minAngle", minAngle)("cdMin", cdMin)(
        "flapClZero", flapClZero)("flapClMax", flapClMax)("flapClMin", flapClMin)("flapMaxAngle", flapMaxAngle)(
        "flapMinAngle", flapMinAngle)("flapCdMin", flapCdMin)("oswaldCoeff", oswaldCoeff);
}

void AirfoilPreset::OnLoaded() {
    const std::string file = Assets::DisplayFile(assetPath());
    if (!(maxAngle > 0))
        Log::Warning(Cat(file, ": maxAngle ", maxAngle, " is not positive; the lift slope is infinite"));
    const std::pair<const char*, const Curve*> curves[] = {{"liftCurve", &liftCurve},
                                                           {"dragCurve", &dragCurve},
                                                           {"liftCurveFlaps", &liftCurveFlaps},
                                                           {"dragCurveFlaps", &dragCurveFlaps}};
    for (auto [name, curve] : curves)
        if (curve->empty() || curve->startTime() > -180 || curve->endTime() < 180)
            Log::Warning(Cat(file, ": ", name, " covers ", curve->startTime(), "..", curve->endTime(),
                             " degrees, not -180..180; its end values hold beyond"));
}

float AirfoilPreset::Cl(float aoa) const { return liftCurve.Evaluate(aoa); }

float AirfoilPreset::Cl(float aoa, float flapFactor) const { return Blend(liftCurve, liftCurveFlaps, aoa, flapFactor); }

float AirfoilPreset::Cd(float aoa) const { return dragCurve.Evaluate(aoa); }

float AirfoilPreset::Cd(float aoa, float flapFactor) const { return Blend(dragCurve, dragCurveFlaps, aoa, flapFactor); }

float AirfoilPreset::gradient() const { return (clMax - clZero) / (maxAngle * kDegToRad); }

}  // namespace propwash
