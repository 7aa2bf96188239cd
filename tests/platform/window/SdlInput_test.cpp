#include "platform/window/SdlInput.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/input/Devices.h"
#include "platform/input/InputBindings.h"
#include "platform/input/VirtualInput.h"

namespace propwash {
namespace {

constexpr int kWidth = 1000;  ///< px, the window in these tests
constexpr int kHeight = 500;  ///< px

// ---- events made by hand, as SDL would deliver them ---------------------------------------

SDL_Event KeyEvent(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    return e;
}

SDL_Event AxisEvent(SDL_GameControllerAxis axis, Sint16 value, SDL_JoystickID which = 0) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

SDL_Event PadButtonEvent(SDL_GameControllerButton button, bool down, SDL_JoystickID which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = which;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event RemovedEvent(SDL_JoystickID which) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = which;
    return e;
}

/// `x`, `y`: 0..1 of the window from its top-left corner.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y, Uint32 ms = 0, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.timestamp = ms;
    return e;
}

SDL_Event MotionEvent(int x, int y, int xrel, int yrel, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}

/// The shipped bindings driven through SdlInput, a frame at a time as the window does it.
struct Rig {
    LogCapture log;
    Devices devices;
    SdlInput sdl;
    InputBindings bindings;
    VirtualInput input;

