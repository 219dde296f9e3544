// A path across a training ground: a 60 x 40 m yard, a hangar with walls and two doorways, racks
// and crates, cells of 0.5 m (120 x 80, an agent's width). Target: under 200 us a path. Floor: a
// plain A* over a bare bool grid of the same cells and the same eight-way rule, without the
// heights, the carving counts or the straightening, measured in the same run.
//
//   bench/check build/release --benchmark_filter=NavPath
#include <benchmark/benchmark.h>

#include <cmath>
#include <queue>
#include <vector>

#include "cpu_time.h"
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

// The floor: the same search over a copy of the walkable bits.
class PlainSearch {
  public:
    explicit PlainSearch(const NavGrid& g)
        : w_(g.columns()),
          h_(g.rows()),
          open_(std::size_t(w_) * std::size_t(h_)),
          cost_(open_.size()),
          seen_(open_.size(), 0) {
        for (int i = 0; i < w_ * h_; ++i) open_[std::size_t(i)] = g.walkable(i);
    }
    // The cost of the cheapest way from cell s to cell goal.
    float run(int s, int goal) {
        ++search_;
        using E = std::pair<float, int>;
        std::priority_queue<E, std::vector<E>, std::greater<>> q;
        auto est = [&](int c) {
            const int dc = std::abs(c % w_ - goal % w_), dr = std::abs(c / w_ - goal / w_);
            return float(std::max(dc, dr)) + 0.41421356f * float(std::min(dc, dr));
        };
        cost_[std::size_t(s)] = 0;
        seen_[std::size_t(s)] = search_;
        q.push({est(s), s});
        while (!q.empty()) {
            auto [f, c] = q.top();
            q.pop();
            if (c == goal) break;
            const float here = cost_[std::size_t(c)];
            if (f > here + est(c) + 1e-4f) continue;
            const int x = c % w_, y = c / w_;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
                    const int n = ny * w_ + nx;
                    if (!open_[std::size_t(n)]) continue;
                    if (dx && dy &&
                        (!open_[std::size_t(y * w_ + nx)] || !open_[std::size_t(ny * w_ + x)]))
                        continue;
                    const float nc = here + ((dx && dy) ? 1.41421356f : 1.f);
                    if (seen_[std::size_t(n)] == search_ && cost_[std::size_t(n)] <= nc) continue;
                    seen_[std::size_t(n)] = search_;
                    cost_[std::size_t(n)] = nc;
                    q.push({nc + est(n), n});
                }
        }
        return cost_[std::size_t(goal)];
    }

  private:
    int w_, h_;
    std::vector<char> open_;
    std::vector<float> cost_;
    std::vector<int> seen_;
    int search_ = 0;
};

// Our path and the floor's search, alternating, each by this thread's CPU time.
void BM_NavPath(benchmark::State& state) {
    const NavGrid g = ground();
    PlainSearch plain(g);
    const int from = *g.cellAt(kFrom), to = *g.cellAt(kTo);
    std::size_t corners = 0;
    double oursNs = 0, floorNs = 0;
    for (auto _ : state) {
        const double t0 = bench::cpuNs();
        auto path = g.findPath(kFrom, kTo);
        const double t1 = bench::cpuNs();
        benchmark::DoNotOptimize(plain.run(from, to));
        const double t2 = bench::cpuNs();
        if (!path) {
            state.SkipWithError("no path across the training ground");
            return;
        }
        corners = path->size();
        benchmark::DoNotOptimize(path);
        oursNs += t1 - t0;
        floorNs += t2 - t1;
        state.SetIterationTime((t1 - t0) * 1e-9);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["corners"] = double(corners);
    state.counters["path_us"] = oursNs / n * 1e-3;
    state.counters["floor_path_us"] = floorNs / n * 1e-3;
    state.counters["x_floor"] = floorNs > 0 ? oursNs / floorNs : 0;
    state.counters["target_path_us"] = 200;
}
BENCHMARK(BM_NavPath)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aisle
