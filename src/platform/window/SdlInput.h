#pragma once
// SdlInput: turns SDL's input events into the plain device state of Devices, so
// that bindings never see SDL. It opens game controllers as they are plugged in
// (SDL's controller database names their sticks, triggers and buttons in the
// standard layout) and closes them as they go.
//
// The window's event loop calls Feed for every event of a frame, after
// Devices::BeginFrame and before InputBindings::Apply.
//
// Conventions it converts to: keys by scancode (the key's place on the keyboard,
// so W-A-S-D sit under the same fingers on every layout), key repeat ignored;
// pixels from the bottom-left corner, y up; sticks -1..1 with +y pushed away from
// the player, triggers 0..1; the accelerometer as gravity in the frame of the
// screen as the player sees it.
//
// Only the first connected controller drives Devices::gamepad; when it goes, the
// next one still open takes over. A controller event from an instance SdlInput did
// not open (the front end opened it itself, or a test made the event) is taken as
// from a controller that is plugged in.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Sensor;

namespace propwash {

struct Devices;

class SdlInput {
public:
    SdlInput();
    /// Closes every controller and sensor it opened.
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    /// Feeds one event into `devices`. The window's drawable size in pixels turns SDL's
    /// top-left mouse coordinates and normalised touch positions into device pixels;
    /// `pixelsPerPoint` (the window's pixel scale on a high-DPI screen) turns the mouse's
    /// positions and movements, which SDL gives in points, into pixels.
    /// True when the event was an input event and was used.
    bool Feed(const SDL_Event& event, Devices& devices, int windowWidth, int windowHeight, float pixelsPerPoint = 1);

    /// Opens the first accelerometer SDL knows (after SDL_Init with SDL_INIT_SENSOR)
    /// and marks the tilt sensor available. False, with a warning, when there is none.
    bool OpenAccelerometer(Devices& devices);
    /// Takes SDL_SENSORUPDATE events of this sensor instance as the accelerometer's,
    /// for a front end that opened it itself (and for tests).
    void WatchAccelerometer(int32_t sensorInstance, Devices& devices);
    /// The display's rotation (an SDL_DisplayOrientation) against the accelerometer's
    /// natural portrait frame; display events update it too.
    void SetOrientation(int sdlDisplayOrientation) { orientation_ = sdlDisplayOrientation; }

    /// Game controllers opened and still connected, in the order they came.
    std::size_t controllerCount() const { return controllers_.size(); }

private:
    struct Controller {
        int32_t instance = -1;                  ///< SDL joystick instance id
        _SDL_GameController* handle = nullptr;  ///< null when opened elsewhere
    };

    bool FeedKey(const SDL_Event& event, Devices& devices);
    bool FeedControllerAdded(int32_t deviceIndex, Devices& devices);
    bool FeedControllerRemoved(int32_t instance, Devices& devices);
    /// Whether an event from `instance` drives the gamepad; adopts it when none does.
    bool IsActiveController(int32_t instance, Devices& devices);
    /// Clears the gamepad and hands it to the first remaining controller, if any.
    void SwitchController(Devices& devices);
    int TouchId(int64_t touchDevice, int64_t finger, bool create);
    static void ReleaseAll(Devices& devices);

    std::vector<Controller> controllers_;
    int32_t activeController_ = -1;                        ///< instance driving Devices::gamepad, -1 for none
    std::vector<int32_t> accelerometers_;                  ///< sensor instances read as the tilt sensor
    std::vector<_SDL_Sensor*> openedSensors_;              ///< closed with this object
    std::map<std::pair<int64_t, int64_t>, int> touchIds_;  ///< (device, finger) -> Touch id
    int nextTouchId_ = 1;
    int orientation_ = 0;  ///< SDL_DisplayOrientation; 0 unknown, read as portrait
};

}  // namespace propwash
