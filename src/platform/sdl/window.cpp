#include "platform/sdl/window.h"

#include <SDL.h>

#include <chrono>
#include <utility>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <ostream>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/injected_input.h"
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
#ifdef __EMSCRIPTEN__
    // WebGL 2, which is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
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

// Everything a run keeps between frames. The desktop calls frame() until it says stop; the
// browser calls it from its own animation loop, so nothing here may live on the stack.
class Loop {
  public:
    Loop(Engine& engine, WindowOptions options, std::ostream& err, LoopStats* statsOut)
        : engine_(engine), o_(std::move(options)), err_(err), statsOut_(statsOut) {}
    ~Loop() {
        // The output must close before SDL does, whatever way we leave.
        if (audio_) audio_->setOutput(nullptr);
    }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // False (with the status set) when there is nothing to run.
    bool start() {
        window_ = Window::open(o_, why_);
        if (!window_) {
            err_ << "aisle-service: " << why_ << " (use --headless to run without a window)\n";
            status_ = 1;
            return false;
        }
        stats_.windowMs = msSince(started_);
        try {
            renderer_ = std::make_unique<GlRenderer>(engine_.log(), o_.fonts, kGlFlavour);
        } catch (const std::exception& e) {
            err_ << "aisle-service: " << e.what() << '\n';
            status_ = 1;
            return false;
        }
        stats_.rendererMs = msSince(started_) - stats_.windowMs;
        // Sound starts after the first frame is on screen: the device can take a while to open
        // and nothing needs to be heard before something is seen.
        audio_ = o_.sound ? engine_.subsystem<Audio>() : nullptr;
        input_ = std::make_unique<SdlInput>(engine_, window_->handle());
        if (!o_.testInput.empty())
            injected_ =
                std::make_unique<InjectedInput>(engine_.log(), window_->handle(), o_.testInput);
        ui_ = engine_.subsystem<Ui>();
        last_ = Clock::now();
        return true;
    }

    // One pass: events, the engine's due steps, one picture. False once the run is over.
    bool frame() {
        if (!running_ || engine_.quitRequested()) return false;
        const auto frameStart = Clock::now();
        if (injected_) injected_->poll();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) running_ = false;
            input_->handle(ev);
        }
        if (!running_) return false;
        lag_ += std::chrono::duration<double>(frameStart - last_).count();
        last_ = frameStart;
        int w = 0, h = 0;
        window_->drawableSize(w, h);
        // The UI lays out for the drawable's pixels; canvases rescale when it changes.
        if (ui_ && w > 0 && h > 0 && ui_->screen() != Screen{w, h}) ui_->setScreen({w, h});
        int steps = 0;
        bool shotDue = false;
        bool stop = false;
        while (lag_ >= kStep && !stop) {
            if (steps == kMaxStepsPerRender) {
                lag_ = 0;
                break;
            }
            input_->beforeFrame();
            if (o_.beforeFrame) {
                if (auto done = o_.beforeFrame(engine_)) {
                    status_ = *done;
                    running_ = false;
                    break;
                }
            }
            engine_.frame(kStep);
            ++steps;
            ++stats_.engineFrames;
            lag_ -= kStep;
            const Time& t = engine_.time();
            if (wantShot_ && t.unscaledTime + 1e-9 >= o_.screenshotAt) shotDue = stop = true;
            if (o_.frames && t.frameCount >= *o_.frames) stop = true;
            if (o_.seconds && t.unscaledTime + 1e-9 >= *o_.seconds) stop = true;
            if (engine_.quitRequested()) stop = true;
        }

        if (input_->minimised() && !shotDue) {  // nothing to see: keep time, spare the machine
            if (stop) return false;
            if (kOwnLoop) SDL_Delay(static_cast<Uint32>(kStep * 1000));
            return true;
        }
        const auto b0 = Clock::now();
        buildDrawList(engine_, w, h, list_);
        const auto b1 = Clock::now();
        renderer_->submit(list_);
        buildMs_ += std::chrono::duration<double, std::milli>(b1 - b0).count();
        submitMs_ += msSince(b1);
        if (shotDue) {
            std::vector<std::uint8_t> rgb;
            renderer_->readPixels(w, h, rgb);
            std::string pngWhy;
            if (writePng(o_.screenshotPath, w, h, rgb, pngWhy)) {
                stats_.screenshotSaved = true;
            } else {
                err_ << "aisle-service: screenshot not saved: " << pngWhy << '\n';
                status_ = 1;
            }
        }
        window_->swap();
        if (stats_.renderedFrames++ == 0) stats_.firstFrameMs = msSince(started_);
        if (stop) return false;
        if (audio_ && !audioOpened_) openAudio();

        // Without a working vsync (Xvfb, some drivers, fast monitors) we would spin: hold to
        // the step rate. With vsync the swap has already waited and this sleeps not at all;
        // the browser paces its own loop.
        const double spent = msSince(frameStart) / 1000.0;
        if (kOwnLoop && spent < kStep - 0.001)
            SDL_Delay(static_cast<Uint32>((kStep - spent) * 1000));
        return true;
    }

    void fail(const char* why) {
        err_ << "aisle-service: " << why << '\n';
        status_ = 1;
    }

    int finish() {
        if (wantShot_ && !stats_.screenshotSaved && status_ == 0) {
            err_ << "aisle-service: the run ended before " << o_.screenshotAt
                 << " s of game time; no screenshot taken\n";
            status_ = 1;
        }
        stats_.wallSeconds = msSince(started_) / 1000.0;
        if (stats_.renderedFrames > 0) {
            stats_.meanBuildMs = buildMs_ / double(stats_.renderedFrames);
            stats_.meanSubmitMs = submitMs_ / double(stats_.renderedFrames);
        }
        if (statsOut_) *statsOut_ = stats_;
        return status_;
    }

  private:
