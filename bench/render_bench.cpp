// The renderer's cost per frame for a cabin of about 300 shapes under a full interface:
// building the draw list (pure CPU, no GPU needed), the same plus submitting it to OpenGL, the
// whole frame with the swap (frames per second at 1280x720), and start-up to the first frame
// on screen. The GL cases need a display (run under xvfb-run) and are skipped without one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>

#include <SDL.h>

#include "cabin_scene.h"
#include "content/scenes.h"
#include "flow/keys.h"
#include "platform/anim/figure_look.h"
#include "platform/engine.h"
#include "platform/install.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/window.h"
#include "platform/ui/ui_system.h"

namespace {

using namespace aisle;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280, kHeight = 720;

std::unique_ptr<Engine> cabinEngine() {
    auto e = std::make_unique<Engine>();
    installSubsystems(*e);
    e->registerScene("Cabin", [](Engine& en) {
        bench::buildCabin(en);
        bench::buildCabinUi(en);
    });
    e->startWith("Cabin");
    e->frame(1.0 / 60);
    return e;
}

// The game's own cabin at level 15 (the busiest), a few seconds in.
std::unique_ptr<Engine> level15Engine() {
    auto e = std::make_unique<Engine>();
    installSubsystems(*e);
    content::install(*e);
    e->writeSetting(keys::Levelnumber, 14);
    e->startWith(scenes::GamePlay);
    for (int i = 0; i < 120; ++i) e->frame(1.0 / 60);
    return e;
}

// 0: the stand-in cabin; 1: the level-15 cabin; 2: the same with its people not drawn, the
// floor that shows what the figures cost.
std::unique_ptr<Engine> engineFor(std::int64_t which) {
    if (which == 0) return cabinEngine();
    auto e = level15Engine();
    if (which == 2)
        e->forEachObject([](SceneObject& o) {
            if (auto* look = o.get<FigureLook>()) look->setEnabled(false);
        });
    return e;
}

bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The draw list alone. Argument 0: the stand-in cabin with its busy interface; 1: level 15.
void BM_DrawListBuild(benchmark::State& state) {
    auto e = engineFor(state.range(0));
    sdl::DrawList list;
    for (auto _ : state) {
        sdl::buildDrawList(*e, kWidth, kHeight, list);
        benchmark::DoNotOptimize(list.shapes.data());
    }
    state.counters["shapes"] = double(list.shapes.size());
    state.counters["ui"] = double(list.ui.size());
}
BENCHMARK(BM_DrawListBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Build plus our own side of submission (sorting, instance and vertex packing, text and
// picture lookups) against a GL that does nothing: the renderer's CPU cost without a driver.
void BM_BuildAndSubmitOwnSide(benchmark::State& state) {
    auto e = engineFor(state.range(0));
    sdl::GlRenderer renderer(e->log(), sdl::Gl::inert());
    sdl::DrawList list;
    for (auto _ : state) {
        sdl::buildDrawList(*e, kWidth, kHeight, list);
        renderer.submit(list);
    }
    state.counters["instances"] = renderer.stats().instances;
    state.counters["ui_quads"] = renderer.stats().uiQuads;
}
BENCHMARK(BM_BuildAndSubmitOwnSide)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A window and a renderer for the GL cases; SDL stays up for the whole case.
struct GlRig {
    std::unique_ptr<sdl::Window> window;
    std::unique_ptr<sdl::GlRenderer> renderer;
    std::string why;
    explicit GlRig(Log& log) {
        SDL_Init(0);
        sdl::WindowOptions o;
        o.vsync = false;
        window = sdl::Window::open(o, why);
        if (window) renderer = std::make_unique<sdl::GlRenderer>(log);
    }
    ~GlRig() {
        renderer.reset();
        window.reset();
        SDL_Quit();
    }
};

// Build plus submission, as the frame loop does it, without the swap: the CPU time our code
// and the driver's command path take. (Under a software OpenGL the driver also shades
// vertices here; on a GPU this part is far smaller.)
void BM_BuildAndSubmit(benchmark::State& state) {
    if (!haveDisplay()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    auto e = engineFor(state.range(0));
    GlRig rig(e->log());
    if (!rig.window) {
        state.SkipWithError(rig.why.c_str());
        return;
    }
    sdl::DrawList list;
    double buildMs = 0, submitMs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        sdl::buildDrawList(*e, kWidth, kHeight, list);
        const auto t1 = Clock::now();
        rig.renderer->submit(list);
        const auto t2 = Clock::now();
        buildMs += msBetween(t0, t1);
        submitMs += msBetween(t1, t2);
        state.PauseTiming();
        rig.window->swap();
        rig.renderer->finish();  // so the next submission does not wait for this frame's pixels
        state.ResumeTiming();
    }
    const auto n = double(state.iterations());
    state.counters["build_ms"] = buildMs / n;
    state.counters["submit_ms"] = submitMs / n;
    state.counters["frame_ms"] = (buildMs + submitMs) / n;
    state.counters["target_frame_ms"] = 2;
    state.counters["draw_calls"] = rig.renderer->stats().drawCalls;
}
// Argument 0: the stand-in cabin with its busy interface; 1: the game's level-15 cabin; 2: that
// cabin without its people.
BENCHMARK(BM_BuildAndSubmit)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole frame including the swap, uncapped: the frame rate the machine can hold.
void BM_FrameRate(benchmark::State& state) {
    if (!haveDisplay()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    auto e = engineFor(state.range(0));
    GlRig rig(e->log());
    if (!rig.window) {
        state.SkipWithError(rig.why.c_str());
        return;
    }
    sdl::DrawList list;
    int w = 0, h = 0;
    rig.window->drawableSize(w, h);
    const auto start = Clock::now();
    for (auto _ : state) {
        e->frame(1.0 / 60);
        sdl::buildDrawList(*e, w, h, list);
        rig.renderer->submit(list);
        rig.window->swap();
    }
    const double seconds = msBetween(start, Clock::now()) / 1000;
    state.counters["fps"] = double(state.iterations()) / seconds;
    state.counters["target_min_fps"] = 60;
    state.counters["width"] = w;
    state.counters["height"] = h;
}
BENCHMARK(BM_FrameRate)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

// From nothing to the first frame on screen: SDL, the window and its context, the renderer
// with its shaders and fonts, the scene's first frame, its draw list, submission and swap.
void BM_StartupToFirstFrame(benchmark::State& state) {
    if (!haveDisplay()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    double firstFrameMs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto e = cabinEngine();
        GlRig rig(e->log());
        if (!rig.window) {
            state.SkipWithError(rig.why.c_str());
            return;
        }
        sdl::DrawList list;
        sdl::buildDrawList(*e, kWidth, kHeight, list);
        rig.renderer->submit(list);
        rig.window->swap();
        const double ms = msBetween(t0, Clock::now());
        firstFrameMs += ms;
        state.SetIterationTime(ms / 1000);
    }
    state.counters["first_frame_ms"] =
        firstFrameMs / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["target_first_frame_ms"] = 500;
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