    Rig() {
        Assets assets(std::string(PROPWASH_SOURCE_DIR) + "/content");
        EXPECT_TRUE(bindings.Load(assets, "input/default")) << log.Dump();
    }
    bool Feed(const SDL_Event& e) { return sdl.Feed(e, devices, kWidth, kHeight); }
    void Frame(float dt) {
        bindings.Apply(devices, input, dt);
        input.NewFrame();
        devices.BeginFrame();
    }
};

/// |x| past the dead zone, rescaled and raised to the curve's power, keeping the sign:
/// the response an analog binding is documented to give.
float Shaped(float x, float deadZone, float exponent) {
    float a = std::fabs(x);
    if (a <= deadZone) return 0;
    return std::copysign(std::pow((a - deadZone) / (1 - deadZone), exponent), x);
}

// ---- one virtual axis from every kind of device ------------------------------------------

struct DeviceCase {
    const char* name;
    const char* axis;
    std::function<void(Rig&)> act;  ///< what the player does during one 0.1 s frame
    float expected;
};

// The stick's sign is the same on every device: a key, a gamepad stick and a finger
// dragged on the screen agree on which way is "nose down" and "bank right", and each
// comes through the dead zone and curve that default.json gives it.
TEST(SdlInputBindings, KeysSticksAndTouchDragsDriveTheSameAxes) {
    // Gamepad sticks: dead zone 0.12 and power 1.5. The touch stick: dead zone 0.1,
    // power 1.5, full deflection at 0.15 of the shorter side (75 px of 500).
    const float halfStick = 16384 / 32767.0f;
    const DeviceCase cases[] = {
        {"D key (ramps at 3/s)", "Roll", [](Rig& r) { r.Feed(KeyEvent(SDL_SCANCODE_D, true)); }, 0.3f},
        {"left arrow", "Roll", [](Rig& r) { r.Feed(KeyEvent(SDL_SCANCODE_LEFT, true)); }, -0.3f},
        {"W key pushes the nose down", "Pitch", [](Rig& r) { r.Feed(KeyEvent(SDL_SCANCODE_W, true)); }, -0.3f},
        {"stick half right", "Roll", [](Rig& r) { r.Feed(AxisEvent(SDL_CONTROLLER_AXIS_LEFTX, 16384)); },
         Shaped(halfStick, 0.12f, 1.5f)},
        {"stick fully left", "Roll", [](Rig& r) { r.Feed(AxisEvent(SDL_CONTROLLER_AXIS_LEFTX, -32768)); }, -1},
        {"stick inside the dead zone", "Roll", [](Rig& r) { r.Feed(AxisEvent(SDL_CONTROLLER_AXIS_LEFTX, 3000)); }, 0},
        {"stick pushed away (SDL y up is negative)", "Pitch",
         [](Rig& r) { r.Feed(AxisEvent(SDL_CONTROLLER_AXIS_LEFTY, -16384)); }, -Shaped(halfStick, 0.12f, 1.5f)},
        {"finger dragged 37.5 px right in the left half", "Roll",
         [](Rig& r) {
             r.Feed(FingerEvent(SDL_FINGERDOWN, 5, 0.2f, 0.5f));
             r.Feed(FingerEvent(SDL_FINGERMOTION, 5, 0.2f + 37.5f / (kWidth - 1), 0.5f));
         },
         Shaped(0.5f, 0.1f, 1.5f)},
        {"finger dragged up pushes the nose down", "Pitch",
         [](Rig& r) {
             r.Feed(FingerEvent(SDL_FINGERDOWN, 5, 0.2f, 0.5f));
             r.Feed(FingerEvent(SDL_FINGERMOTION, 5, 0.2f, 0.5f - 75.0f / (kHeight - 1)));
         },
         -1},
        {"finger in the right half is not the stick", "Roll",
         [](Rig& r) {
             r.Feed(FingerEvent(SDL_FINGERDOWN, 5, 0.8f, 0.5f));
             r.Feed(FingerEvent(SDL_FINGERMOTION, 5, 0.9f, 0.5f));
         },
         0},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.act(rig);
        rig.Frame(0.1f);
        EXPECT_NEAR(rig.input.GetAxis(c.axis), c.expected, 1e-4f);
        EXPECT_EQ(rig.log.Count(LogLevel::Error), 0) << rig.log.Dump();
    }
}

// The throttle is a lever: the keys and the shoulders move it and it stays put.
TEST(SdlInputBindings, ThrottleKeysAndShouldersMoveALeverThatHolds) {
    struct Lever {
        const char* name;
        std::function<SDL_Event(bool down)> up, cut;  ///< the two controls, going down or up
    };
    auto keys = [](SDL_Scancode up, SDL_Scancode cut) {
        return std::pair{[=](bool down) { return KeyEvent(up, down); }, [=](bool down) { return KeyEvent(cut, down); }};
    };
    auto [xUp, zCut] = keys(SDL_SCANCODE_X, SDL_SCANCODE_Z);
    auto [eqUp, minusCut] = keys(SDL_SCANCODE_EQUALS, SDL_SCANCODE_MINUS);
    auto [kpUp, kpCut] = keys(SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_KP_MINUS);
    const Lever levers[] = {
        {"X / Z", xUp, zCut},
        {"= / -", eqUp, minusCut},
        {"keypad + / -", kpUp, kpCut},
        {"right / left shoulder", [](bool down) { return PadButtonEvent(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, down); },
         [](bool down) { return PadButtonEvent(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, down); }},
    };
    for (const Lever& lever : levers) {
        SCOPED_TRACE(lever.name);
        Rig rig;
        rig.Feed(lever.up(true));
        rig.Frame(1);
        EXPECT_NEAR(rig.input.GetAxis("Throttle"), 0.5f, 1e-5f) << "0.5 per second";
        rig.Feed(lever.up(false));
        rig.Frame(1);
        EXPECT_NEAR(rig.input.GetAxis("Throttle"), 0.5f, 1e-5f) << "let go, the lever stays";
        rig.Feed(lever.cut(true));
        rig.Frame(0.5f);
        EXPECT_NEAR(rig.input.GetAxis("Throttle"), 0.25f, 1e-5f);
        rig.Frame(1);
        EXPECT_EQ(rig.input.GetAxis("Throttle"), 0) << "and stops at idle";
    }
}

TEST(SdlInputBindings, F12AndPrintScreenTakeAScreenshot) {
    for (SDL_Scancode code : {SDL_SCANCODE_F12, SDL_SCANCODE_PRINTSCREEN}) {
        Rig rig;
        rig.Feed(KeyEvent(code, true));
        rig.Frame(0.02f);
        EXPECT_TRUE(rig.input.GetButtonDown("Screenshot")) << SDL_GetScancodeName(code);
    }
}

// ---- device conventions -----------------------------------------------------------------

TEST(SdlInputKeyboard, RepeatsAreNotNewPressesAndLostFocusLetsGo) {
    Devices d;
    SdlInput sdl;
    EXPECT_TRUE(sdl.Feed(KeyEvent(SDL_SCANCODE_W, true), d, kWidth, kHeight));
    EXPECT_TRUE(d.keyboard[Key::W].pressed);
    d.BeginFrame();
    EXPECT_FALSE(sdl.Feed(KeyEvent(SDL_SCANCODE_W, true, true), d, kWidth, kHeight));
    EXPECT_TRUE(d.keyboard[Key::W].held);
    EXPECT_FALSE(d.keyboard[Key::W].pressed) << "a repeat is not a press";

    // Another window takes the keyboard while W is down: its release never comes.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_TRUE(sdl.Feed(focus, d, kWidth, kHeight));
    EXPECT_FALSE(d.keyboard[Key::W].held);
    EXPECT_TRUE(d.keyboard[Key::W].released);
}

TEST(SdlInputKeyboard, KeysAreReadByTheirPlaceNotTheirLetter) {
    // An AZERTY keyboard's A key sends the Q scancode with the 'a' keycode; the
    // binding on "Q" (left rudder) is what its place on the keyboard means.
    Devices d;
    SdlInput sdl;
    SDL_Event e = KeyEvent(SDL_SCANCODE_Q, true);
    e.key.keysym.sym = SDLK_a;
    sdl.Feed(e, d, kWidth, kHeight);
    EXPECT_TRUE(d.keyboard[Key::Q].held);
    EXPECT_FALSE(d.keyboard[Key::A].held);
    EXPECT_TRUE(sdl.Feed(KeyEvent(SDL_SCANCODE_KP_9, true), d, kWidth, kHeight));
    EXPECT_TRUE(d.keyboard[Key::Keypad9].held);
    EXPECT_FALSE(sdl.Feed(KeyEvent(SDL_SCANCODE_F20, true), d, kWidth, kHeight)) << "no such Key: not used";
}

TEST(SdlInputMouse, CoordinatesFlipToBottomLeftYUp) {
    Devices d;
    SdlInput sdl;
    EXPECT_TRUE(sdl.Feed(MotionEvent(10, 0, 4, 3), d, kWidth, kHeight));
    EXPECT_TRUE(d.mouse.present);
    EXPECT_EQ(d.mouse.position, Vec2(10, kHeight - 1)) << "SDL's top row is our highest";
    EXPECT_EQ(d.mouse.motion, Vec2(4, -3)) << "moving down the screen is negative y";
    sdl.Feed(MotionEvent(999, kHeight - 1, 1, 1), d, kWidth, kHeight);
    EXPECT_EQ(d.mouse.position, Vec2(999, 0));
    EXPECT_EQ(d.mouse.motion, Vec2(5, -4)) << "motion adds up over a frame";

    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.x = 100;
    click.button.y = 400;
    EXPECT_TRUE(sdl.Feed(click, d, kWidth, kHeight));
    EXPECT_TRUE(d.mouse[MouseButton::Right].held);
    EXPECT_EQ(d.mouse.position, Vec2(100, 99));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    sdl.Feed(wheel, d, kWidth, kHeight);
    wheel.wheel.y = 0;
    wheel.wheel.preciseY = 0.5f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    sdl.Feed(wheel, d, kWidth, kHeight);
    EXPECT_FLOAT_EQ(d.mouse.wheel.y, 1.5f) << "a flipped wheel turned away reads towards the user";

    // SDL also reports fingers as a mouse; they come in as touches instead.
    d.BeginFrame();
    EXPECT_FALSE(sdl.Feed(MotionEvent(500, 250, 9, 9, SDL_TOUCH_MOUSEID), d, kWidth, kHeight));
    EXPECT_EQ(d.mouse.motion, Vec2(0, 0));
}

// On a high-DPI screen SDL gives the mouse in points while the drawable and the
// devices count pixels: the point at the window's bottom-right corner is the
// drawable's bottom-right pixel.
TEST(SdlInputMouse, PointsBecomePixelsOnAHighDensityScreen) {
    Devices d;
    SdlInput sdl;
    const float scale = 2;
    const int points = kHeight / 2;  // the window's height in points
    EXPECT_TRUE(sdl.Feed(MotionEvent(kWidth / 2 - 1, points - 1, 3, -2), d, kWidth, kHeight, scale));
    EXPECT_EQ(d.mouse.position, Vec2(kWidth - 2, 1));
    EXPECT_EQ(d.mouse.motion, Vec2(6, 4)) << "movements are pixels too, like positions";
    sdl.Feed(MotionEvent(0, 0, 0, 0), d, kWidth, kHeight, scale);
    EXPECT_EQ(d.mouse.position, Vec2(0, kHeight - 1));
}

TEST(SdlInputGamepad, AxesReachTheDevicesConvention) {
    struct AxisCase {
        SDL_GameControllerAxis sdlAxis;
        Sint16 value;
        GamepadAxis axis;
        float expected;
    };
    const AxisCase cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, GamepadAxis::LeftX, -1},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, GamepadAxis::LeftX, 1},
        {SDL_CONTROLLER_AXIS_LEFTX, 0, GamepadAxis::LeftX, 0},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, GamepadAxis::LeftY, 1},  // pushed away
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, GamepadAxis::LeftY, -1},  // pulled back
        {SDL_CONTROLLER_AXIS_RIGHTX, 16384, GamepadAxis::RightX, 16384 / 32767.0f},
        {SDL_CONTROLLER_AXIS_RIGHTY, -16384, GamepadAxis::RightY, 16384 / 32767.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, GamepadAxis::TriggerLeft, 1},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0, GamepadAxis::TriggerRight, 0},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -5, GamepadAxis::TriggerRight, 0},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(std::string(Name(c.axis)) + " at " + std::to_string(c.value));
        Devices d;
        SdlInput sdl;
        EXPECT_TRUE(sdl.Feed(AxisEvent(c.sdlAxis, c.value), d, kWidth, kHeight));
        EXPECT_TRUE(d.gamepad.connected);
        EXPECT_FLOAT_EQ(d.gamepad[c.axis], c.expected);
    }
}

