#include "platform/window/SdlInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/input/Devices.h"

namespace propwash {
namespace {

std::optional<Key> KeyOf(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDL_SCANCODE_1));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Keypad1) + (code - SDL_SCANCODE_KP_1));
    switch (code) {
        case SDL_SCANCODE_0:
            return Key::Digit0;
        case SDL_SCANCODE_KP_0:
            return Key::Keypad0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
            return Key::Return;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightCtrl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        case SDL_SCANCODE_CAPSLOCK:
            return Key::CapsLock;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_INSERT:
            return Key::Insert;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_HOME:
            return Key::Home;
        case SDL_SCANCODE_END:
            return Key::End;
        case SDL_SCANCODE_PAGEUP:
            return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return Key::PageDown;
        case SDL_SCANCODE_MINUS:
            return Key::Minus;
        case SDL_SCANCODE_EQUALS:
            return Key::Equals;
        case SDL_SCANCODE_LEFTBRACKET:
            return Key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return Key::RightBracket;
        case SDL_SCANCODE_SEMICOLON:
            return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return Key::Apostrophe;
        case SDL_SCANCODE_COMMA:
            return Key::Comma;
        case SDL_SCANCODE_PERIOD:
            return Key::Period;
        case SDL_SCANCODE_SLASH:
            return Key::Slash;
        case SDL_SCANCODE_BACKSLASH:
            return Key::Backslash;
        case SDL_SCANCODE_NONUSBACKSLASH:
            return Key::Backslash;
        case SDL_SCANCODE_GRAVE:
            return Key::Grave;
        case SDL_SCANCODE_KP_PLUS:
            return Key::KeypadPlus;
        case SDL_SCANCODE_KP_MINUS:
            return Key::KeypadMinus;
        case SDL_SCANCODE_KP_MULTIPLY:
            return Key::KeypadMultiply;
        case SDL_SCANCODE_KP_DIVIDE:
            return Key::KeypadDivide;
        case SDL_SCANCODE_KP_ENTER:
            return Key::KeypadEnter;
        case SDL_SCANCODE_KP_PERIOD:
            return Key::KeypadPeriod;
        case SDL_SCANCODE_PRINTSCREEN:
            return Key::PrintScreen;
        case SDL_SCANCODE_PAUSE:
            return Key::Pause;
        default:
            return std::nullopt;
    }
}

std::optional<MouseButton> MouseButtonOf(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_X1:
            return MouseButton::X1;
        case SDL_BUTTON_X2:
            return MouseButton::X2;
        default:
            return std::nullopt;
    }
}

std::optional<GamepadButton> GamepadButtonOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return GamepadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::DPadRight;
        case SDL_CONTROLLER_BUTTON_MISC1:
            return GamepadButton::Misc1;
        case SDL_CONTROLLER_BUTTON_PADDLE1:
            return GamepadButton::Paddle1;
        case SDL_CONTROLLER_BUTTON_PADDLE2:
            return GamepadButton::Paddle2;
        case SDL_CONTROLLER_BUTTON_PADDLE3:
            return GamepadButton::Paddle3;
        case SDL_CONTROLLER_BUTTON_PADDLE4:
            return GamepadButton::Paddle4;
        case SDL_CONTROLLER_BUTTON_TOUCHPAD:
            return GamepadButton::Touchpad;
        default:
            return std::nullopt;
    }
}

/// A stick reading -32768..32767 as -1..1 (both ends reach full deflection).
float StickValue(Sint16 value) { return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f); }
/// A trigger reading 0..32767 as 0..1.
float TriggerValue(Sint16 value) { return std::clamp(static_cast<float>(value) / 32767.0f, 0.0f, 1.0f); }

/// SDL's window pixel (top-left origin, y down) as a device pixel (bottom-left, y up).
Vec2 FromTopLeft(float x, float y, int height) { return {x, static_cast<float>(height - 1) - y}; }

/// A normalised finger position (0..1 of the window, from the top-left) in device pixels.
Vec2 FromNormalised(float x, float y, int width, int height) {
    float w = static_cast<float>(std::max(width - 1, 0)), h = static_cast<float>(std::max(height - 1, 0));
    return {x * w, (1.0f - y) * h};
}

double Seconds(Uint32 timestampMs) { return timestampMs / 1000.0; }

}  // namespace

SdlInput::SdlInput() = default;

SdlInput::~SdlInput() {
    for (Controller& c : controllers_)
        if (c.handle) SDL_GameControllerClose(c.handle);
    for (SDL_Sensor* s : openedSensors_) SDL_SensorClose(s);
}

