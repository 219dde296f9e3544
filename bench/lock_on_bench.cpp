// The lock-on search over 100 characters in a walled yard: which of them the camera sees (in
// front of it, on the screen, within 25 m, not behind a wall) in the order of their distance
// from the screen's centre, as LockOnTargetBase::visibleTargets finds them through the physics
// world (one broad-phase overlap for the characters and walls near the camera, the walls in view
// then tested against the line to each character in view). The floor
// is plain C++ making the same selection over the same centres: the same projection and tests,
// a slab test of each ray against the same walls, the same sort. Both run alternately in one
// run, so both see the same machine. Times are this thread's CPU time.
//   search_us / floor_search_us   one search / the plain selection
//   x_floor                       their ratio
//   target_search_us              the budget (20 µs)
//   seen                          how many characters the search found (the floor must agree)
//
//   scripts/build.sh release --target aisle_bench
//   build/release/bench/aisle_bench --benchmark_filter=LockOn
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "character/lock_on_target_base.h"
#include "character/test_character.h"
#include "cpu_time.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/render.h"

namespace aisle {
namespace {

using bench::cpuNs;

constexpr int kCharacters = 100;
constexpr float kRange = 25;
constexpr int kWallLayer = 0, kCharacterLayer = 8;

struct Wall {
    Vec3 min, max;
};

// A 60 m yard around the camera, characters scattered over it (a fixed sequence, so every run
// is the same), a dozen walls among them.
struct Yard {
    Engine e;
    Physics& physics = e.addSubsystem<Physics>(e);
    LockOnTargetBase* lock = nullptr;
    std::vector<Vec3> centres;  // of the characters' capsules
    std::vector<ObjectRef> characters;
    std::vector<Wall> walls;

    bool inWall(Vec3 feet) const {
        constexpr float kClear = 0.5f;
        for (const Wall& w : walls)
            if (feet.x > w.min.x - kClear && feet.x < w.max.x + kClear &&
                feet.z > w.min.z - kClear && feet.z < w.max.z + kClear)
                return true;
        return false;
    }

    Yard() {
        SceneObject& cam = e.createObject("Camera");
        cam.setPosition({0, 1.6f, 0});
        cam.setRotation(Quat::euler(8, 20, 0));
        cam.add<Camera>();
        lock = &cam.add<LockOnTargetBase>();
        lock->range = kRange;
        lock->wallLayers = 1u << kWallLayer;  // characters on their own layer never hide anyone
        std::uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < 12; ++i) {
            const Vec3 at{next() * 50 - 25, 1.25f, next() * 50 - 25};
            const Vec3 size = i % 2 ? Vec3{6, 2.5f, 0.3f} : Vec3{0.3f, 2.5f, 6};
            SceneObject& w = e.createObject("Wall");
            w.setPosition(at);
            w.add<BoxCollider>(size);
            walls.push_back({at - size * 0.5f, at + size * 0.5f});
        }
        for (int i = 0; i < kCharacters; ++i) {
            SceneObject& c = e.createObject("Character");
            // Nobody stands in a wall or on the camera.
            Vec3 feet;
            do {
                feet = {next() * 60 - 30, 0, next() * 60 - 30};
            } while (feet.length() < 2 || inWall(feet));
            c.setPosition(feet);
            c.setTag("Enemy");
            c.setLayer(kCharacterLayer);
            c.add<CapsuleCollider>(0.35f, 1.8f, Vec3{0, 0.9f, 0});
            c.add<test::TestCharacter>();
            centres.push_back(feet + Vec3{0, 0.9f, 0});
            characters.push_back(c.ref());
        }
        e.frame(1.0 / 60);
    }
};

// The plain selection: the same camera, screen and tests, walls as boxes.
struct Plain {
    Vec3 eye, right, up, forward;
    float f, aspect, nearPlane, w = 1280, h = 720;
    const std::vector<Vec3>& centres;
    const std::vector<Wall>& walls;

