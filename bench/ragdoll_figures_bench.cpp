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
#include "cpu_time.h"
#include "platform/anim/skeleton.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace aisle {
namespace {

using bench::cpuNs;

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

btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}

// The same bodies and joints straight on Bullet, as the ragdolls left them at the drop.
struct Plain {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape floorShape{btVector3(20, 0.5f, 20)};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    explicit Plain(const Ours& ours) {
        world.setGravity(btVector3(0, -9.81f, 0));
        bodies.push_back(std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &floorShape)));
        bodies.back()->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addRigidBody(bodies.back().get());
        for (const Ragdoll* r : ours.dolls) {
            std::vector<btRigidBody*> made(kHumanBoneCount, nullptr);
            for (std::size_t b = 0; b < kHumanBoneCount; ++b) {
                const Rigidbody* part = r->part(boneAt(b));
                if (!part) continue;
                const SceneObject& o = part->object();
                const ColliderDesc d = *o.getAll<Collider>().front()->shape({1, 1, 1});
                float inner = d.radius;
                switch (d.shape) {
                    case Shape::Box:
                        shapes.push_back(std::make_unique<btBoxShape>(bt(d.halfExtents)));
                        inner = std::min({d.halfExtents.x, d.halfExtents.y, d.halfExtents.z});
                        break;
                    case Shape::Sphere:
                        shapes.push_back(std::make_unique<btSphereShape>(d.radius));
                        break;
                    default:
                        shapes.push_back(std::make_unique<btCapsuleShape>(
                            d.radius, std::max(0.f, d.height - 2 * d.radius)));
                        break;
                }
                btVector3 inertia;
                shapes.back()->calculateLocalInertia(part->mass, inertia);
                auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(
                    part->mass, nullptr, shapes.back().get(), inertia));
                body->setWorldTransform(btTransform(bt(o.rotation()), bt(o.position())) *
                                        btTransform(bt(d.rotation), bt(d.centre)));
                body->setDamping(part->drag, part->angularDrag);
                body->setFriction(part->friction);
                body->setSleepingThresholds(0.2f, 0.2f);
                body->setCcdMotionThreshold(inner * 0.5f);
                body->setCcdSweptSphereRadius(inner * 0.5f);
                world.addRigidBody(body.get());
                made[b] = body.get();
                bodies.push_back(std::move(body));
            }
            for (std::size_t b = 0; b < kHumanBoneCount; ++b) {
                const Rigidbody* part = r->part(boneAt(b));
                const Joint* j = part ? part->object().get<Joint>() : nullptr;
                if (!j) continue;
                btRigidBody* parent = nullptr;
                for (std::size_t p = 0; p < kHumanBoneCount; ++p)
                    if (r->part(boneAt(p)) == j->connectedBody.get()) parent = made[p];
                btRigidBody& child = *made[b];
                joint(*parent, child, part->object(), *j);
            }
        }
    }
    // The frame our world gives Bullet: X along the axis for a cone, Z against it for a hinge.
    void joint(btRigidBody& parent, btRigidBody& child, const SceneObject& o, const Joint& j) {
        const Quat q = o.rotation();
        const btVector3 x = bt(q.rotate(j.axis)).normalized();
        btVector3 y = bt(q.rotate(j.normal));
        y = (y - x * x.dot(y)).normalized();
        const btVector3 z = x.cross(y);
        const bool hinge = j.kind == ConstraintKind::Hinge;
        const btVector3 c0 = hinge ? y : x, c1 = hinge ? -z : y, c2 = hinge ? -x : z;
        const btTransform frame(
            btMatrix3x3(c0.x(), c1.x(), c2.x(), c0.y(), c1.y(), c2.y(), c0.z(), c1.z(), c2.z()),
            bt(o.position() + q.rotate(j.anchor)));
        const btTransform inParent = parent.getWorldTransform().inverse() * frame;
        const btTransform inChild = child.getWorldTransform().inverse() * frame;
        if (hinge) {
            auto h = std::make_unique<btHingeConstraint>(parent, child, inParent, inChild);
            h->setLimit(j.lowerAngle, j.upperAngle, 0.9f, 0.3f, 0);
            joints.push_back(std::move(h));
        } else {
            auto c = std::make_unique<btConeTwistConstraint>(parent, child, inParent, inChild);
            c->setLimit(j.swingY, j.swingZ, j.twist);
            joints.push_back(std::move(c));
        }
        world.addConstraint(joints.back().get(), true);  // jointed parts pass through
    }
    ~Plain() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;
    void step() { world.stepSimulation(static_cast<float>(kDt), 0, static_cast<float>(kDt)); }
};

void BM_RagdollFiguresSettling(benchmark::State& state) {
    auto ours = std::make_unique<Ours>();
    auto plain = std::make_unique<Plain>(*ours);
    int frames = 0;
    double oursNs = 0, plainNs = 0, awake = 0;
    for (auto _ : state) {
        if (frames == kFramesPerDrop) {
            state.PauseTiming();
            plain.reset();
            ours = std::make_unique<Ours>();
            plain = std::make_unique<Plain>(*ours);
            frames = 0;
            state.ResumeTiming();
        }
        const double t0 = cpuNs();
        ours->step();
        const double t1 = cpuNs();
        plain->step();
        const double t2 = cpuNs();
        oursNs += t1 - t0;
        plainNs += t2 - t1;
        state.SetIterationTime((t1 - t0) * 1e-9);
        awake += ours->awake();
        ++frames;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["step_us"] = oursNs / n * 1e-3;
    state.counters["floor_step_us"] = plainNs / n * 1e-3;
    state.counters["x_floor"] = oursNs / plainNs;
    state.counters["target_step_us"] = 2000;
    state.counters["awake_pct"] = awake / n / ours->parts() * 100;
}
BENCHMARK(BM_RagdollFiguresSettling)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aisle