TEST(SdlInputGamepad, TheFirstControllerDrivesAndTheNextTakesOverWhenItGoes) {
    Devices d;
    SdlInput sdl;
    auto feed = [&](const SDL_Event& e) { return sdl.Feed(e, d, kWidth, kHeight); };
    EXPECT_TRUE(feed(AxisEvent(SDL_CONTROLLER_AXIS_LEFTX, 32767, 3)));
    EXPECT_TRUE(feed(PadButtonEvent(SDL_CONTROLLER_BUTTON_A, true, 3)));
    EXPECT_FALSE(feed(AxisEvent(SDL_CONTROLLER_AXIS_LEFTX, -32768, 8))) << "a second pad does not fight the first";
    EXPECT_FLOAT_EQ(d.gamepad[GamepadAxis::LeftX], 1);
    EXPECT_TRUE(d.gamepad[GamepadButton::A].held);

    EXPECT_TRUE(feed(RemovedEvent(3)));
    EXPECT_TRUE(d.gamepad.connected) << "the second pad takes over";
    EXPECT_FLOAT_EQ(d.gamepad[GamepadAxis::LeftX], 0) << "nothing of the first pad stays deflected";
    EXPECT_FALSE(d.gamepad[GamepadButton::A].held);
    EXPECT_TRUE(d.gamepad.buttons[static_cast<std::size_t>(GamepadButton::A)].released);
    EXPECT_TRUE(feed(AxisEvent(SDL_CONTROLLER_AXIS_LEFTX, -32768, 8)));
    EXPECT_FLOAT_EQ(d.gamepad[GamepadAxis::LeftX], -1);

    EXPECT_TRUE(feed(RemovedEvent(8)));
    EXPECT_FALSE(d.gamepad.connected);
    EXPECT_EQ(sdl.controllerCount(), 0u);
}

