// Animating people: 100 figures, every bone, each in the middle of a cross-fade between two
// gaits, stepped once per iteration. The floor is a plain loop doing the same interpolation
// (key lookup and slerp per bone for both clips, then the weighted mix) into bare arrays, timed
// in the same run; x_floor is figure / floor (target: under 0.5 ms and within 2x).
//
//   scripts/build.sh release --target aisle_bench
//   build/release/bench/aisle_bench --benchmark_filter=BM_AnimateFigures
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "character/humanoid_clips.h"
#include "platform/anim/animation_controller.h"
#include "platform/anim/skeleton.h"
#include "platform/engine.h"

namespace aisle {
namespace {

constexpr int kFigures = 100;
constexpr double kStep = 1.0 / 60;

// Every bone of the walk and the run, and the same math on plain arrays.
struct Floor {
    const Clip& a;
    const Clip& b;
    std::vector<float> times = std::vector<float>(kFigures, 0.f);
    std::vector<std::array<Quat, kHumanBoneCount>> out =
        std::vector<std::array<Quat, kHumanBoneCount>>(kFigures);
    void step() {
        for (int f = 0; f < kFigures; ++f) {
            float& t = times[static_cast<std::size_t>(f)];
            t += static_cast<float>(kStep);
            if (t > a.length) t -= a.length;
            auto& o = out[static_cast<std::size_t>(f)];
            std::array<Quat, kHumanBoneCount> qa{}, qb{};
            for (const BoneTrack& k : a.tracks) qa[boneIndex(k.bone)] = sampleRotation(k.keys, t);
            for (const BoneTrack& k : b.tracks)
                qb[boneIndex(k.bone)] = sampleRotation(k.keys, t * b.length / a.length);
            for (std::size_t i = 0; i < kHumanBoneCount; ++i) o[i] = nlerp(qa[i], qb[i], 0.5f);
        }
    }
};

void BM_AnimateFigures(benchmark::State& state) {
    const HumanoidClips clips = makeHumanoidClips();
    auto g = std::make_shared<AnimationGraph>();
    g->addParam("Go", ParamType::Trigger);
    g->addState("Walk", clips.walk);
    g->addState("Run", clips.run);
    g->addTransition("Walk", "Run").when("Go", Compare::IsTrue).fade(1e9f);  // never ends
    Engine e;
    std::vector<AnimationController*> figures;
    for (int i = 0; i < kFigures; ++i) {
        SceneObject& o = e.createObject("Figure" + std::to_string(i));
        Skeleton::build(o);
        auto& anim = o.add<AnimationController>();
        anim.setGraph(g);
        anim.advance(0.01 * i);
        anim.setTrigger("Go");
        anim.advance(kStep);
        figures.push_back(&anim);
    }
    if (!figures.front()->inTransition()) {
        state.SkipWithError("no cross-fade running");
        return;
    }
    Floor floor{*clips.walk, *clips.run};
    using Clock = std::chrono::steady_clock;
    constexpr int kFloorReps = 2000;
    double floorBest = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = Clock::now();
        for (int r = 0; r < kFloorReps; ++r) {
            floor.step();
            benchmark::DoNotOptimize(floor.out.data());
        }
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        floorBest = std::min(floorBest, us / kFloorReps);
    }

    const auto start = Clock::now();
    for (auto _ : state)
        for (AnimationController* a : figures) a->advance(kStep);
    const double figureUs =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["figures_us"] = figureUs;
    state.counters["floor_figures_us"] = floorBest;
    state.counters["x_floor"] = figureUs / floorBest;
    state.counters["target_x_floor"] = 2;
    state.counters["target_figures_us"] = 500;
}
BENCHMARK(BM_AnimateFigures)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
}  // namespace aisle