#ifdef __EMSCRIPTEN__
    static constexpr bool kOwnLoop = false;
    static constexpr GlFlavour kGlFlavour = GlFlavour::Es30;
#else
    static constexpr bool kOwnLoop = true;
    static constexpr GlFlavour kGlFlavour = GlFlavour::Desktop33;
#endif

    void openAudio() {
        audioOpened_ = true;
        const auto t = Clock::now();
        std::string audioWhy;
        if (auto out = openMixerAudio(engine_.assets().sounds, audioWhy)) {
            audio_->setOutput(std::move(out));
        } else {
            engine_.log().warning("no audio device (" + audioWhy + "): the game runs silent");
        }
        stats_.audioMs = msSince(t);
    }

    Engine& engine_;
    const WindowOptions o_;
    std::ostream& err_;
    LoopStats* statsOut_;
    const Clock::time_point started_ = Clock::now();
    LoopStats stats_;
    std::string why_;
    // Declared in the order they start; they stop in reverse, the window (and SDL) last.
    SdlSession session_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlRenderer> renderer_;
    Audio* audio_ = nullptr;
    bool audioOpened_ = false;
    std::unique_ptr<SdlInput> input_;
    std::unique_ptr<InjectedInput> injected_;  // after the input: its pad needs the controllers
    Ui* ui_ = nullptr;
    DrawList list_;
    double buildMs_ = 0, submitMs_ = 0;
    const bool wantShot_ = !o_.screenshotPath.empty();
    int status_ = 0;
    double lag_ = kStep;  // the first frame runs at once
    Clock::time_point last_;
    bool running_ = true;
};

}  // namespace

#ifdef __EMSCRIPTEN__
// A page whose game has quit (its Exit button) says so rather than stand still.
// clang-format off
EM_JS(void, tellPageTheGameEnded, (), {
    if (Module.onGameEnded) Module.onGameEnded();
});
// clang-format on

// The page's back gesture comes in as the phone's back key, through SDL's own queue.
extern "C" EMSCRIPTEN_KEEPALIVE void aisle_back() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}
#endif

int runWindow(Engine& engine, const WindowOptions& o, std::ostream& err, LoopStats* statsOut) {
#ifdef __EMSCRIPTEN__
    // The page runs the game for as long as it is open: the loop is kept, never returned from.
    auto* loop = new Loop(engine, o, err, statsOut);
    if (!loop->start()) return loop->finish();
    emscripten_set_main_loop_arg(
        [](void* l) {
            auto* self = static_cast<Loop*>(l);
            // No main() around this to catch an error: end the run with its message here.
            bool more = false;
            try {
                more = self->frame();
            } catch (const std::exception& e) {
                self->fail(e.what());
            }
            if (!more) {
                self->finish();
                emscripten_cancel_main_loop();
                tellPageTheGameEnded();
            }
        },
        loop, 0, true);
    return 0;
#else
    Loop loop(engine, o, err, statsOut);
    if (loop.start())
        while (loop.frame()) {
        }
    return loop.finish();
#endif
}

}  // namespace aisle::sdl