bool SdlInput::Feed(const SDL_Event& event, Devices& devices, int windowWidth, int windowHeight, float pixelsPerPoint) {
    devices.screenSize = {static_cast<float>(windowWidth), static_cast<float>(windowHeight)};
    const float k = std::isfinite(pixelsPerPoint) && pixelsPerPoint > 0 ? pixelsPerPoint : 1.0f;
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return FeedKey(event, devices);

        case SDL_MOUSEMOTION: {
            const SDL_MouseMotionEvent& m = event.motion;
            if (m.which == SDL_TOUCH_MOUSEID) return false;  // a finger, fed as a touch
            devices.mouse.present = true;
            devices.mouse.position =
                FromTopLeft(k * static_cast<float>(m.x), k * static_cast<float>(m.y), windowHeight);
            devices.mouse.motion =
                devices.mouse.motion + Vec2(static_cast<float>(m.xrel), -static_cast<float>(m.yrel)) * k;
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& b = event.button;
            if (b.which == SDL_TOUCH_MOUSEID) return false;
            auto button = MouseButtonOf(b.button);
            if (!button) return false;
            devices.mouse.present = true;
            devices.mouse.position =
                FromTopLeft(k * static_cast<float>(b.x), k * static_cast<float>(b.y), windowHeight);
            if (event.type == SDL_MOUSEBUTTONDOWN)
                devices.mouse[*button].Press();
            else
                devices.mouse[*button].Release();
            return true;
        }
        case SDL_MOUSEWHEEL: {
            const SDL_MouseWheelEvent& w = event.wheel;
            if (w.which == SDL_TOUCH_MOUSEID) return false;
            // The precise values carry fractional notches of smooth wheels; events made
            // without them (older SDL, tests) carry whole notches only.
            Vec2 turned(w.preciseX != 0 ? w.preciseX : static_cast<float>(w.x),
                        w.preciseY != 0 ? w.preciseY : static_cast<float>(w.y));
            if (w.direction == SDL_MOUSEWHEEL_FLIPPED) turned = turned * -1.0f;
            devices.mouse.present = true;
            devices.mouse.wheel = devices.mouse.wheel + turned;
            return true;
        }

        case SDL_CONTROLLERDEVICEADDED:
            return FeedControllerAdded(event.cdevice.which, devices);
        case SDL_CONTROLLERDEVICEREMOVED:
            return FeedControllerRemoved(event.cdevice.which, devices);
        case SDL_CONTROLLERAXISMOTION: {
            const SDL_ControllerAxisEvent& a = event.caxis;
            if (!IsActiveController(a.which, devices)) return false;
            Gamepad& pad = devices.gamepad;
            switch (a.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    pad[GamepadAxis::LeftX] = StickValue(a.value);
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    pad[GamepadAxis::LeftY] = -StickValue(a.value);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    pad[GamepadAxis::RightX] = StickValue(a.value);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    pad[GamepadAxis::RightY] = -StickValue(a.value);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    pad[GamepadAxis::TriggerLeft] = TriggerValue(a.value);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    pad[GamepadAxis::TriggerRight] = TriggerValue(a.value);
                    break;
                default:
                    return false;
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const SDL_ControllerButtonEvent& b = event.cbutton;
            auto button = GamepadButtonOf(b.button);
            if (!button || !IsActiveController(b.which, devices)) return false;
            if (event.type == SDL_CONTROLLERBUTTONDOWN)
                devices.gamepad[*button].Press();
            else
                devices.gamepad[*button].Release();
            return true;
        }

        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = event.tfinger;
            if (f.touchId == SDL_MOUSE_TOUCHID) return false;  // the mouse, fed as the mouse
            Vec2 at = FromNormalised(f.x, f.y, windowWidth, windowHeight);
            double time = Seconds(f.timestamp);
            if (event.type == SDL_FINGERDOWN) {
                devices.touch.Begin(TouchId(f.touchId, f.fingerId, true), at, time);
                return true;
            }
            int id = TouchId(f.touchId, f.fingerId, false);
            if (id < 0) return false;  // came down before we were listening
            if (event.type == SDL_FINGERMOTION) {
                devices.touch.Move(id, at);
            } else {
                devices.touch.End(id, at, time);
                touchIds_.erase({f.touchId, f.fingerId});
            }
            return true;
        }

        case SDL_SENSORUPDATE: {
            const SDL_SensorEvent& s = event.sensor;
            if (std::find(accelerometers_.begin(), accelerometers_.end(), s.which) == accelerometers_.end())
                return false;
            // SDL reads the reaction to gravity (up, out of a phone lying face up) in
            // the device's portrait frame; Devices wants gravity itself, on the screen.
            Vec3 g(-s.data[0], -s.data[1], -s.data[2]);
            switch (orientation_) {
                case SDL_ORIENTATION_LANDSCAPE:
                    g = Vec3(-g.y, g.x, g.z);
                    break;  // right side up
                case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
                    g = Vec3(g.y, -g.x, g.z);
                    break;
                case SDL_ORIENTATION_PORTRAIT_FLIPPED:
                    g = Vec3(-g.x, -g.y, g.z);
                    break;
                default:
                    break;
            }
            devices.tilt.available = true;
            devices.tilt.gravity = g;
            return true;
        }

        case SDL_DISPLAYEVENT:
            if (event.display.event != SDL_DISPLAYEVENT_ORIENTATION) return false;
            orientation_ = event.display.data1;
            return true;

        case SDL_WINDOWEVENT:
            // Keys released while another window has the focus never reach us: let go
            // of everything rather than fly on with a key stuck down.
            if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
            ReleaseAll(devices);
            return true;

        default:
            return false;
    }
}

