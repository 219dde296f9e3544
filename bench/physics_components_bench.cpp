// One frame of a full cabin built from scene objects and collider components, with the player's
// body walking the aisle: the physics subsystem's work per step (bringing the world up to date
// with about 300 colliders, the step itself, writing poses back, delivering the reports).
// Target: frame_pct (the frame's share of 16.7 ms) under 5.
#include <benchmark/benchmark.h>

#include <chrono>

#include "character/player_body.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kFrameSeconds = 0.0167;

struct ComponentCabin {
    Engine e;
    Input& input = e.addSubsystem<Input>();
    Physics& physics = e.addSubsystem<Physics>(e);
    SceneObject& root = e.createObject("Cabin");
    SceneObject* player = nullptr;
    int colliders = 0;

    SceneObject& fixed(Vec3 at, Vec3 size, SceneObject* parent = nullptr, bool trigger = false) {
        SceneObject& o = e.createObject("Part", parent ? parent : &root);
        o.setPosition(at);
        o.add<BoxCollider>(size).isTrigger = trigger;
        ++colliders;
        return o;
    }

    ComponentCabin() {
        // The cabin runs along +z, 36 m long and 4 m wide, the aisle at x = 0.
        fixed({0, -0.1f, 18}, {4, 0.2f, 36});
        fixed({0, 2.4f, 18}, {4, 0.2f, 36});
        fixed({-2.05f, 1.2f, 18}, {0.1f, 2.4f, 36});
        fixed({2.05f, 1.2f, 18}, {0.1f, 2.4f, 36});
        fixed({0, 1.2f, -0.05f}, {4, 2.4f, 0.1f});
        fixed({0, 1.2f, 36.05f}, {4, 2.4f, 0.1f});
        for (int row = 0; row < 30; ++row) {
            const float z = 6 + 0.8f * static_cast<float>(row);
            for (float side : {-1.f, 1.f}) {
                // A seat block as the scenes build it: the cushion, with its parts as children.
                SceneObject& seat = fixed({side * 1.15f, 0.45f, z}, {1.6f, 0.12f, 0.5f});
                fixed({side * 1.15f, 0.85f, z + 0.25f}, {1.6f, 0.8f, 0.08f}, &seat);
                fixed({side * 0.38f, 0.6f, z}, {0.06f, 0.2f, 0.44f}, &seat);
                fixed({side * 1.92f, 0.6f, z}, {0.06f, 0.2f, 0.44f}, &seat);
                if (row % 2 == 0) fixed({side * 1.15f, 2.0f, z + 0.4f}, {1.6f, 0.4f, 0.8f});
            }
            fixed({row % 2 ? 0.4f : -0.4f, 0.9f, z}, {0.5f, 1.6f, 0.5f}, nullptr, true);
        }
        for (int i = 0; i < 6; ++i) {
            SceneObject& box = e.createObject("Loose", &root);
            box.setPosition({i % 2 ? 1.2f : -1.2f, 0.2f + 0.45f * static_cast<float>(i / 2), 2.5f});
            box.add<Rigidbody>().mass = 2;
            box.add<BoxCollider>(Vec3{0.4f, 0.4f, 0.4f});
            ++colliders;
        }
        player = &e.createObject("Player", &root);
        player->setPosition({0, 0, 1});
        player->add<PlayerBody>();
        ++colliders;
        for (int i = 0; i < 120; ++i) e.frame(kFrame);  // let the loose boxes settle
    }

    // Walks up and down the aisle at a steady pace.
    void frame() {
        const float z = player->position().z;
        if (z > 34) input.setStick({0, -0.5f});
        if (z < 1.5f) input.setStick({0, 0.5f});
        e.frame(kFrame);
    }
};

void BM_PhysicsComponentsCabinFrame(benchmark::State& state) {
    ComponentCabin cabin;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) cabin.frame();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double frames = static_cast<double>(state.iterations());
    state.counters["colliders"] = cabin.colliders;
    state.counters["frame_pct"] = spent.count() / frames / kFrameSeconds * 100;
    state.counters["target_frame_pct"] = 5;
}
BENCHMARK(BM_PhysicsComponentsCabinFrame);

}  // namespace
}  // namespace aisle