TEST(SdlInputGamepad, APlugThatCannotBeOpenedIsAWarning) {
    LogCapture log;
    Log::SetStderr(false);
    Devices d;
    SdlInput sdl;
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = 0;
    EXPECT_FALSE(sdl.Feed(added, d, kWidth, kHeight));  // SDL is not initialised here
    Log::SetStderr(true);
    EXPECT_EQ(log.Count(LogLevel::Warning, "game controller 0 could not be opened"), 1) << log.Dump();
    EXPECT_FALSE(d.gamepad.connected);
}

TEST(SdlInputTouch, FingersBecomeTouchesInPixels) {
    Devices d;
    SdlInput sdl;
    auto feed = [&](const SDL_Event& e) { return sdl.Feed(e, d, kWidth, kHeight); };
    EXPECT_TRUE(feed(FingerEvent(SDL_FINGERDOWN, 77, 0, 0, 1000)));
    EXPECT_TRUE(feed(FingerEvent(SDL_FINGERDOWN, 78, 1, 1, 1100)));
    ASSERT_EQ(d.touch.touches.size(), 2u);
    const Touch& a = d.touch.touches[0];
    const Touch& b = d.touch.touches[1];
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.position, Vec2(0, kHeight - 1)) << "SDL's top-left is our top-left";
    EXPECT_EQ(b.position, Vec2(kWidth - 1, 0));
    EXPECT_DOUBLE_EQ(b.beganTime, 1.1);

    int first = a.id;

    d.BeginFrame();
    EXPECT_TRUE(feed(FingerEvent(SDL_FINGERMOTION, 77, 0.5f, 0, 1200)));
    const Touch* moved = d.touch.Find(first);
    ASSERT_NE(moved, nullptr);
    EXPECT_FLOAT_EQ(moved->position.x, 0.5f * (kWidth - 1));
    EXPECT_EQ(moved->phase, Touch::Phase::Moved);
    EXPECT_TRUE(feed(FingerEvent(SDL_FINGERUP, 77, 0.5f, 0, 1300)));
    EXPECT_EQ(d.touch.Find(first), nullptr) << "lifted";
    EXPECT_FALSE(feed(FingerEvent(SDL_FINGERMOTION, 77, 0.6f, 0, 1400))) << "a lifted finger moves nothing";
    EXPECT_FALSE(feed(FingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 0, SDL_MOUSE_TOUCHID)))
        << "the mouse as a finger is the mouse";
    EXPECT_EQ(d.touch.touches.size(), 2u);
}

