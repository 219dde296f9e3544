// The gameplay scene: building all 15 cabins, and one frame with level 15 running.
#include <benchmark/benchmark.h>

#include "content/scenes.h"
#include "flow/count_down_timer.h"
#include "flow/keys.h"
#include "platform/engine.h"
#include "platform/install.h"

namespace {

std::unique_ptr<aisle::Engine> gameEngine(int levelIndex) {
    auto e = std::make_unique<aisle::Engine>();
    e->trace().keepTail(false);
    aisle::installSubsystems(*e);
    aisle::content::install(*e);
    e->settings().writeInt(aisle::keys::Levelnumber, levelIndex);
    return e;
}

void BM_GamePlayBuild(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto e = gameEngine(14);
        state.ResumeTiming();
        e->startWith(aisle::scenes::GamePlay);
        benchmark::DoNotOptimize(e->objectCount());
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["build_ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["target_build_ms"] = 20;
}
BENCHMARK(BM_GamePlayBuild)->Unit(benchmark::kMillisecond);

// Level 15 shown, its countdown running (the timer is shown as by the first order).
void BM_GamePlayFrame(benchmark::State& state) {
    auto e = gameEngine(14);
    e->startWith(aisle::scenes::GamePlay);
    for (int i = 0; i < 3; ++i) e->frame(1.0 / 60);
    // Without the timer running the frames measured would not be a flight's.
    auto* timer = e->find("GamePlay") ? e->find("GamePlay")->find("Level15/Canvas/Timer") : nullptr;
    auto* countdown = timer ? timer->get<aisle::CountDownTimer>() : nullptr;
    if (!countdown) {
        state.SkipWithError("no GamePlay/Level15/Canvas/Timer with a countdown in the scene");
        return;
    }
    timer->setActive(true);
    // Long enough for every iteration: run out, the countdown would end the flight and the
    // frames measured would be the game-over screen's.
    countdown->timeRemaining = 1e7f;
    for (int i = 0; i < 60; ++i) e->frame(1.0 / 60);
    for (auto _ : state) e->frame(1.0 / 60);
    if (e->currentScene() != aisle::scenes::GamePlay)
        state.SkipWithError("the flight ended while being measured");
    state.counters["frame_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["target_frame_us"] = 167;
}
BENCHMARK(BM_GamePlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
