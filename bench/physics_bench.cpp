// One physics step of a full cabin: seats, walls and lockers as static boxes, a trigger at every
// row, the player's capsule walking the aisle and a few loose boxes in the galley.
// Target: frame_pct (the step's share of a 16.7 ms frame) under 5.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/physics/physics_world.h"

namespace aisle {
namespace {

constexpr float kStep = 1.f / 60;
constexpr double kFrameSeconds = 0.0167;

struct Cabin {
    PhysicsWorld world;
    BodyId walker;
    int colliders = 0;
    float heading = 1;

    void fixed(Vec3 at, Vec3 half, bool trigger = false) {
        BodyDesc d;
        d.position = at;
        ColliderDesc c = ColliderDesc::box(half);
        c.trigger = trigger;
        world.addCollider(world.createBody(d), c);
        ++colliders;
    }

    Cabin() {
        // The cabin runs along +z, 36 m long and 4 m wide, the aisle at x = 0.
        fixed({0, -0.1f, 18}, {2, 0.1f, 18});  // floor
        fixed({0, 2.4f, 18}, {2, 0.1f, 18});   // ceiling
        fixed({-2.05f, 1.2f, 18}, {0.05f, 1.2f, 18});
        fixed({2.05f, 1.2f, 18}, {0.05f, 1.2f, 18});
        fixed({0, 1.2f, -0.05f}, {2, 1.2f, 0.05f});
        fixed({0, 1.2f, 36.05f}, {2, 1.2f, 0.05f});
        for (int row = 0; row < 30; ++row) {
            const float z = 6 + 0.8f * row;
            for (float side : {-1.f, 1.f}) {
                const float x = side * 1.15f;  // a block of three seats from the aisle to the wall
                fixed({x, 0.45f, z}, {0.8f, 0.06f, 0.25f});                        // cushion
                fixed({x, 0.85f, z + 0.25f}, {0.8f, 0.4f, 0.04f});                 // back
                fixed({side * 0.38f, 0.6f, z}, {0.03f, 0.1f, 0.22f});              // aisle armrest
                fixed({side * 1.92f, 0.6f, z}, {0.03f, 0.1f, 0.22f});              // window armrest
                if (row % 2 == 0) fixed({x, 2.0f, z + 0.4f}, {0.8f, 0.2f, 0.4f});  // locker
            }
            // The serving point of the row's passenger.
            fixed({row % 2 ? 0.4f : -0.4f, 0.9f, z}, {0.25f, 0.8f, 0.25f}, true);
        }
        for (int i = 0; i < 6; ++i) {
            BodyDesc d;
            d.position = {i % 2 ? 1.2f : -1.2f, 0.2f + 0.45f * (i / 2), 2.5f};
            d.motion = Motion::Dynamic;
            d.mass = 2;
            world.addCollider(world.createBody(d), ColliderDesc::box({0.2f, 0.2f, 0.2f}));
            ++colliders;
        }
        BodyDesc p;
        p.position = {0, 0, 1};
        p.motion = Motion::Dynamic;
        p.mass = 70;
        p.freezeRotation = true;
        walker = world.createBody(p);
        world.addCollider(walker, ColliderDesc::capsule(0.25f, 1.8f, {0, 0.9f, 0}));
        ++colliders;
        for (int i = 0; i < 120; ++i) step();  // let the loose boxes settle
    }

    // Walks up and down the aisle at a steady pace.
    void step() {
        const float z = world.position(walker)->z;
        if (z > 34) heading = -1;
        if (z < 1.5f) heading = 1;
        Vec3 v = *world.linearVelocity(walker);
        v.x = 0;
        v.z = 1.5f * heading;
        world.setLinearVelocity(walker, v);
        world.step(kStep);
    }
};

void BM_PhysicsCabinStep(benchmark::State& state) {
    Cabin cabin;
    double stays = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        cabin.step();
        stays += static_cast<double>(cabin.world.reports().triggerStay.size());
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double steps = static_cast<double>(state.iterations());
    state.counters["colliders"] = cabin.colliders;
    state.counters["stays_per_step"] = stays / steps;  // the walk really crosses the triggers
    state.counters["frame_pct"] = spent.count() / steps / kFrameSeconds * 100;
    state.counters["target_frame_pct"] = 5;
}
BENCHMARK(BM_PhysicsCabinStep);

}  // namespace
}  // namespace aisle
