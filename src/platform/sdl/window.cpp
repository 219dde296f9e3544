#include "platform/sdl/window.h"

#include <SDL.h>

#include <chrono>
#include <ostream>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/png_writer.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input.h"
#include "platform/ui/ui_system.h"

namespace aisle::sdl {

// --- the window ------------------------------------------------------------------------------

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& why) {
    // Touch is handled as touch and the mouse as a mouse: no synthetic copies of either.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        why = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!o.visible) flags |= SDL_WINDOW_HIDDEN;
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  o.width, o.height, flags);
    if (!w->window_) {
        why = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    if (o.minWidth > 0 && o.minHeight > 0)
        SDL_SetWindowMinimumSize(w->window_, o.minWidth, o.minHeight);
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    w->vsync_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    return w;
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

// --- the loop --------------------------------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

constexpr double kStep = 1.0 / 60.0;
// After a stall (a dragged window, a debugger) we drop time rather than race to catch up.
constexpr int kMaxStepsPerRender = 5;

// Keeps SDL itself alive for the run: the audio and video parts start and stop inside it.
struct SdlSession {
    SdlSession() { SDL_Init(0); }
    ~SdlSession() { SDL_Quit(); }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
};

}  // namespace

int runWindow(Engine& engine, const WindowOptions& o, std::ostream& err, LoopStats* statsOut) {
    const auto started = Clock::now();
    LoopStats stats;
    SdlSession session;
    std::string why;
    auto window = Window::open(o, why);
    if (!window) {
        err << "aisle-service: " << why << " (use --headless to run without a window)\n";
        return 1;
    }
    stats.windowMs = msSince(started);
    std::unique_ptr<GlRenderer> renderer;
    try {
        renderer = std::make_unique<GlRenderer>(engine.log(), o.fonts);
    } catch (const std::exception& e) {
        err << "aisle-service: " << e.what() << '\n';
        return 1;
    }

    stats.rendererMs = msSince(started) - stats.windowMs;
    // Sound starts after the first frame is on screen: the device can take a while to open
    // and nothing needs to be heard before something is seen.
    Audio* audio = o.sound ? engine.subsystem<Audio>() : nullptr;
    bool audioOpened = false;
    auto openAudio = [&] {
        audioOpened = true;
        const auto t = Clock::now();
        std::string audioWhy;
        if (auto out = openMixerAudio(engine.assets().sounds, audioWhy)) {
            audio->setOutput(std::move(out));
        } else {
            engine.log().warning("no audio device (" + audioWhy + "): the game runs silent");
        }
        stats.audioMs = msSince(t);
    };
    // The output must close before SDL does, whatever way we leave.
    struct DetachAudio {
        Audio* audio;
        ~DetachAudio() {
            if (audio) audio->setOutput(nullptr);
        }
    } detach{audio};

    SdlInput input(engine, window->handle());
    Ui* ui = engine.subsystem<Ui>();
    DrawList list;
    double buildMs = 0, submitMs = 0;
    const bool wantShot = !o.screenshotPath.empty();
    int status = 0;
    double lag = kStep;  // the first frame runs at once
    auto last = Clock::now();
    bool running = true;
    while (running && !engine.quitRequested()) {
        const auto frameStart = Clock::now();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) running = false;
            input.handle(ev);
        }
        if (!running) break;
        lag += std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        int w = 0, h = 0;
        window->drawableSize(w, h);
        // The UI lays out for the drawable's pixels; canvases rescale when it changes.
        if (ui && w > 0 && h > 0 && ui->screen() != Screen{w, h}) ui->setScreen({w, h});
        int steps = 0;
        bool shotDue = false;
        bool stop = false;
        while (lag >= kStep && !stop) {
            if (steps == kMaxStepsPerRender) {
                lag = 0;
                break;
            }
            input.beforeFrame();
            if (o.beforeFrame) {
                if (auto done = o.beforeFrame(engine)) {
                    status = *done;
                    running = false;
                    break;
                }
            }
            engine.frame(kStep);
            ++steps;
            ++stats.engineFrames;
            lag -= kStep;
            const Time& t = engine.time();
            if (wantShot && t.unscaledTime + 1e-9 >= o.screenshotAt) shotDue = stop = true;
            if (o.frames && t.frameCount >= *o.frames) stop = true;
            if (o.seconds && t.unscaledTime + 1e-9 >= *o.seconds) stop = true;
            if (engine.quitRequested()) stop = true;
        }

        if (input.minimised() && !shotDue) {  // nothing to see: keep time, spare the machine
            if (stop) break;
            SDL_Delay(static_cast<Uint32>(kStep * 1000));
            continue;
        }
        const auto b0 = Clock::now();
        buildDrawList(engine, w, h, list);
        const auto b1 = Clock::now();
        renderer->submit(list);
        buildMs += std::chrono::duration<double, std::milli>(b1 - b0).count();
        submitMs += msSince(b1);
        if (shotDue) {
            std::vector<std::uint8_t> rgb;
            renderer->readPixels(w, h, rgb);
            std::string pngWhy;
            if (writePng(o.screenshotPath, w, h, rgb, pngWhy)) {
                stats.screenshotSaved = true;
            } else {
                err << "aisle-service: screenshot not saved: " << pngWhy << '\n';
                status = 1;
            }
        }
        window->swap();
        if (stats.renderedFrames++ == 0) stats.firstFrameMs = msSince(started);
        if (stop) break;
        if (audio && !audioOpened) openAudio();

        // Without a working vsync (Xvfb, some drivers, fast monitors) we would spin: hold to
        // the step rate. With vsync the swap has already waited and this sleeps not at all.
        const double spent = msSince(frameStart) / 1000.0;
        if (spent < kStep - 0.001) SDL_Delay(static_cast<Uint32>((kStep - spent) * 1000));
    }
    if (wantShot && !stats.screenshotSaved && status == 0) {
        err << "aisle-service: the run ended before " << o.screenshotAt
            << " s of game time; no screenshot taken\n";
        status = 1;
    }
    stats.wallSeconds = msSince(started) / 1000.0;
    if (stats.renderedFrames > 0) {
        stats.meanBuildMs = buildMs / double(stats.renderedFrames);
        stats.meanSubmitMs = submitMs / double(stats.renderedFrames);
    }
    if (statsOut) *statsOut = stats;
    return status;
}

}  // namespace aisle::sdl