bool SdlInput::FeedKey(const SDL_Event& event, Devices& devices) {
    const SDL_KeyboardEvent& k = event.key;
    if (k.repeat) return false;  // auto-repeat is not a new press
    auto key = KeyOf(k.keysym.scancode);
    if (!key) return false;
    if (event.type == SDL_KEYDOWN)
        devices.keyboard[*key].Press();
    else
        devices.keyboard[*key].Release();
    return true;
}

bool SdlInput::FeedControllerAdded(int32_t deviceIndex, Devices& devices) {
    SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const Controller& c : controllers_)
        if (instance >= 0 && c.instance == instance) return false;  // already open
    SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
    if (!handle) {
        Log::Warning(Cat("game controller ", deviceIndex, " could not be opened: ", SDL_GetError()));
        return false;
    }
    Controller c;
    c.handle = handle;
    c.instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
    controllers_.push_back(c);
    const char* name = SDL_GameControllerName(handle);
    Log::Info(Cat("game controller connected: ", name ? name : "(unnamed)"));
    if (activeController_ < 0) SwitchController(devices);
    return true;
}

bool SdlInput::FeedControllerRemoved(int32_t instance, Devices& devices) {
    auto it = std::find_if(controllers_.begin(), controllers_.end(),
                           [&](const Controller& c) { return c.instance == instance; });
    bool known = it != controllers_.end();
    if (known) {
        if (it->handle) SDL_GameControllerClose(it->handle);
        controllers_.erase(it);
    }
    if (instance != activeController_) return known;
    SwitchController(devices);
    return true;
}

bool SdlInput::IsActiveController(int32_t instance, Devices& devices) {
    if (instance == activeController_) return true;
    bool known = std::any_of(controllers_.begin(), controllers_.end(),
                             [&](const Controller& c) { return c.instance == instance; });
    if (!known) controllers_.push_back({instance, nullptr});
    if (activeController_ >= 0) return false;
    activeController_ = instance;
    devices.gamepad.connected = true;
    return true;
}

void SdlInput::SwitchController(Devices& devices) {
    Gamepad& pad = devices.gamepad;
    pad.axes.fill(0);
    for (ButtonState& b : pad.buttons) b.Release();
    activeController_ = -1;
    pad.connected = false;
    if (controllers_.empty()) return;
    const Controller& next = controllers_.front();
    activeController_ = next.instance;
    pad.connected = true;
    if (!next.handle) return;  // opened elsewhere: its next events bring its state
    // Take over where the controller already is: a stick held over stays held.
    auto axis = [&](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(next.handle, a); };
    pad[GamepadAxis::LeftX] = StickValue(axis(SDL_CONTROLLER_AXIS_LEFTX));
    pad[GamepadAxis::LeftY] = -StickValue(axis(SDL_CONTROLLER_AXIS_LEFTY));
    pad[GamepadAxis::RightX] = StickValue(axis(SDL_CONTROLLER_AXIS_RIGHTX));
    pad[GamepadAxis::RightY] = -StickValue(axis(SDL_CONTROLLER_AXIS_RIGHTY));
    pad[GamepadAxis::TriggerLeft] = TriggerValue(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    pad[GamepadAxis::TriggerRight] = TriggerValue(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        auto button = GamepadButtonOf(static_cast<Uint8>(b));
        if (button && SDL_GameControllerGetButton(next.handle, static_cast<SDL_GameControllerButton>(b)))
            pad[*button].Press();
    }
}

bool SdlInput::OpenAccelerometer(Devices& devices) {
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        SDL_Sensor* sensor = SDL_SensorOpen(i);
        if (!sensor) continue;
        openedSensors_.push_back(sensor);
        WatchAccelerometer(SDL_SensorGetInstanceID(sensor), devices);
        return true;
    }
    Log::Warning("no accelerometer: tilt control is unavailable");
    return false;
}

void SdlInput::WatchAccelerometer(int32_t sensorInstance, Devices& devices) {
    if (std::find(accelerometers_.begin(), accelerometers_.end(), sensorInstance) == accelerometers_.end())
        accelerometers_.push_back(sensorInstance);
    devices.tilt.available = true;
}

int SdlInput::TouchId(int64_t touchDevice, int64_t finger, bool create) {
    auto key = std::make_pair(touchDevice, finger);
    auto it = touchIds_.find(key);
    if (it != touchIds_.end()) return it->second;
    if (!create) return -1;
    int id = nextTouchId_++;
    if (nextTouchId_ <= 0) nextTouchId_ = 1;
    touchIds_[key] = id;
    return id;
}

void SdlInput::ReleaseAll(Devices& devices) {
    for (ButtonState& k : devices.keyboard.keys) k.Release();
    for (ButtonState& b : devices.mouse.buttons) b.Release();
}

}  // namespace propwash
