// The terrain's layer weights under a world point, as a foot asks for them at each step: the
// training yard's size (24 x 14 m, 48 x 48 cells, three layers). Target: under 100 ns a point.
// Floor: plain C++ doing the same work on plain arrays (a box test, the cell arithmetic in
// 32-bit floats, a pointer into the weights), measured over the same points in the same run.
//   weights_ns / floor_weights_ns   one point, ours / the plain arrays
//   x_floor                         their ratio (target: within 8x: ours finds the terrain's
//                                   collider and checks its box is still where it was)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "cpu_time.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/terrain.h"

namespace aisle {
namespace {

using bench::cpuNs;

constexpr int kCells = 48, kLayers = 3;
constexpr Vec3 kCorner{-12, -0.3f, 16}, kSize{24, 1, 14};

struct Plain {
    Aabb box{kCorner, kCorner + kSize};
    std::vector<float> weights;
    std::span<const float> at(Vec3 p) const {
        if (p.x < box.min.x || p.x > box.max.x || p.y < box.min.y || p.y > box.max.y ||
            p.z < box.min.z || p.z > box.max.z)
            return {};
        const int c = std::clamp(static_cast<int>((p.x - kCorner.x) / kSize.x * float(kCells)), 0,
                                 kCells - 1);
        const int r = std::clamp(static_cast<int>((p.z - kCorner.z) / kSize.z * float(kCells)), 0,
                                 kCells - 1);
        return {weights.data() + std::size_t(r * kCells + c) * kLayers, std::size_t(kLayers)};
    }
};

void BM_TerrainWeightsAtPoint(benchmark::State& state) {
    Engine e;
    auto data = std::make_shared<TerrainData>(
        kSize, 49, kCells,
        std::vector<TerrainLayer>{
            {Texture{"Grass", {}}}, {Texture{"Gravel", {}}}, {Texture{"Sand", {}}}});
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0, 1);
    Plain plain;
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            const float w[] = {unit(random), unit(random), unit(random)};
            data->setWeights(c, r, w);
            const auto stored = data->weights(c, r);
            plain.weights.insert(plain.weights.end(), stored.begin(), stored.end());
        }
    SceneObject& land = e.createObject("Ground", &e.createObject("Yard"));
    land.setPosition(kCorner);
    land.add<TerrainCollider>();
    Terrain& terrain = land.add<Terrain>();
    terrain.setTerrainData(data);
    // Where feet come down: mostly on the ground, a few off its edge.
    std::vector<Vec3> points(1024);
    for (Vec3& p : points) p = {-13 + 26 * unit(random), 0.05f, 15 + 16 * unit(random)};
    for (const Vec3& p : points) {
        const auto a = terrain.weightsAt(p), b = plain.at(p);
        if (!std::equal(a.begin(), a.end(), b.begin(), b.end())) {
            state.SkipWithError("the terrain and the floor disagree");
            return;
        }
    }
    double oursNs = 0, plainNs = 0;
    for (auto _ : state) {
        float sum = 0;
        const double t0 = cpuNs();
        for (const Vec3& p : points) {
            const auto w = terrain.weightsAt(p);
            sum += w.empty() ? 0 : w[0];
        }
        const double t1 = cpuNs();
        for (const Vec3& p : points) {
            const auto w = plain.at(p);
            sum += w.empty() ? 0 : w[0];
        }
        const double t2 = cpuNs();
        benchmark::DoNotOptimize(sum);
        oursNs += t1 - t0;
        plainNs += t2 - t1;
        state.SetIterationTime((t1 - t0) * 1e-9);
    }
    const double n = static_cast<double>(state.iterations()) * double(points.size());
    state.counters["weights_ns"] = oursNs / n;
    state.counters["floor_weights_ns"] = plainNs / n;
    state.counters["x_floor"] = oursNs / plainNs;
    state.counters["target_weights_ns"] = 100;
    state.counters["target_x_floor"] = 8;
}
BENCHMARK(BM_TerrainWeightsAtPoint)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aisle
