// Window::PumpEvents lives apart from the rest of the window so that programs
// which open a window without reading input (render tests, benchmarks, tools)
// do not need the input front end linked in.

#include <SDL.h>

#include "platform/window/SdlInput.h"
#include "platform/window/Window.h"

namespace propwash {

bool Window::PumpEvents(Devices& devices, SdlInput& input) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.windowID != SDL_GetWindowID(window_)) break;
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
                // Moving to a screen of another pixel density changes the drawable but not the window.
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    event.window.event == SDL_WINDOWEVENT_RESIZED ||
                    event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
                    RefreshSize();
                break;
            default:
                break;
        }
        input.Feed(event, devices, drawableWidth_, drawableHeight_, pixelScale());
    }
    return !quit_;
}

}  // namespace propwash
