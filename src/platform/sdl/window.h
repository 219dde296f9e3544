#pragma once
// The game in a window: an SDL2 window with an OpenGL 3.3 core context, the fixed-step loop
// (the engine always steps 1/60 s, exactly as headless; rendering happens every frame), sound
// through SDL2_mixer and the player's mouse, touch and keys.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdl/fonts.h"

struct SDL_Window;
typedef void* SDL_GLContext;

namespace aisle {
class Engine;
}

namespace aisle::sdl {

struct WindowOptions {
    int width = 1280, height = 720;
    int minWidth = 0, minHeight = 0;  // the smallest the player may make it; 0: no limit
    std::string title = "Aisle Service";
    bool vsync = true;
    bool visible = true;  // hidden windows still draw (benchmarks)
    bool sound = true;
    // Saves the window as PNG once game time reaches `screenshotAt` seconds, then ends the run.
    std::string screenshotPath;
    double screenshotAt = 0;
    std::optional<std::uint64_t> frames;  // stop after this many engine frames
    std::optional<double> seconds;        // ... or this much game time
    FontPaths fonts;
    // A file of injected pad and finger commands (injected_input.h), for the window tests.
    std::string testInput;
    // Called before each engine frame (a scenario or the autoplay driving the game); a value
    // ends the run with that exit status.
    std::function<std::optional<int>(Engine&)> beforeFrame;
};

// An SDL window and its GL context; SDL's video is started with it and stopped after it.
class Window {
  public:
    // Null, with the reason in `why`, when there is no display or no OpenGL 3.3.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& why);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return window_; }
    void drawableSize(int& width, int& height) const;
    void swap();
    bool vsync() const { return vsync_; }

  private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool vsync_ = false;
};

struct LoopStats {
    std::uint64_t renderedFrames = 0;
    std::uint64_t engineFrames = 0;
    double wallSeconds = 0;
    double firstFrameMs = 0;  // from the start of runWindow to the first frame on screen
    double windowMs = 0, rendererMs = 0;  // parts of the start-up
    double audioMs = 0;                   // opening the device, after the first frame
    double meanBuildMs = 0, meanSubmitMs = 0;
    bool screenshotSaved = false;
};

// Runs the engine (its first scene already started) in a window until the player closes it,
// the game quits, a stop condition or the screenshot is reached. Returns the exit status;
// failures are one line on `err`.
int runWindow(Engine& engine, const WindowOptions& options, std::ostream& err,
              LoopStats* stats = nullptr);

}  // namespace aisle::sdl
