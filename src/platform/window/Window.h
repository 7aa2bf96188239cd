#pragma once
// Window: the game's SDL2 window and its OpenGL context (3.3 core on desktops,
// OpenGL ES 3.0 on phones), loaded through libepoxy. The window owns the context;
// a renderer made on it must be destroyed before the window.
//
// Sizes come in two units: the window's size in points (what the desktop calls its
// size) and its drawable size in pixels (what GL draws into). On a high-DPI screen
// the drawable is larger; the renderer and the input use pixels.
//
// Each frame: PumpEvents (resizes are handled here, every event goes on to the
// input), draw, Swap.

#include <memory>
#include <string>

struct SDL_Window;

namespace propwash {

struct Devices;
class SdlInput;

struct WindowOptions {
    std::string title = "Propwash";
    int width = 1280;         ///< points
    int height = 720;         ///< points
    bool fullscreen = false;  ///< borderless at the desktop's resolution
    bool vsync = true;
    bool hidden = false;  ///< never shown (tests, benchmarks)
    bool highDpi = true;  ///< a drawable of the screen's full pixel density
    bool gles = false;    ///< OpenGL ES 3.0 on a desktop too (phones always get it), to try the phone path
    /// When set, a size larger than the display's usable area is shrunk to it, with a
    /// warning naming this (where the size came from: a stored size may be from another screen).
    std::string fitDisplayFor;
};

class Window {
public:
    /// Opens the window and its context and makes the context current. Null with a
    /// message in `error` when there is no display or the driver cannot give a
    /// context of the version the renderer needs.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Handles this frame's events: window events here, every event to `input`.
    /// False once quitting was asked for (the window closed, the system quitting,
    /// RequestQuit).
    bool PumpEvents(Devices& devices, SdlInput& input);
    /// Shows the frame drawn into the default framebuffer.
    void Swap();

    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    bool fullscreen() const { return fullscreen_; }
    /// False (logged) when the driver refuses; the setting then stays as it was.
    bool SetVsync(bool on);
    bool vsync() const { return vsync_; }
    /// A new window size in points (ignored while fullscreen).
    void SetSize(int width, int height);
    void SetTitle(const std::string& title);
    void RequestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    /// The window's size in points.
    int width() const { return width_; }
    int height() const { return height_; }
    /// The drawable's size in pixels: what the renderer's screen size should be.
    int drawableWidth() const { return drawableWidth_; }
    int drawableHeight() const { return drawableHeight_; }
    /// Pixels per point (1 without high DPI).
    float pixelScale() const { return width_ > 0 ? float(drawableWidth_) / float(width_) : 1.0f; }
    /// Counts the size changes seen so far, so a caller can notice one cheaply.
    int sizeVersion() const { return sizeVersion_; }

    /// The context's version text and the GPU's name, as the driver gives them.
    const std::string& glVersion() const { return glVersion_; }
    const std::string& glRenderer() const { return glRenderer_; }
    /// True for an OpenGL ES context.
    bool gles() const { return gles_; }
    SDL_Window* sdlWindow() const { return window_; }

    /// Reads the current sizes from SDL (after a resize or a fullscreen switch).
    void RefreshSize();

private:
    Window() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  ///< SDL_GLContext
    bool fullscreen_ = false;
    bool vsync_ = false;
    bool quit_ = false;
    bool gles_ = false;
    int width_ = 0;           ///< points
    int height_ = 0;          ///< points
    int drawableWidth_ = 0;   ///< pixels
    int drawableHeight_ = 0;  ///< pixels
    int sizeVersion_ = 0;
    std::string glVersion_;
    std::string glRenderer_;
};

}  // namespace propwash
