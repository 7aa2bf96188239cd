#include "platform/window/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/Text.h"

namespace propwash {
namespace {

// Phones get OpenGL ES 3.0; everything else desktop 3.3 core.
#if defined(__ANDROID__) || defined(PROPWASH_GLES)
constexpr bool kWantGles = true;
#else
constexpr bool kWantGles = false;
#endif

void RequestContextAttributes(bool gles) {
    SDL_GL_ResetAttributes();
    if (gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The renderer draws into its own framebuffer, so the window's needs no depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
}

std::string GlString(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "(unknown)";
}

/// What the driver offers when asked for nothing in particular, for the message
/// that explains why the version the renderer needs was refused.
std::string DescribeDefaultContext(SDL_Window* window) {
    SDL_GL_ResetAttributes();
    SDL_GLContext probe = SDL_GL_CreateContext(window);
    if (!probe) return Cat("no context of any version (", SDL_GetError(), ")");
    std::string text = Cat("the driver offers \"", GlString(GL_VERSION), "\" on \"", GlString(GL_RENDERER), "\"");
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(probe);
    return text;
}

bool VersionEnough(bool gles) {
    int version = epoxy_gl_version();
    return gles ? version >= 30 : version >= 33;
}

const char* NeededVersion(bool gles) { return gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core"; }

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = Cat("no display found (", SDL_GetError(), "); use `propwash run` to fly headless");
        return nullptr;
    }
    // Without a display SDL falls back to drawing off screen. A window nobody can see is
    // only wanted when asked for (hidden) or when that driver was chosen by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool offscreen = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (offscreen && !options.hidden && !SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        error = Cat("no display found (no X11 or Wayland display; SDL offers only its ", driver,
                    " driver); use `propwash run` to fly headless");
        return nullptr;
    }
    // Controllers and sensors are welcome but not needed.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(Cat("window: no game controller support (", SDL_GetError(), ")"));

    std::unique_ptr<Window> w(new Window());
    bool wantGles = kWantGles || options.gles;
    RequestContextAttributes(wantGles);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int width = options.width > 0 ? options.width : 1280;
    int height = options.height > 0 ? options.height : 720;
    SDL_Rect usable{};
    if (!options.fitDisplayFor.empty() && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (width > usable.w || height > usable.h)) {
        Log::Warning(Cat(options.fitDisplayFor, ": ", width, " x ", height, " points do not fit the display's ",
                         usable.w, " x ", usable.h, "; the window opens at ", std::min(width, usable.w), " x ",
                         std::min(height, usable.h)));
        width = std::min(width, usable.w);
        height = std::min(height, usable.h);
    }
    w->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w->window_) {
        error = Cat("no display found (", SDL_GetError(), "); use `propwash run` to fly headless");
        return nullptr;
    }
    w->fullscreen_ = options.fullscreen;

    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        std::string sdlMessage = SDL_GetError();
        error = Cat("the graphics driver cannot give an ", NeededVersion(wantGles), " context (", sdlMessage, "); ",
                    DescribeDefaultContext(w->window_));
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_)) != 0) {
        error = Cat("the graphics context cannot be made current (", SDL_GetError(), ")");
        return nullptr;
    }
    w->gles_ = !epoxy_is_desktop_gl();
    w->glVersion_ = GlString(GL_VERSION);
    w->glRenderer_ = GlString(GL_RENDERER);
    if (!VersionEnough(w->gles_)) {
        error = Cat("the graphics driver gives \"", w->glVersion_, "\" on \"", w->glRenderer_, "\", below the ",
                    NeededVersion(wantGles), " the renderer needs (", SDL_GetError(), ")");
        return nullptr;
    }
    w->SetVsync(options.vsync);
    w->RefreshSize();
    Log::Info(Cat("window: ", w->glVersion_, " on ", w->glRenderer_, ", ", w->drawableWidth_, " x ", w->drawableHeight_,
                  " pixels"));
    return w;
}

Window::~Window() {
    if (context_) {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

void Window::SetFullscreen(bool on) {
    if (on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(Cat("window: cannot ", on ? "enter" : "leave", " fullscreen (", SDL_GetError(), ")"));
        return;
    }
    fullscreen_ = on;
    RefreshSize();
}

bool Window::SetVsync(bool on) {
    // Adaptive sync first where asked for vsync: a late frame tears instead of waiting a whole refresh.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) {
        vsync_ = true;
        return true;
    }
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
        // Some drivers (a virtual display among them) have no swap interval at all.
        Log::Write(on ? LogLevel::Warning : LogLevel::Info,
                   Cat("window: the driver refuses to turn vsync ", on ? "on" : "off", " (", SDL_GetError(), ")"));
        return false;
    }
    vsync_ = on;
    return true;
}

void Window::SetSize(int width, int height) {
    if (fullscreen_ || width <= 0 || height <= 0) return;
    SDL_SetWindowSize(window_, width, height);
    RefreshSize();
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::RefreshSize() {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    if (dw <= 0 || dh <= 0) {  // minimised: keep a drawable of at least a pixel
        dw = std::max(dw, 1);
        dh = std::max(dh, 1);
    }
    if (w != width_ || h != height_ || dw != drawableWidth_ || dh != drawableHeight_) sizeVersion_++;
    width_ = w;
    height_ = h;
    drawableWidth_ = dw;
    drawableHeight_ = dh;
}

}  // namespace propwash
