#pragma once
// Devices: the state of the real input devices as plain data. A front end (the
// window, a browser page, a test script) fills it from its events every frame;
// InputBindings turns it into virtual axes and buttons. Nothing here talks to a
// device library.
//
// Frame order for a front end: BeginFrame(), feed this frame's events, then
// InputBindings::Apply, then VirtualInput::NewFrame.
//
// Screen coordinates are pixels from the bottom-left corner, y up. Controls are
// named as the content files write them: keys "W", "Space", "LeftShift", "F1";
// gamepad axes "LeftX", "TriggerRight"; gamepad buttons "A", "DPadUp"; mouse
// buttons "Left", "Right".

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace propwash {

// ---- control names ------------------------------------------------------------------

// The lists are laid out by hand, rows of entries (clang-format does not settle on a layout for them).
// clang-format off
#define PROPWASH_KEYS(ENTRY) \
    ENTRY(A, "A") ENTRY(B, "B") ENTRY(C, "C") ENTRY(D, "D") ENTRY(E, "E") ENTRY(F, "F") \
    ENTRY(G, "G") ENTRY(H, "H") ENTRY(I, "I") ENTRY(J, "J") ENTRY(K, "K") ENTRY(L, "L") \
    ENTRY(M, "M") ENTRY(N, "N") ENTRY(O, "O") ENTRY(P, "P") ENTRY(Q, "Q") ENTRY(R, "R") \
    ENTRY(S, "S") ENTRY(T, "T") ENTRY(U, "U") ENTRY(V, "V") ENTRY(W, "W") ENTRY(X, "X") \
    ENTRY(Y, "Y") ENTRY(Z, "Z") ENTRY(Digit0, "0") ENTRY(Digit1, "1") ENTRY(Digit2, "2") \
    ENTRY(Digit3, "3") ENTRY(Digit4, "4") ENTRY(Digit5, "5") ENTRY(Digit6, "6") ENTRY(Digit7, "7") \
    ENTRY(Digit8, "8") ENTRY(Digit9, "9") ENTRY(F1, "F1") ENTRY(F2, "F2") ENTRY(F3, "F3") \
    ENTRY(F4, "F4") ENTRY(F5, "F5") ENTRY(F6, "F6") ENTRY(F7, "F7") ENTRY(F8, "F8") ENTRY(F9, "F9") \
    ENTRY(F10, "F10") ENTRY(F11, "F11") ENTRY(F12, "F12") ENTRY(Space, "Space") \
    ENTRY(Return, "Return") ENTRY(Escape, "Escape") ENTRY(Tab, "Tab") ENTRY(Backspace, "Backspace") \
    ENTRY(LeftShift, "LeftShift") ENTRY(RightShift, "RightShift") ENTRY(LeftCtrl, "LeftCtrl") \
    ENTRY(RightCtrl, "RightCtrl") ENTRY(LeftAlt, "LeftAlt") ENTRY(RightAlt, "RightAlt") \
    ENTRY(CapsLock, "CapsLock") ENTRY(Up, "Up") ENTRY(Down, "Down") ENTRY(Left, "Left") \
    ENTRY(Right, "Right") ENTRY(Insert, "Insert") ENTRY(Delete, "Delete") ENTRY(Home, "Home") \
    ENTRY(End, "End") ENTRY(PageUp, "PageUp") ENTRY(PageDown, "PageDown") ENTRY(Minus, "Minus") \
    ENTRY(Equals, "Equals") ENTRY(LeftBracket, "LeftBracket") ENTRY(RightBracket, "RightBracket") \
    ENTRY(Semicolon, "Semicolon") ENTRY(Apostrophe, "Apostrophe") ENTRY(Comma, "Comma") \
    ENTRY(Period, "Period") ENTRY(Slash, "Slash") ENTRY(Backslash, "Backslash") \
    ENTRY(Grave, "Grave") ENTRY(Keypad0, "Keypad0") ENTRY(Keypad1, "Keypad1") \
    ENTRY(Keypad2, "Keypad2") ENTRY(Keypad3, "Keypad3") ENTRY(Keypad4, "Keypad4") \
    ENTRY(Keypad5, "Keypad5") ENTRY(Keypad6, "Keypad6") ENTRY(Keypad7, "Keypad7") \
    ENTRY(Keypad8, "Keypad8") ENTRY(Keypad9, "Keypad9") ENTRY(KeypadPlus, "KeypadPlus") \
    ENTRY(KeypadMinus, "KeypadMinus") ENTRY(KeypadMultiply, "KeypadMultiply") \
    ENTRY(KeypadDivide, "KeypadDivide") ENTRY(KeypadEnter, "KeypadEnter") \
    ENTRY(KeypadPeriod, "KeypadPeriod") ENTRY(PrintScreen, "PrintScreen") ENTRY(Pause, "Pause")

// The standard controller layout: sticks -1..1 with +x right and +y pushed away
// from the player (up), triggers 0..1 released to fully pulled.
#define PROPWASH_GAMEPAD_AXES(ENTRY) \
    ENTRY(LeftX, "LeftX") ENTRY(LeftY, "LeftY") ENTRY(RightX, "RightX") ENTRY(RightY, "RightY") \
    ENTRY(TriggerLeft, "TriggerLeft") ENTRY(TriggerRight, "TriggerRight")

#define PROPWASH_GAMEPAD_BUTTONS(ENTRY) \
    ENTRY(A, "A") ENTRY(B, "B") ENTRY(X, "X") ENTRY(Y, "Y") ENTRY(Back, "Back") \
    ENTRY(Guide, "Guide") ENTRY(Start, "Start") ENTRY(LeftStick, "LeftStick") \
    ENTRY(RightStick, "RightStick") ENTRY(LeftShoulder, "LeftShoulder") \
    ENTRY(RightShoulder, "RightShoulder") ENTRY(DPadUp, "DPadUp") ENTRY(DPadDown, "DPadDown") \
    ENTRY(DPadLeft, "DPadLeft") ENTRY(DPadRight, "DPadRight") ENTRY(Misc1, "Misc1") \
    ENTRY(Paddle1, "Paddle1") ENTRY(Paddle2, "Paddle2") ENTRY(Paddle3, "Paddle3") \
    ENTRY(Paddle4, "Paddle4") ENTRY(Touchpad, "Touchpad")

#define PROPWASH_MOUSE_BUTTONS(ENTRY) \
    ENTRY(Left, "Left") ENTRY(Middle, "Middle") ENTRY(Right, "Right") ENTRY(X1, "X1") \
    ENTRY(X2, "X2")
// clang-format on

#define PROPWASH_ENUM_ENTRY(id, text) id,
enum class Key : std::uint8_t { PROPWASH_KEYS(PROPWASH_ENUM_ENTRY) Count };
enum class GamepadAxis : std::uint8_t { PROPWASH_GAMEPAD_AXES(PROPWASH_ENUM_ENTRY) Count };
enum class GamepadButton : std::uint8_t { PROPWASH_GAMEPAD_BUTTONS(PROPWASH_ENUM_ENTRY) Count };
enum class MouseButton : std::uint8_t { PROPWASH_MOUSE_BUTTONS(PROPWASH_ENUM_ENTRY) Count };
#undef PROPWASH_ENUM_ENTRY

/// The content name of a control ("LeftShift", "TriggerRight", "Left").
std::string_view Name(Key key);
std::string_view Name(GamepadAxis axis);
std::string_view Name(GamepadButton button);
std::string_view Name(MouseButton button);
/// The control with that exact content name, or nothing.
std::optional<Key> FindKey(std::string_view name);
std::optional<GamepadAxis> FindGamepadAxis(std::string_view name);
std::optional<GamepadButton> FindGamepadButton(std::string_view name);
std::optional<MouseButton> FindMouseButton(std::string_view name);

// ---- device state -------------------------------------------------------------------

/// One key or button. `pressed` survives a release within the same frame, so a
/// tap shorter than a frame is still seen.
struct ButtonState {
    bool held = false;
    bool pressed = false;   ///< went down since the frame began
    bool released = false;  ///< went up since the frame began

    void Press() {
        if (!held) held = pressed = true;
    }
    void Release() {
        if (held) {
            held = false;
            released = true;
        }
    }
    void BeginFrame() { pressed = released = false; }
};

struct Keyboard {
    ButtonState& operator[](Key k) { return keys[static_cast<std::size_t>(k)]; }
    const ButtonState& operator[](Key k) const { return keys[static_cast<std::size_t>(k)]; }
    void BeginFrame();

    std::array<ButtonState, static_cast<std::size_t>(Key::Count)> keys{};
};

struct Mouse {
    ButtonState& operator[](MouseButton b) { return buttons[static_cast<std::size_t>(b)]; }
    const ButtonState& operator[](MouseButton b) const { return buttons[static_cast<std::size_t>(b)]; }
    /// Clears motion, wheel and button edges.
    void BeginFrame();

    bool present = false;
    Vec2 position;  ///< px from the bottom-left corner
    Vec2 motion;    ///< px moved since the frame began, y up
    Vec2 wheel;     ///< notches turned since the frame began; +y away from the user, +x right
    std::array<ButtonState, static_cast<std::size_t>(MouseButton::Count)> buttons{};
};

/// The first connected controller. A disconnected one reads as centred and released.
struct Gamepad {
    float& operator[](GamepadAxis a) { return axes[static_cast<std::size_t>(a)]; }
    float operator[](GamepadAxis a) const { return connected ? axes[static_cast<std::size_t>(a)] : 0.0f; }
    ButtonState& operator[](GamepadButton b) { return buttons[static_cast<std::size_t>(b)]; }
    const ButtonState& operator[](GamepadButton b) const;
    void BeginFrame();

    bool connected = false;
    std::array<float, static_cast<std::size_t>(GamepadAxis::Count)> axes{};  ///< sticks -1..1, triggers 0..1
    std::array<ButtonState, static_cast<std::size_t>(GamepadButton::Count)> buttons{};
};

/// A phone's accelerometer, in the frame of the screen as the player sees it:
/// x to the right edge, y to the top edge, z out of the screen towards the player.
struct TiltSensor {
    /// Screen inclination: 0 lying face up, +90 upright facing the player, negative
    /// with the top edge below the bottom edge. 0 when no reading is available.
    float PitchDegrees() const;
    /// Steering-wheel angle: positive with the right edge down. 0 without a reading.
    float RollDegrees() const;
    /// Sets `gravity` to what a sensor at rest reads at these angles (available too).
    void SetAngles(float pitchDegrees, float rollDegrees);
    /// A reading is usable: the sensor exists and feels more than 1 m/s² of gravity.
    bool HasReading() const;

    bool available = false;
    Vec3 gravity;  ///< m/s², the direction and size of gravity in the screen frame
};

struct Touch {
    enum class Phase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

    int id = 0;
    Vec2 position;       ///< px from the bottom-left corner
    Vec2 startPosition;  ///< px, where the finger came down
    Vec2 delta;          ///< px moved since the frame began
    Phase phase = Phase::Began;
    int tapCount = 1;      ///< 2 for the second tap of a double tap, and so on
    double beganTime = 0;  ///< s, front end clock
};

/// The fingers on the screen, in the order they came down. Ended and canceled
/// touches stay for the frame they ended in, so a tap shorter than a frame is seen.
struct TouchScreen {
    /// A finger came down at `time` (s, any steady clock). A touch already using the id is replaced.
    void Begin(int id, Vec2 position, double time);
    void Move(int id, Vec2 position);
    void End(int id, Vec2 position, double time);
    void Cancel(int id);
    /// Drops touches that ended last frame; the rest become Stationary with no delta.
    void BeginFrame();
    /// The live touch with that id, or nullptr.
    const Touch* Find(int id) const;

    std::vector<Touch> touches;
    double tapTime = 0.5;      ///< s, longest press that still counts as a tap
    double tapInterval = 0.3;  ///< s, longest gap between the taps of a multi-tap
    float tapSlop = 30;        ///< px, farthest a tap may move or land from the previous one

private:
    Touch* FindLive(int id);

    double lastTapEnd_ = -1e9;  ///< s
    Vec2 lastTapPosition_;      ///< px
    int lastTapCount_ = 0;
};

/// Everything the front end fills.
struct Devices {
    /// Clears this frame's edges and motion; call before feeding the frame's events.
    void BeginFrame();

    Keyboard keyboard;
    Mouse mouse;
    Gamepad gamepad;
    TiltSensor tilt;
    TouchScreen touch;
    Vec2 screenSize;  ///< px
};

}  // namespace propwash
