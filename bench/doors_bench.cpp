// 200 stay reports through 20 doors in one physics step: twenty doorways in a row, each a
// SimpleDoor with its volume, and ten tagged walkers (still kinematic capsules) standing beside
// each door, where every report works out which side of the door they are on and stops there,
// the heaviest case that repeats step after step (in front or behind, the door opens and later
// reports have less to do). The figure is the doors' part of a step: the 200 stay reports the
// step found, each handed to its door as the physics step hands them. The floor is plain C++
// doing the same decisions over plain records (the tag looked up, the angle taken, the side
// decided). Both run alternately in one run; times are this thread's CPU time. Beside them, the
// whole physics step of the same scene (bringing the world up to date, stepping it, delivering
// its reports), for what it is: most of it is the world's own work on 220 bodies.
//   doors_us / floor_us   the doors' 200 reports / the plain decisions
//   x_floor               their ratio (target: within 3x)
//   target_doors_us       the budget (50 µs)
//   step_us               the whole physics step, doors included
//   reports               stay reports the doors took in one step (must be 200)
//
//   scripts/build.sh release --target aisle_bench
//   build/release/bench/aisle_bench --benchmark_filter=Doors
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cpu_time.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "world/simple_door.h"

namespace aisle {
namespace {

using bench::cpuNs;

constexpr double kStep = 1.0 / 60;
constexpr int kDoors = 20;
constexpr float kSpacing = 8;                     // between doorways, along X
constexpr Vec3 kVolume{6, 2.2f, 4};               // each door's trigger box
constexpr float kRadius = 0.25f, kHeight = 1.8f;  // a walker's capsule
// Beside the door (60 to 120 degrees off its forward), apart from one another.
constexpr std::array<Vec3, 10> kBeside{{{-1.7f, 0, -0.3f},
                                        {-1.7f, 0, 0.3f},
                                        {-1, 0, -0.3f},
                                        {-1, 0, 0.3f},
                                        {1, 0, -0.3f},
                                        {1, 0, 0.3f},
                                        {1.7f, 0, -0.3f},
                                        {1.7f, 0, 0.3f},
                                        {-2.4f, 0, 0},
                                        {2.4f, 0, 0}}};

// Counts the stay reports a door's object takes (only in the check, never in the timed world).
class StayCount : public Component, public TakesReports<PhysicsReports> {
  public:
    int stays = 0;
    void onTriggerStay(SceneObject&) override { ++stays; }
};

struct Doorways {
    Engine e;
    Physics& physics = e.addSubsystem<Physics>(e);
    std::vector<SimpleDoor*> doors;
    std::vector<SceneObject*> walkers;  // ten a door, in the doors' order
    std::vector<StayCount*> counts;

    explicit Doorways(bool counting) {
        for (int d = 0; d < kDoors; ++d) {
            const Vec3 at{kSpacing * static_cast<float>(d), 0, 0};
            SceneObject& door = e.createObject("Door");
            door.setPosition(at);
            door.add<BoxCollider>(kVolume, Vec3{0, kVolume.y / 2, 0}).isTrigger = true;
            SceneObject& pivot = e.createObject("Pivot", &door);
            pivot.setLocalPosition({-0.5f, 0, 0});
            SimpleDoor& s = door.add<SimpleDoor>();
            s.pivot = pivot.ref();
            s.tagsToOpen = {"Enemy", "Player"};
            doors.push_back(&s);
            if (counting) counts.push_back(&door.add<StayCount>());
            for (const Vec3& off : kBeside) {
                SceneObject& w = e.createObject("Walker");
                w.setTag("Player");
                w.setPosition(at + off);
                w.add<Rigidbody>().isKinematic = true;
                w.add<CapsuleCollider>(kRadius, kHeight, Vec3{0, kHeight / 2, 0});
                walkers.push_back(&w);
            }
        }
        for (int i = 0; i < 3; ++i) e.frame(kStep);  // started, overlaps found
    }
    // The reports one step found, handed to their doors.
    void report() {
        for (std::size_t i = 0; i < walkers.size(); ++i)
            doors[i / kBeside.size()]->onTriggerStay(*walkers[i]);
    }
    int stays() {
        for (StayCount* c : counts) c->stays = 0;
        physics.fixedStep(kStep);
        int n = 0;
        for (StayCount* c : counts) n += c->stays;
        return n;
    }
};

// The same pairs as plain records, and the doors' rule over them.
struct Plain {
    struct Door {
        Vec3 at, forward;
        std::vector<std::string> tags;
        int beside = 0;
    };
    struct Walker {
        Vec3 feet;
        std::string tag;
        int door;
    };
    std::vector<Door> doors;
    std::vector<Walker> walkers;

    Plain() {
        for (int d = 0; d < kDoors; ++d) {
            const Vec3 at{kSpacing * static_cast<float>(d), 0, 0};
            doors.push_back({at, {0, 0, 1}, {"Enemy", "Player"}});
            for (const Vec3& off : kBeside) walkers.push_back({at + off, "Player", d});
        }
    }
    void step() {
        for (const Walker& w : walkers) {
            Door& d = doors[static_cast<std::size_t>(w.door)];
            if (std::find(d.tags.begin(), d.tags.end(), w.tag) == d.tags.end()) continue;
            const Vec3 toward = w.feet - d.at;
            const double lengths =
                std::sqrt(double(d.forward.dot(d.forward)) * double(toward.dot(toward)));
            float angle = 0;
            if (lengths >= 1e-15) {
                const double cosine =
                    std::clamp(double(d.forward.dot(toward)) / lengths, -1.0, 1.0);
                angle = static_cast<float>(std::acos(cosine) * 57.29577951308232);
            }
            if (angle >= 60 && angle < 120) ++d.beside;
        }
    }
};

void BM_DoorsStayReports200(benchmark::State& state) {
    {
        Doorways check(true);
        const int stays = check.stays();
        if (stays != kDoors * static_cast<int>(kBeside.size())) {
            state.SkipWithError(
                ("the doors took " + std::to_string(stays) + " stay reports in a step, not 200")
                    .c_str());
            return;
        }
    }
    auto ours = std::make_unique<Doorways>(false);
    Plain plain;
    double oursNs = 0, plainNs = 0, stepNs = 0;
    for (auto _ : state) {
        const double t0 = cpuNs();
        ours->report();
        const double t1 = cpuNs();
        plain.step();
        const double t2 = cpuNs();
        ours->physics.fixedStep(kStep);
        const double t3 = cpuNs();
        oursNs += t1 - t0;
        plainNs += t2 - t1;
        stepNs += t3 - t2;
        state.SetIterationTime((t1 - t0) * 1e-9);
    }
    benchmark::DoNotOptimize(plain.doors.front().beside);
    for (const SimpleDoor* d : ours->doors)
        if (d->angle() != 0 || d->isInTransition) {
            state.SkipWithError("a door moved for walkers beside it");
            return;
        }
    const double n = static_cast<double>(state.iterations());
    state.counters["doors_us"] = oursNs / n * 1e-3;
    state.counters["floor_us"] = plainNs / n * 1e-3;
    state.counters["x_floor"] = oursNs / plainNs;
    state.counters["target_doors_us"] = 50;
    state.counters["target_x_floor"] = 3;
    state.counters["step_us"] = stepNs / n * 1e-3;
    state.counters["reports"] = kDoors * static_cast<double>(kBeside.size());
}
BENCHMARK(BM_DoorsStayReports200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aisle
