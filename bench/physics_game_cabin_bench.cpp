// One physics step of the game's own cabin: the gameplay scene at level 15 (all its cabins'
// seats, walls, bins, trolleys, the people's bodies and triggers), as the game builds it. The
// physics subsystem's whole step (bringing the world up to date, the step, poses written back,
// the reports delivered), timed on its own, beside the whole frame it is part of.
// Target: frame_pct (the step's share of a 16.7 ms frame) under 5.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/scenes.h"
#include "cpu_time.h"
#include "flow/keys.h"
#include "platform/engine.h"
#include "platform/install.h"
#include "platform/physics/physics.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kFrameNs = 16.7e6;

void BM_PhysicsGameCabinStep(benchmark::State& state) {
    Engine e;
    e.trace().keepTail(false);
    installSubsystems(e);
    content::install(e);
    e.settings().writeInt(keys::Levelnumber, 14);
    e.startWith(scenes::GamePlay);
    Physics* physics = e.subsystem<Physics>();
    if (!physics || e.currentScene() != scenes::GamePlay) {
        state.SkipWithError("no gameplay scene with physics");
        return;
    }
    for (int i = 0; i < 120; ++i) e.frame(kFrame);  // settled, as a player finds it
    double stepNs = 0;
    for (auto _ : state) {
        const double t0 = bench::cpuNs();
        physics->fixedStep(kFrame);
        stepNs += bench::cpuNs() - t0;
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["bodies"] = static_cast<double>(physics->world().bodyCount());
    state.counters["step_us"] = stepNs / steps * 1e-3;
    state.counters["frame_pct"] = stepNs / steps / kFrameNs * 100;
    state.counters["target_frame_pct"] = 5;
}
BENCHMARK(BM_PhysicsGameCabinStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aisle