TEST(SdlInputTilt, TheAccelerometerIsGravityOnTheScreenAsHeld) {
    constexpr float g = SDL_STANDARD_GRAVITY;
    struct TiltCase {
        const char* name;
        int orientation;
        float reading[3];   ///< m/s², what SDL reports in the device's portrait frame
        float pitch, roll;  ///< degrees, as Devices reads them
    };
    const TiltCase cases[] = {
        {"lying face up", SDL_ORIENTATION_PORTRAIT, {0, 0, g}, 0, 0},
        {"upright, portrait", SDL_ORIENTATION_PORTRAIT, {0, g, 0}, 90, 0},
        {"portrait, right edge down", SDL_ORIENTATION_UNKNOWN, {-g, 0, 0}, 0, 90},
        {"upright, landscape with the device's right side up", SDL_ORIENTATION_LANDSCAPE, {g, 0, 0}, 90, 0},
        {"upright, landscape the other way", SDL_ORIENTATION_LANDSCAPE_FLIPPED, {-g, 0, 0}, 90, 0},
        {"landscape, screen's right edge down", SDL_ORIENTATION_LANDSCAPE, {0, g, 0}, 0, 90},
        {"upside-down portrait", SDL_ORIENTATION_PORTRAIT_FLIPPED, {0, -g, 0}, 90, 0},
    };
    for (const TiltCase& c : cases) {
        SCOPED_TRACE(c.name);
        Devices d;
        SdlInput sdl;
        sdl.WatchAccelerometer(4, d);
        sdl.SetOrientation(c.orientation);
        SDL_Event e{};
        e.type = SDL_SENSORUPDATE;
        e.sensor.which = 4;
        std::copy(c.reading, c.reading + 3, e.sensor.data);
        EXPECT_TRUE(sdl.Feed(e, d, kWidth, kHeight));
        EXPECT_NEAR(d.tilt.PitchDegrees(), c.pitch, 1e-3f);
        EXPECT_NEAR(d.tilt.RollDegrees(), c.roll, 1e-3f);

        e.sensor.which = 5;  // a gyroscope, say
        e.sensor.data[0] = e.sensor.data[1] = e.sensor.data[2] = 0;
        EXPECT_FALSE(sdl.Feed(e, d, kWidth, kHeight));
        EXPECT_TRUE(d.tilt.HasReading()) << "other sensors leave the tilt alone";
    }
}

TEST(SdlInputTilt, DisplayEventsTurnTheFrame) {
    Devices d;
    SdlInput sdl;
    sdl.WatchAccelerometer(4, d);
    SDL_Event turn{};
    turn.type = SDL_DISPLAYEVENT;
    turn.display.event = SDL_DISPLAYEVENT_ORIENTATION;
    turn.display.data1 = SDL_ORIENTATION_LANDSCAPE;
    EXPECT_TRUE(sdl.Feed(turn, d, kWidth, kHeight));
    SDL_Event e{};
    e.type = SDL_SENSORUPDATE;
    e.sensor.which = 4;
    e.sensor.data[0] = SDL_STANDARD_GRAVITY;
    sdl.Feed(e, d, kWidth, kHeight);
    EXPECT_NEAR(d.tilt.PitchDegrees(), 90, 1e-3f);
}

}  // namespace
}  // namespace propwash
