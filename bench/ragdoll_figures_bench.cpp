// Ten figures gone limp at once, settling on a floor: one frame of the engine with their Ragdoll
// components (the physics step with its bookkeeping, the bones following the parts, the speed
// limits) against plain Bullet stepping the same bodies and joints, built from what the
// ragdolls handed to the world (shapes, masses, poses, joint frames and limits, damping,
// friction, sleep thresholds, sweeping). Both run alternately in one run, so both see the same
// machine. The figures are dropped tipped over from up to 1.2 m, stepped 3 s (falling,
// landing, coming to rest) and laid out again. Times are this thread's CPU time.
//   step_us / floor_step_us   one frame with the ragdolls / one plain Bullet step
//   x_floor                   their ratio
//   target_step_us            the budget for ten ragdolls (2 ms)
//   awake_pct                 how many parts were still moving, averaged over the frames
//
//   scripts/build.sh release --target aisle_bench
//   build/release/bench/aisle_bench --benchmark_filter=RagdollFigures
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "character/ragdoll.h"
#include "plain_bullet.h"
#include "platform/anim/skeleton.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace aisle {
namespace {

constexpr double kDt = 1.0 / 60;
constexpr int kFigures = 10;
constexpr int kFramesPerDrop = 180;

struct Ours {
    Engine e;
    Physics& physics = e.addSubsystem<Physics>(e);
    std::vector<Ragdoll*> dolls;

    Ours() {
        SceneObject& floor = e.createObject("Floor");
        floor.setPosition({0, -0.5f, 0});
        floor.add<BoxCollider>(Vec3{40, 1, 40});
        for (int f = 0; f < kFigures; ++f) {
            SceneObject& o = e.createObject("Figure");
            o.setPosition({1.3f * static_cast<float>(f - kFigures / 2),
                           0.2f + 0.1f * static_cast<float>(f), 0});
            // Tipped every which way, so they land differently.
            o.setRotation(Quat::axisAngle({1, 0, 0}, 1.2f - 0.25f * static_cast<float>(f)) *
                          Quat::axisAngle({0, 0, 1}, 0.1f * static_cast<float>(f % 4)));
            Skeleton::build(o);
            Ragdoll& r = o.add<Ragdoll>();
            r.settleTime = r.longestFall = 1e9f;  // they stay down: this measures the lying
            dolls.push_back(&r);
        }
        e.frame(kDt);  // the parts are made at start
        for (Ragdoll* r : dolls) r->ActivateRagdoll();
    }
    void step() { e.frame(kDt); }
    int awake() const {
        int n = 0;
        for (const Ragdoll* r : dolls)
            for (std::size_t b = 0; b < kHumanBoneCount; ++b)
                if (const Rigidbody* p = r->part(boneAt(b))) n += p->isSleeping() ? 0 : 1;
        return n;
    }
    int parts() const {
        int n = 0;
        for (const Ragdoll* r : dolls) n += r->partCount();
        return n;
    }
};

// The same bodies and joints straight on Bullet, as the ragdolls left them at the drop.
struct Plain {
    bench::PlainBullet bullet;

    explicit Plain(const Ours& ours) {
        for (const Ragdoll* r : ours.dolls) {
            std::vector<btRigidBody*> made(kHumanBoneCount, nullptr);
            for (std::size_t b = 0; b < kHumanBoneCount; ++b)
                if (const Rigidbody* part = r->part(boneAt(b))) made[b] = &body(*part);
            for (std::size_t b = 0; b < kHumanBoneCount; ++b) {
                const Rigidbody* part = r->part(boneAt(b));
                const Joint* j = part ? part->object().get<Joint>() : nullptr;
                if (!j) continue;
                for (std::size_t p = 0; p < kHumanBoneCount; ++p)
                    if (r->part(boneAt(p)) == j->connectedBody.get())
                        bullet.joint(*made[p], *made[b], joint(part->object(), *j));
            }
        }
    }
    btRigidBody& body(const Rigidbody& part) {
        const SceneObject& o = part.object();
        const ColliderDesc d = *o.getAll<Collider>().front()->shape({1, 1, 1});
        float inner = d.radius;
        std::unique_ptr<btCollisionShape> shape;
        switch (d.shape) {
            case Shape::Box:
                shape = std::make_unique<btBoxShape>(bench::bt(d.halfExtents));
                inner = std::min({d.halfExtents.x, d.halfExtents.y, d.halfExtents.z});
                break;
            case Shape::Sphere:
                shape = std::make_unique<btSphereShape>(d.radius);
                break;
            default:
                shape = std::make_unique<btCapsuleShape>(d.radius,
                                                         std::max(0.f, d.height - 2 * d.radius));
                break;
        }
        const btTransform pose = btTransform(bench::bt(o.rotation()), bench::bt(o.position())) *
                                 btTransform(bench::bt(d.rotation), bench::bt(d.centre));
        return bullet.body(bullet.keep(std::move(shape)), part.mass, pose, part.drag,
                           part.angularDrag, part.friction, inner, part.sleepLinear,
                           part.sleepAngular);
    }
    // The joint in world space, as the physics subsystem hands it to our world.
    static ConstraintDesc joint(const SceneObject& o, const Joint& j) {
        const Quat q = o.rotation();
        ConstraintDesc d;
        d.kind = j.kind;
        d.anchor = o.position() + q.rotate(j.anchor);
        d.axis = q.rotate(j.axis);
        d.normal = q.rotate(j.normal);
        d.lowerAngle = j.lowerAngle;
        d.upperAngle = j.upperAngle;
        d.swingY = j.swingY;
        d.swingZ = j.swingZ;
        d.twist = j.twist;
        return d;
    }
    void step() { bullet.step(static_cast<float>(kDt)); }
};

void BM_RagdollFiguresSettling(benchmark::State& state) {
    int parts = 0;
    const bench::Alternated t = bench::alternate<Ours, Plain>(
        state, kFramesPerDrop,
        [](std::unique_ptr<Ours>& ours, std::unique_ptr<Plain>& plain) {
            ours = std::make_unique<Ours>();
            plain = std::make_unique<Plain>(*ours);
        },
        [&](const Ours& ours) { parts = ours.parts(); });
    const double n = static_cast<double>(state.iterations());
    state.counters["step_us"] = t.oursNs / n * 1e-3;
    state.counters["floor_step_us"] = t.plainNs / n * 1e-3;
    state.counters["x_floor"] = t.oursNs / t.plainNs;
    state.counters["target_step_us"] = 2000;
    state.counters["awake_pct"] = t.awake / n / parts * 100;
}
BENCHMARK(BM_RagdollFiguresSettling)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aisle
