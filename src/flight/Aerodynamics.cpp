#include "flight/Aerodynamics.h"

#include <algorithm>
#include <cmath>

namespace propwash {

float Aerodynamics::GetTemperature(float alt, float sealLvlTemp) { return sealLvlTemp - temperatureLapseRate * alt; }

float Aerodynamics::GetPressure(float alt, float seaLvlTemp) {
    float base = 1.0f + (-temperatureLapseRate / (seaLvlTemp + kelvin)) * alt;
    // Above the altitude where the layer reaches absolute zero the base turns
    // negative and its fractional power has no value: there is no air left.
    // The negated test also catches a NaN base (sea level at absolute zero).
    if (!(base > 0.0f)) return 0.0f;
    return SeaLvlPressure * std::pow(base, pressureExponent);
}

float Aerodynamics::GetAirDensity(float temp, float press) {
    float absolute = temp + kelvin;
    if (!(absolute > 0.0f)) return 0.0f;
    return press / (absolute * airConstant);
}

Vec3 Aerodynamics::ComputeLift(Vec3 velocity, Vec3 wingDir, float dens, float surface, float cl, float dmg) {
    // Below 0 a burning part keeps losing integrity; it must not get its lift back.
    float integrity = std::clamp(dmg, 0.0f, 1.0f);
    float integrity2 = integrity * integrity;
    Vec3 normal = Cross(wingDir.Normalized(), velocity.Normalized()).Normalized();
    float v2 = velocity.SqrLength();
    return normal * (-0.5f * dens * v2 * surface * cl * (integrity2 * integrity2));
}

Vec3 Aerodynamics::ComputeDrag(Vec3 velocity, float dens, float surface, float cd, float dmg) {
    float integrity = std::clamp(dmg, 0.0f, 1.0f);
    Vec3 flow = velocity.Normalized();
    float v2 = velocity.SqrLength();
    float damageFactor = maxDrag - (maxDrag - 1.0f) * integrity;
    return flow * (-0.5f * dens * v2 * surface * cd * damageFactor);
}

Vec3 Aerodynamics::ComputeLiftAndDrag(const Airflow& flow, Vec3 span, float dens, float surface, float cl, float cd,
                                      float dmg) {
    // The same operations in the same order as the two functions above, so that the sum
    // keeps their bits.
    float integrity = std::clamp(dmg, 0.0f, 1.0f);
    float integrity2 = integrity * integrity;
    Vec3 normal = Cross(span, flow.direction).Normalized();
    Vec3 lift = normal * (-0.5f * dens * flow.speedSq * surface * cl * (integrity2 * integrity2));
    float damageFactor = maxDrag - (maxDrag - 1.0f) * integrity;
    return lift + flow.direction * (-0.5f * dens * flow.speedSq * surface * cd * damageFactor);
}

float Aerodynamics::MaxDeflection(float speed, float effSpeed, float maxAngle) {
    float ratio = (effSpeed * effSpeed) / (speed * speed);
    // At or below the effective speed (speed 0 included, where the ratio is
    // infinite or NaN) full deflection is allowed.
    if (!(ratio < 1.0f)) return std::fabs(maxAngle);
    float s = std::clamp(std::sin(std::fabs(maxAngle) * kDegToRad) * ratio, -1.0f, 1.0f);
    return std::asin(s) * kRadToDeg;
}

}  // namespace propwash
