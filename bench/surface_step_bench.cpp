// One footstep on a surface: the shuffle draws a clip, a sound object made at the foot plays it,
// the surface's particle copy casts down and lays a mark on the ground, and frames later the
// sound object (in the first frame after its clip), the copy and the mark (after their time) are
// gone. Target: under 5 us a step, and no allocation in the shuffle. The step's cost is the
// frames with it less the same frames of an engine without it. Floor, in the same run: the same
// work in plain C++ (the shuffle over a plain array, plain sound, copy and mark records made on
// the heap, the ray met against the ground's plane, frames dropping the records whose time is
// up).
//
//   bench/check build/release --benchmark_filter=BM_SurfaceStep
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "content/assets.h"
#include "cpu_time.h"
#include "heap_count.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/random.h"
#include "world/audio_surface.h"
#include "world/fisher_yates_random.h"
#include "world/instantiate_step_mark.h"
#include "world/register_types.h"
#include "world/world_sounds.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesAfter = 12;      // 0.2 s: every step clip has ended and gone
constexpr float kMarkSeconds = 0.1f;  // the copy's and the mark's time, well inside it

using bench::cpuNs;

// The floor's sound object, particle copy and mark: where, which clip, till when.
struct PlainSound {
    Vec3 at;
    int clip = 0;
    double until = 0;
};
struct PlainMark {
    Vec3 at;
    Quat rotation;
    double until = 0;
};

// The same shuffle on a plain array: a new pass reshuffles, up to ten times while it would
// start on the index played last.
struct PlainShuffle {
    std::array<int, 4> order{0, 1, 2, 3};
    int next = 0, last = -1;
    int draw(Random& r) {
        const int len = int(order.size());
        if (next == 0)
            for (int again = 0; again < 10 && (again == 0 || order[0] == last); ++again)
                for (int k = 0; k + 1 < len; ++k)
                    std::swap(order[std::size_t(k)], order[std::size_t(r.range(k, len))]);
        last = order[std::size_t(next)];
        next = (next + 1) % len;
        return last;
    }
};

Engine& makeEngine(std::unique_ptr<Engine>& holder) {
    holder = std::make_unique<Engine>();
    Engine& e = *holder;
    e.trace().keepTail(false);
    e.addSubsystem<Physics>(e);
    e.addSubsystem<Audio>(e);
    world::registerTypes(e);
    content::registerAssets(e);
    e.createObject("Ground").add<BoxCollider>(Vec3{20, 0.2f, 20}, Vec3{0, -0.1f, 0});
    return e;
}

