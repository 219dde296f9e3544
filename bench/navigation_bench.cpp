// A path across a training ground: a 60 x 40 m yard, a hangar with walls and two doorways, racks
// and crates, cells of 0.5 m (120 x 80, an agent's width). Target: under 200 us a path. Floor: a
// plain A* over a bare bool grid of the same cells and the same eight-way rule, without the
// heights, the carving counts or the straightening, measured in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <queue>
#include <vector>

#include "platform/nav/nav_grid.h"

namespace aisle {
namespace {

NavGrid ground() {
    NavSettings s;
    s.min = {-30, -1, -20};
    s.max = {30, 0.5f, 20};
    s.agentRadius = 0.35f;
    s.cellSize = 0.5f;
    NavGrid g = NavGrid::open(s);
    // The hangar: x -25 .. 0, z -15 .. 15, doorways in its east wall and its south wall.
    g.carve({-25, 0, 0}, Quat{}, {0.2f, 2, 15});
    g.carve({-12.5f, 0, 15}, Quat{}, {12.5f, 2, 0.2f});
    g.carve({0, 0, -9}, Quat{}, {0.2f, 2, 6});
    g.carve({0, 0, 9}, Quat{}, {0.2f, 2, 6});
    g.carve({-18, 0, -15}, Quat{}, {7, 2, 0.2f});
    g.carve({-3, 0, -15}, Quat{}, {3, 2, 0.2f});
    for (int i = 0; i < 8; ++i) g.carve({-20 + 2.5f * float(i), 0, 8}, Quat{}, {0.8f, 1, 0.3f});
    for (int i = 0; i < 12; ++i)
        g.carve({5 + 2 * float(i % 6), 0, -10 + 8 * float(i / 6)}, Quat{}, {0.5f, 0.5f, 0.5f});
    return g;
}

const Vec3 kFrom{-22, 0, 12}, kTo{27, 0, -17};  // the hangar's far corner to the yard's

void BM_NavPath(benchmark::State& state) {
    const NavGrid g = ground();
    std::size_t corners = 0;
    for (auto _ : state) {
        auto path = g.findPath(kFrom, kTo);
        if (!path) {
            state.SkipWithError("no path across the training ground");
            return;
        }
        corners = path->size();
        benchmark::DoNotOptimize(path);
    }
    state.counters["corners"] = double(corners);
    state.counters["target_us"] = 200;
}
BENCHMARK(BM_NavPath)->Unit(benchmark::kMicrosecond);

// The floor: the same search over a copy of the walkable bits.
void BM_NavPathFloor(benchmark::State& state) {
    const NavGrid g = ground();
    const int w = g.columns(), h = g.rows();
    std::vector<char> open(std::size_t(w) * std::size_t(h));
    for (int i = 0; i < w * h; ++i) open[std::size_t(i)] = g.walkable(i);
    const int s = *g.cellAt(kFrom), goal = *g.cellAt(kTo);
    std::vector<float> cost(open.size());
    std::vector<int> seen(open.size(), 0);
    int search = 0;
    for (auto _ : state) {
        ++search;
        using E = std::pair<float, int>;
        std::priority_queue<E, std::vector<E>, std::greater<>> q;
        auto est = [&](int c) {
            const int dc = std::abs(c % w - goal % w), dr = std::abs(c / w - goal / w);
            return float(std::max(dc, dr)) + 0.41421356f * float(std::min(dc, dr));
        };
        cost[std::size_t(s)] = 0;
        seen[std::size_t(s)] = search;
        q.push({est(s), s});
        while (!q.empty()) {
            auto [f, c] = q.top();
            q.pop();
            if (c == goal) break;
            const float here = cost[std::size_t(c)];
            if (f > here + est(c) + 1e-4f) continue;
            const int x = c % w, y = c / w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const int n = ny * w + nx;
                    if (!open[std::size_t(n)]) continue;
                    if (dx && dy &&
                        (!open[std::size_t(y * w + nx)] || !open[std::size_t(ny * w + x)]))
                        continue;
                    const float nc = here + ((dx && dy) ? 1.41421356f : 1.f);
                    if (seen[std::size_t(n)] == search && cost[std::size_t(n)] <= nc) continue;
                    seen[std::size_t(n)] = search;
                    cost[std::size_t(n)] = nc;
                    q.push({nc + est(n), n});
                }
        }
        benchmark::DoNotOptimize(cost.data());
    }
}
BENCHMARK(BM_NavPathFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aisle
