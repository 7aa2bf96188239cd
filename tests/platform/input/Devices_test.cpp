#include "platform/input/Devices.h"

#include <gtest/gtest.h>

namespace propwash {
namespace {

TEST(TiltSensor, AnglesFromGravity) {
    struct Case {
        const char* name;
        Vec3 gravity;  ///< m/s²
        float pitch, roll;
    };
    const Case cases[] = {
        {"lying face up", {0, 0, -9.81f}, 0, 0},
        {"upright, facing the player", {0, -9.81f, 0}, 90, 0},
        {"top edge below the bottom edge", {0, 9.81f, -9.81f}, -45, 0},
        {"right edge down", {9.81f * 0.5f, 0, -9.81f * 0.8660254f}, 0, 30},
        {"left edge down while held upright", {-9.81f * 0.5f, -9.81f * 0.8660254f, 0}, 90, -30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiltSensor t;
        t.available = true;
        t.gravity = c.gravity;
        EXPECT_NEAR(t.PitchDegrees(), c.pitch, 1e-3f);
        EXPECT_NEAR(t.RollDegrees(), c.roll, 1e-3f);
        TiltSensor back;
        back.SetAngles(c.pitch, c.roll);
        EXPECT_NEAR(back.PitchDegrees(), c.pitch, 1e-3f);
        EXPECT_NEAR(back.RollDegrees(), c.roll, 1e-3f);
    }
    TiltSensor falling;
    falling.available = true;
    falling.gravity = {0, 0, -0.2f};
    EXPECT_FALSE(falling.HasReading()) << "too little gravity to tell which way is down";
    EXPECT_EQ(falling.PitchDegrees(), 0);
}

TEST(TouchScreen, PhasesAndMovementAcrossFrames) {
    TouchScreen s;
    s.Begin(4, {10, 10}, 0);
    s.Move(4, {15, 12});
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_EQ(s.touches[0].phase, Touch::Phase::Began) << "a touch that moved in its first frame still began";
    EXPECT_FLOAT_EQ(s.touches[0].delta.x, 5);

    s.BeginFrame();
    EXPECT_EQ(s.touches[0].phase, Touch::Phase::Stationary);
    EXPECT_FLOAT_EQ(s.touches[0].delta.x, 0);
    s.Move(4, {20, 12});
    s.Move(4, {30, 12});
    EXPECT_EQ(s.touches[0].phase, Touch::Phase::Moved);
    EXPECT_FLOAT_EQ(s.touches[0].delta.x, 15);
    EXPECT_FLOAT_EQ(s.touches[0].startPosition.x, 10);

    s.End(4, {30, 12}, 1);
    EXPECT_EQ(s.touches[0].phase, Touch::Phase::Ended) << "kept for the frame it ended in";
    EXPECT_EQ(s.Find(4), nullptr);
    s.BeginFrame();
    EXPECT_TRUE(s.touches.empty());
}

TEST(TouchScreen, TapCounts) {
    struct Tap {
        Vec2 at;      ///< px
        double down;  ///< s
        double up;    ///< s
        int tapCount;
    };
    struct Case {
        const char* name;
        std::vector<Tap> taps;
    };
    const Case cases[] = {
        {"double and triple tap", {{{100, 100}, 0, 0.1, 1}, {{105, 98}, 0.2, 0.3, 2}, {{102, 100}, 0.5, 0.6, 3}}},
        {"too slow", {{{100, 100}, 0, 0.1, 1}, {{100, 100}, 0.5, 0.6, 1}}},
        {"too far", {{{100, 100}, 0, 0.1, 1}, {{200, 100}, 0.2, 0.3, 1}}},
        {"a long press is no tap", {{{100, 100}, 0, 0.9, 1}, {{100, 100}, 1.0, 1.1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchScreen s;
        for (const Tap& t : c.taps) {
            s.Begin(1, t.at, t.down);
            EXPECT_EQ(s.Find(1)->tapCount, t.tapCount);
            s.End(1, t.at, t.up);
            s.BeginFrame();
        }
    }
}

TEST(DeviceNames, ContentNamesMapToControls) {
    EXPECT_EQ(FindKey("Space"), Key::Space);
    EXPECT_EQ(FindKey("0"), Key::Digit0);
    EXPECT_EQ(FindKey("space"), std::nullopt) << "names are exact";
    EXPECT_EQ(Name(Key::LeftShift), "LeftShift");
    EXPECT_EQ(FindGamepadAxis("TriggerRight"), GamepadAxis::TriggerRight);
    EXPECT_EQ(FindGamepadButton("DPadUp"), GamepadButton::DPadUp);
    EXPECT_EQ(FindMouseButton("Middle"), MouseButton::Middle);
    for (std::size_t i = 0; i < static_cast<std::size_t>(Key::Count); ++i)
        EXPECT_EQ(FindKey(Name(static_cast<Key>(i))), static_cast<Key>(i)) << Name(static_cast<Key>(i));
}

}  // namespace
}  // namespace propwash