void BM_SurfaceStep(benchmark::State& state) {
    constexpr int kSteps = 64;
    std::unique_ptr<Engine> walkingHolder, stillHolder;
    Engine& walking = makeEngine(walkingHolder);
    Engine& still = makeEngine(stillHolder);
    AudioSurface carpet;
    carpet.name = "carpet";
    carpet.audioClips = sounds::stepClips("carpet");
    carpet.audioMixerGroup = walking.subsystem<Audio>()->group(mixer::Footsteps);
    carpet.particleObject = [](Engine& e) -> SceneObject& {
        SceneObject& copy = e.createObject("Dust");
        auto& marks = copy.add<InstantiateStepMark>();
        marks.stepMark = [](Engine& en) -> SceneObject& { return en.createObject("Print"); };
        marks.stepLayer = 1u << 0;
        marks.timeToDestroy = kMarkSeconds;
        e.destroy(copy, kMarkSeconds);
        return copy;
    };
    SceneObject& foot = walking.createObject("Foot");
    still.createObject("Foot");
    walking.frame(kFrame);
    still.frame(kFrame);
    const double clipSeconds = walking.subsystem<Audio>()->clipSeconds(carpet.audioClips[0]);
    // A first step, to see that it lays its mark.
    carpet.PlayRandomClip(FootStepObject(foot.ref(), "carpet"));
    if (!walking.find("Print")) {
        state.SkipWithError("the step laid no mark");
        return;
    }
    for (int f = 0; f < kFramesAfter; ++f) walking.frame(kFrame);

    Random plainRandom(1);
    PlainShuffle plainShuffle;
    std::vector<std::unique_ptr<PlainSound>> plainSounds;
    std::vector<std::unique_ptr<PlainMark>> plainCopies, plainMarks;
    double plainTime = 0;

    double withNs = 0, withoutNs = 0, floorNs = 0;
    for (auto _ : state) {
        double with = 0, without = 0;
        for (int s = 0; s < kSteps; ++s) {
            const double t0 = cpuNs();
            carpet.PlayRandomClip(FootStepObject(foot.ref(), "carpet"));
            for (int f = 0; f < kFramesAfter; ++f) walking.frame(kFrame);
            const double t1 = cpuNs();
            for (int f = 0; f < kFramesAfter; ++f) still.frame(kFrame);
            const double t2 = cpuNs();
            with += t1 - t0;
            without += t2 - t1;
        }
        // The floor's steps timed together: a clock reading costs more than one of them.
        const double f0 = cpuNs();
        for (int s = 0; s < kSteps; ++s) {
            auto sound = std::make_unique<PlainSound>();
            sound->at = foot.position();
            sound->clip = plainShuffle.draw(plainRandom);
            sound->until = plainTime + clipSeconds;
            plainSounds.push_back(std::move(sound));
            // The copy at the foot, its ray down met against the ground's plane (y = 0).
            auto copy = std::make_unique<PlainMark>();
            copy->at = foot.position();
            copy->rotation = foot.rotation();
            copy->until = plainTime + kMarkSeconds;
            const Vec3 origin = copy->at + Vec3{0, 0.1f, 0}, down = -foot.up();
            if (down.y < 0 && origin.y / -down.y <= 1) {
                auto mark = std::make_unique<PlainMark>();
                mark->at = origin + down * (origin.y / -down.y);
                mark->rotation = copy->rotation;
                mark->until = plainTime + kMarkSeconds;
                plainMarks.push_back(std::move(mark));
            }
            plainCopies.push_back(std::move(copy));
            for (int f = 0; f < kFramesAfter; ++f) {
                plainTime += kFrame;
                auto over = [&](const auto& p) { return p->until <= plainTime; };
                std::erase_if(plainSounds, over);
                std::erase_if(plainCopies, over);
                std::erase_if(plainMarks, over);
            }
            benchmark::DoNotOptimize(plainSounds.data());
            benchmark::DoNotOptimize(plainMarks.data());
        }
        floorNs += cpuNs() - f0;
        withNs += with;
        withoutNs += without;
        state.SetIterationTime(std::max(0.0, with - without) * 1e-9);
    }
    if (walking.objectCount() != still.objectCount()) {
        state.SkipWithError("a step's sound object, copy or mark outlived its time");
        return;
    }
    // The shuffle alone, counted: its permutation was made at the first step and is reused.
    FisherYatesRandom shuffle;
    Random random(1);
    shuffle.Next(4, random);
    bench::countHeap(true);
    const std::size_t before = bench::heapAllocations();
    int sum = 0;
    for (int i = 0; i < 1000; ++i) sum += shuffle.Next(4, random);
    const double shuffleAllocs = double(bench::heapAllocations() - before);
    bench::countHeap(false);
    benchmark::DoNotOptimize(sum);

    const double steps = double(state.iterations()) * kSteps;
    const double stepUs = std::max(0.0, withNs - withoutNs) / steps / 1000;
    const double floorUs = floorNs / steps / 1000;
    state.counters["step_us"] = stepUs;
    state.counters["floor_step_us"] = floorUs;
    state.counters["target_step_us"] = 5;
    state.counters["x_floor"] = floorUs > 0 ? stepUs / floorUs : 0;
    state.counters["shuffle_allocs"] = shuffleAllocs;
    state.counters["target_shuffle_allocs"] = 0;
}
BENCHMARK(BM_SurfaceStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aisle
