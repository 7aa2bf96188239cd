#include "platform/input/Devices.h"

#include <algorithm>
#include <cmath>

namespace propwash {
namespace {

#define PROPWASH_NAME_ENTRY(id, text) text,
constexpr std::string_view kKeyNames[] = {PROPWASH_KEYS(PROPWASH_NAME_ENTRY)};
constexpr std::string_view kGamepadAxisNames[] = {PROPWASH_GAMEPAD_AXES(PROPWASH_NAME_ENTRY)};
constexpr std::string_view kGamepadButtonNames[] = {PROPWASH_GAMEPAD_BUTTONS(PROPWASH_NAME_ENTRY)};
constexpr std::string_view kMouseButtonNames[] = {PROPWASH_MOUSE_BUTTONS(PROPWASH_NAME_ENTRY)};
#undef PROPWASH_NAME_ENTRY

static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));
static_assert(std::size(kGamepadAxisNames) == static_cast<std::size_t>(GamepadAxis::Count));
static_assert(std::size(kGamepadButtonNames) == static_cast<std::size_t>(GamepadButton::Count));
static_assert(std::size(kMouseButtonNames) == static_cast<std::size_t>(MouseButton::Count));

template <class E, std::size_t N>
std::optional<E> FindIn(const std::string_view (&names)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

template <class E, std::size_t N>
std::string_view NameIn(const std::string_view (&names)[N], E value) {
    auto i = static_cast<std::size_t>(value);
    return i < N ? names[i] : std::string_view("?");
}

constexpr float kMinGravity = 1.0f;  // m/s²; below this the sensor is in free fall or not reporting

}  // namespace

std::string_view Name(Key key) { return NameIn(kKeyNames, key); }
std::string_view Name(GamepadAxis axis) { return NameIn(kGamepadAxisNames, axis); }
std::string_view Name(GamepadButton button) { return NameIn(kGamepadButtonNames, button); }
std::string_view Name(MouseButton button) { return NameIn(kMouseButtonNames, button); }
std::optional<Key> FindKey(std::string_view name) { return FindIn<Key>(kKeyNames, name); }
std::optional<GamepadAxis> FindGamepadAxis(std::string_view name) {
    return FindIn<GamepadAxis>(kGamepadAxisNames, name);
}
std::optional<GamepadButton> FindGamepadButton(std::string_view name) {
    return FindIn<GamepadButton>(kGamepadButtonNames, name);
}
std::optional<MouseButton> FindMouseButton(std::string_view name) {
    return FindIn<MouseButton>(kMouseButtonNames, name);
}

void Keyboard::BeginFrame() {
    for (auto& k : keys) k.BeginFrame();
}

void Mouse::BeginFrame() {
    motion = {};
    wheel = {};
    for (auto& b : buttons) b.BeginFrame();
}

const ButtonState& Gamepad::operator[](GamepadButton b) const {
    static constexpr ButtonState released{};
    return connected ? buttons[static_cast<std::size_t>(b)] : released;
}

void Gamepad::BeginFrame() {
    for (auto& b : buttons) b.BeginFrame();
}

bool TiltSensor::HasReading() const { return available && gravity.IsFinite() && gravity.Length() > kMinGravity; }

float TiltSensor::PitchDegrees() const {
    if (!HasReading()) return 0;
    return std::atan2(-gravity.y, -gravity.z) * kRadToDeg;
}

float TiltSensor::RollDegrees() const {
    if (!HasReading()) return 0;
    float across = std::sqrt(gravity.y * gravity.y + gravity.z * gravity.z);
    return std::atan2(gravity.x, across) * kRadToDeg;
}

void TiltSensor::SetAngles(float pitchDegrees, float rollDegrees) {
    constexpr float g = 9.81f;  // m/s²
    float p = pitchDegrees * kDegToRad, r = rollDegrees * kDegToRad;
    gravity = Vec3(std::sin(r), -std::cos(r) * std::sin(p), -std::cos(r) * std::cos(p)) * g;
    available = true;
}

Touch* TouchScreen::FindLive(int id) {
    for (auto& t : touches)
        if (t.id == id && t.phase != Touch::Phase::Ended && t.phase != Touch::Phase::Canceled) return &t;
    return nullptr;
}

const Touch* TouchScreen::Find(int id) const { return const_cast<TouchScreen*>(this)->FindLive(id); }

void TouchScreen::Begin(int id, Vec2 position, double time) {
    if (Touch* old = FindLive(id)) old->phase = Touch::Phase::Canceled;
    Touch t;
    t.id = id;
    t.position = t.startPosition = position;
    t.phase = Touch::Phase::Began;
    t.beganTime = time;
    bool follows = time - lastTapEnd_ <= tapInterval && (position - lastTapPosition_).Length() <= tapSlop;
    t.tapCount = follows ? lastTapCount_ + 1 : 1;
    touches.push_back(t);
}

void TouchScreen::Move(int id, Vec2 position) {
    Touch* t = FindLive(id);
    if (!t) return;
    t->delta = t->delta + (position - t->position);
    t->position = position;
    if (t->phase != Touch::Phase::Began) t->phase = Touch::Phase::Moved;
}

void TouchScreen::End(int id, Vec2 position, double time) {
    Touch* t = FindLive(id);
    if (!t) return;
    t->delta = t->delta + (position - t->position);
    t->position = position;
    t->phase = Touch::Phase::Ended;
    bool tap = time - t->beganTime <= tapTime && (position - t->startPosition).Length() <= tapSlop;
    if (tap) {
        lastTapEnd_ = time;
        lastTapPosition_ = position;
        lastTapCount_ = t->tapCount;
    } else {
        lastTapCount_ = 0;
        lastTapEnd_ = -1e9;
    }
}

void TouchScreen::Cancel(int id) {
    if (Touch* t = FindLive(id)) t->phase = Touch::Phase::Canceled;
}

void TouchScreen::BeginFrame() {
    std::erase_if(touches,
                  [](const Touch& t) { return t.phase == Touch::Phase::Ended || t.phase == Touch::Phase::Canceled; });
    for (auto& t : touches) {
        t.phase = Touch::Phase::Stationary;
        t.delta = {};
    }
}

void Devices::BeginFrame() {
    keyboard.BeginFrame();
    mouse.BeginFrame();
    gamepad.BeginFrame();
    touch.BeginFrame();
}

}  // namespace propwash
