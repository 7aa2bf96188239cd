#include "flight/Aerodynamics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/Approx.h"

namespace propwash {
namespace {

using A = Aerodynamics;

// The flight data's order of calls: temperature and pressure at the altitude from the
// same sea-level temperature, then density from those two.
float DensityAt(float alt, float seaLvlTemp) {
    return A::GetAirDensity(A::GetTemperature(alt, seaLvlTemp), A::GetPressure(alt, seaLvlTemp));
}

TEST(Atmosphere, LapseRateLayerByAltitude) {
    // Reference values worked out in double precision from the lapse-rate layer.
    struct Case {
        float alt, seaLvlTemp;    // m, °C
        float temp, press, dens;  // °C, Pa, kg/m³
    } cases[] = {
        {0, 15, 15.0f, 101325.0f, 1.225226f},
        {1000, 15, 8.5f, 89886.62f, 1.111996f},
        {5000, 15, -17.5f, 54057.91f, 0.736769f},
        {10000, 15, -50.0f, 26476.01f, 0.413403f},
        {3000, -10, -29.5f, 67635.17f, 0.967218f},  // a winter day: the cold air is denser
        {2000, 30, 17.0f, 80497.59f, 0.966670f},
        {-400, 15, 17.6f, 106217.82f, 1.272904f},  // below sea level: warmer and denser
        {0, -20, -20.0f, 101325.0f, 1.394623f},    // sea-level pressure whatever the temperature
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alt " << c.alt << " m, sea level " << c.seaLvlTemp << " °C");
        EXPECT_NEAR(A::GetTemperature(c.alt, c.seaLvlTemp), c.temp, 1e-3f);
        EXPECT_NEAR(A::GetPressure(c.alt, c.seaLvlTemp), c.press, c.press * 2e-5f);
        EXPECT_NEAR(DensityAt(c.alt, c.seaLvlTemp), c.dens, c.dens * 2e-5f);
    }
}

TEST(Atmosphere, StaysCloseToThePublishedStandardAtmosphere) {
    // Standard atmosphere tables (15 °C at sea level); the 5.25 exponent rounds the
    // exact one, so a few tenths of a percent apart at most below the tropopause.
    struct Case {
        float alt, press, dens;
    } cases[] = {{0, 101325, 1.2250f}, {2000, 79495, 1.0066f}, {5000, 54020, 0.7364f}, {10000, 26436, 0.4135f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(A::GetPressure(c.alt, 15), c.press, c.press * 0.002f) << c.alt << " m";
        EXPECT_NEAR(DensityAt(c.alt, 15), c.dens, c.dens * 0.002f) << c.alt << " m";
    }
}

TEST(Atmosphere, NoAirAboveTheLayersCeiling) {
    // For 15 °C the layer reaches absolute zero at about 44 330 m; above it the
    // barometric power has no real value. Pressure and density end at 0, never NaN.
    for (float alt : {44330.8f, 50000.0f, 1e7f}) {
        float p = A::GetPressure(alt, 15);
        float rho = DensityAt(alt, 15);
        EXPECT_EQ(p, 0.0f) << alt;
        EXPECT_EQ(rho, 0.0f) << alt;
    }
    EXPECT_GT(A::GetPressure(44000, 15), 0.0f) << "still some air just below the ceiling";
    EXPECT_EQ(A::GetAirDensity(-273.15f, 101325), 0.0f) << "no division by a zero absolute temperature";
    EXPECT_TRUE(std::isfinite(A::GetPressure(0, -273.15f)));
}

struct ForceCase {
    const char* what;
    Vec3 velocity;  // m/s
    Vec3 wingDir;
    float dens, surface, coeff, dmg;
    Vec3 lift, drag;  // N
};

TEST(AeroForces, LiftAndDragAtKnownConditions) {
    const Vec3 v{0, 0, 100}, right{1, 0, 0};
    const ForceCase cases[] = {
        {"intact wing in level flight", v, right, 1.225f, 1, 1, 1, {0, 6125, 0}, {0, 0, -122.5f}},
        {"half destroyed: lift / 16, drag x 2", v, right, 1.225f, 1, 1, 0.5f, {0, 382.8125f, 0}, {0, 0, -245}},
        {"destroyed: no lift, drag x 3", v, right, 1.225f, 1, 1, 0, {0, 0, 0}, {0, 0, -367.5f}},
        {"integrity below 0 behaves as 0", v, right, 1.225f, 1, 1, -1, {0, 0, 0}, {0, 0, -367.5f}},
        {"integrity above 1 behaves as 1", v, right, 1.225f, 1, 1, 1.5f, {0, 6125, 0}, {0, 0, -122.5f}},
        {"negative coefficient pushes down", v, right, 1.225f, 1, -1, 1, {0, -6125, 0}, {0, 0, 122.5f}},
        {"span length does not scale the force", v, {3, 0, 0}, 1.225f, 1, 1, 1, {0, 6125, 0}, {0, 0, -122.5f}},
        {"force grows with V squared, area and density", {0, 0, 50}, right, 0.5f, 4, 1, 1, {0, 2500, 0}, {0, 0, -50}},
        {"heading +x, right wing along -z", {100, 0, 0}, {0, 0, -1}, 1.225f, 1, 1, 1, {0, 6125, 0}, {-122.5f, 0, 0}},
        {"inverted: span to the left, lift points down",
         v,
         {-1, 0, 0},
         1.225f,
         1,
         1,
         1,
         {0, -6125, 0},
         {0, 0, -122.5f}},
        {"standing still: no force", {0, 0, 0}, right, 1.225f, 1, 1, 1, {0, 0, 0}, {0, 0, 0}},
        {"flow along the span: no lift", {50, 0, 0}, right, 1.225f, 1, 1, 1, {0, 0, 0}, {-30.625f, 0, 0}},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The drag coefficient is the lift one / 50 throughout, as in the first case.
        EXPECT_NEAR3(A::ComputeLift(c.velocity, c.wingDir, c.dens, c.surface, c.coeff, c.dmg), c.lift, 1e-3f);
        EXPECT_NEAR3(A::ComputeDrag(c.velocity, c.dens, c.surface, c.coeff * 0.02f, c.dmg), c.drag, 1e-4f);
        // The strips' combined form must keep the bits of the sum, or a wing's forces drift.
        const Vec3 sum = A::ComputeLift(c.velocity, c.wingDir, c.dens, c.surface, c.coeff, c.dmg) +
                         A::ComputeDrag(c.velocity, c.dens, c.surface, c.coeff * 0.02f, c.dmg);
        EXPECT_EQ(A::ComputeLiftAndDrag(A::Airflow(c.velocity), c.wingDir.Normalized(), c.dens, c.surface, c.coeff,
                                        c.coeff * 0.02f, c.dmg),
                  sum);
    }
}

TEST(AeroForces, LiftIsNormalToFlowAndSpanWhateverTheAttitude) {
    // A descending, sideslipping element: lift stays perpendicular to both the flow
    // and the span, on the upper side, with the full magnitude of the dynamic pressure.
    const Vec3 velocity{-7, -12, 90};
    const Vec3 span{1, 0, 0.05f};
    Vec3 lift = A::ComputeLift(velocity, span, 1.1f, 2, 0.8f, 1);
    Vec3 drag = A::ComputeDrag(velocity, 1.1f, 2, 0.03f, 1);
    float q = 0.5f * 1.1f * velocity.SqrLength();
    EXPECT_NEAR(Dot(lift.Normalized(), velocity.Normalized()), 0, 1e-6f);
    EXPECT_NEAR(Dot(lift.Normalized(), span.Normalized()), 0, 1e-6f);
    EXPECT_GT(lift.y, 0);
    EXPECT_NEAR(lift.Length(), q * 2 * 0.8f, 0.05f);
    EXPECT_NEAR3(drag, velocity.Normalized() * (-q * 2 * 0.03f), 1e-3f);
}

TEST(AeroForces, MaxDeflectionKeepsTheLoadOfFullDeflectionAtEffSpeed) {
    struct Case {
        float speed, effSpeed, maxAngle, expected;  // m/s, m/s, °, °
        const char* what;
    } cases[] = {
        {100, 80, 20, 12.644016f, "above the effective speed"},
        {100, 80, -20, 12.644016f, "the sign of the limit is ignored"},
        {200, 80, 60, 7.964763f, "a large limit at high speed"},
        {80, 80, 20, 20, "at the effective speed: full deflection"},
        {50, 80, 20, 20, "below the effective speed: full deflection, not NaN"},
        {0, 80, 20, 20, "standing still"},
        {0, 0, 20, 20, "standing still without an effective speed"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(A::MaxDeflection(c.speed, c.effSpeed, c.maxAngle), c.expected, 1e-3f) << c.what;

    // Above effSpeed, sin(deflection) * speed² is what full deflection gives at effSpeed.
    for (float speed : {90.0f, 120.0f, 150.0f}) {
        float d = A::MaxDeflection(speed, 80, 25);
        EXPECT_NEAR(std::sin(d * kDegToRad) * speed * speed, std::sin(25 * kDegToRad) * 80 * 80, 1.0f) << speed;
    }
}

}  // namespace
}  // namespace propwash