    Plain(const Camera& cam, const std::vector<Vec3>& c, const std::vector<Wall>& ws)
        : centres(c), walls(ws) {
        const SceneObject& o = cam.object();
        eye = o.position();
        right = o.right();
        up = o.up();
        forward = o.forward();
        f = 1 / std::tan(cam.fieldOfView * 3.14159265f / 360);
        aspect = h / w;
        nearPlane = cam.nearPlane;
    }
    static bool rayHitsBox(Vec3 o, Vec3 d, float length, const Wall& b) {
        float t0 = 0, t1 = length;
        const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
        const float mins[3] = {b.min.x, b.min.y, b.min.z}, maxs[3] = {b.max.x, b.max.y, b.max.z};
        for (int a = 0; a < 3; ++a) {
            if (std::fabs(ds[a]) < 1e-9f) {
                if (os[a] < mins[a] || os[a] > maxs[a]) return false;
                continue;
            }
            float n = (mins[a] - os[a]) / ds[a], x = (maxs[a] - os[a]) / ds[a];
            if (n > x) std::swap(n, x);
            t0 = std::max(t0, n);
            t1 = std::min(t1, x);
            if (t0 > t1) return false;
        }
        return true;
    }
    std::vector<int> select() const {
        struct Seen {
            int index;
            float fromCentre, distance;
        };
        std::vector<Seen> seen;
        for (int i = 0; i < static_cast<int>(centres.size()); ++i) {
            const Vec3 d = centres[static_cast<std::size_t>(i)] - eye;
            const float distance = d.length();
            if (distance > kRange) continue;
            const float z = d.dot(forward);
            if (z <= nearPlane) continue;
            const float px = (d.dot(right) * f * aspect / z + 1) / 2 * w;
            const float py = (d.dot(up) * f / z + 1) / 2 * h;
            if (px < 0 || px > w || py < 0 || py > h) continue;
            const Vec3 dir = d / distance;
            bool hidden = false;
            for (const Wall& wall : walls) hidden = hidden || rayHitsBox(eye, dir, distance, wall);
            if (hidden) continue;
            seen.push_back({i, std::hypot(px - w / 2, py - h / 2), distance});
        }
        std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
            return a.fromCentre != b.fromCentre ? a.fromCentre < b.fromCentre
                                                : a.distance < b.distance;
        });
        std::vector<int> out;
        out.reserve(seen.size());
        for (const Seen& s : seen) out.push_back(s.index);
        return out;
    }
};

void BM_LockOnSearch100(benchmark::State& state) {
    auto yard = std::make_unique<Yard>();
    const Plain plain(*yard->lock->camera.get(), yard->centres, yard->walls);
    // The floor must pick the same characters in the same order, or it measures other work.
    {
        std::vector<ObjectRef> want;
        for (int i : plain.select()) want.push_back(yard->characters[static_cast<std::size_t>(i)]);
        if (yard->lock->visibleTargets() != want) {
            state.SkipWithError("the search and the floor disagree");
            return;
        }
    }
    double oursNs = 0, plainNs = 0;
    std::size_t seen = 0;
    for (auto _ : state) {
        const double t0 = cpuNs();
        auto found = yard->lock->visibleTargets();
        const double t1 = cpuNs();
        auto selected = plain.select();
        const double t2 = cpuNs();
        benchmark::DoNotOptimize(found.data());
        benchmark::DoNotOptimize(selected.data());
        seen = found.size();
        oursNs += t1 - t0;
        plainNs += t2 - t1;
        state.SetIterationTime((t1 - t0) * 1e-9);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["search_us"] = oursNs / n * 1e-3;
    state.counters["floor_search_us"] = plainNs / n * 1e-3;
    state.counters["x_floor"] = oursNs / plainNs;
    state.counters["target_search_us"] = 20;
    state.counters["seen"] = static_cast<double>(seen);
}
BENCHMARK(BM_LockOnSearch100)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aisle
