// Ten limp ten-body figures settling on a floor: one physics step of our world against plain
// Bullet doing the same work (the same bodies, joints, limits, damping and sleep thresholds),
// stepped alternately in one run so both see the same machine. Each figure is a chain of
// capsules joined by cone-twist joints, every third joint a hinge (a knee, an elbow); they are
// dropped from up to 1.5 m and stepped for 3 s (falling, landing, coming to rest), then laid
// out again. Times are this thread's CPU time.
//   step_us / floor_step_us   one step, ours / plain Bullet
//   x_floor / target_x_floor  their ratio, and what it must stay under (our reports and
//                             bookkeeping on top of Bullet's own step)
//   target_step_us            the kit's budget for ten ragdolls (2 ms)
//   awake_pct                 how many bodies were still moving, averaged over the steps
//   lowest_centre_cm          the lowest link centre at the end of a drop (8: on the floor)
//
//   scripts/build.sh release --target aisle_bench
//   build/release/bench/aisle_bench --benchmark_filter=Ragdoll
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "cpu_time.h"
#include "platform/physics/physics_world.h"

namespace aisle {
namespace {

constexpr float kDt = 1.f / 60;
constexpr int kFigures = 10;
constexpr int kLinks = 10;
constexpr int kStepsPerDrop = 180;
constexpr float kRadius = 0.08f, kLength = 0.36f;
constexpr float kPi = std::numbers::pi_v<float>;

using bench::cpuNs;

// One link of a figure: its centre, lying along X, tilted a little so the chain lands crooked;
// the joint to the link before sits at its start.
struct Link {
    Vec3 centre;
    Quat rotation;
    Vec3 joint;
    bool hinge;
};

std::vector<Link> layout() {
    std::vector<Link> links;
    for (int f = 0; f < kFigures; ++f) {
        const float height = 0.5f + 0.1f * static_cast<float>(f);
        Vec3 at{-1.8f, height, 1.2f * static_cast<float>(f - kFigures / 2)};
        for (int i = 0; i < kLinks; ++i) {
            const float tilt = (i % 2 ? 0.25f : -0.2f) * static_cast<float>(f % 3);
            const Vec3 dir{std::cos(tilt), std::sin(tilt) * 0.3f, std::sin(tilt)};
            Link l;
            l.joint = at;
            l.centre = at + dir * (kLength * 0.5f);
            // The capsule's own axis is Y: turned onto dir.
            const Vec3 y{0, 1, 0};
            const Vec3 axis = y.cross(dir);
            l.rotation = Quat::axisAngle(axis, std::acos(std::clamp(y.dot(dir), -1.f, 1.f)));
            l.hinge = i % 3 == 2;
            links.push_back(l);
            at = at + dir * kLength;
        }
    }
    return links;
}

constexpr float kLinearDamping = 0.05f, kAngularDamping = 0.85f;
constexpr float kSwing = 0.9f, kTwist = 0.4f, kKneeLow = 0.f, kKneeHigh = 2.2f;

struct Ours {
    PhysicsWorld world;
    std::vector<BodyId> bodies;

    explicit Ours(const std::vector<Link>& links) {
        BodyDesc floor;
        floor.position = {0, -0.5f, 0};
        world.addCollider(world.createBody(floor), ColliderDesc::box({20, 0.5f, 20}));
        for (std::size_t i = 0; i < links.size(); ++i) {
            const Link& l = links[i];
            BodyDesc d;
            d.motion = Motion::Dynamic;
            d.position = l.centre;
            d.rotation = l.rotation;
            d.linearDamping = kLinearDamping;
            d.angularDamping = kAngularDamping;
            bodies.push_back(world.createBody(d));
            world.addCollider(bodies.back(), ColliderDesc::capsule(kRadius, kLength));
            if (i % kLinks == 0) continue;
            ConstraintDesc c;
            c.kind = l.hinge ? ConstraintKind::Hinge : ConstraintKind::ConeTwist;
            c.parent = bodies[i - 1];
            c.child = bodies.back();
            c.anchor = l.joint;
            c.axis = l.rotation.rotate({0, 1, 0});
            c.normal = {0, 0, 1};
            c.lowerAngle = kKneeLow;
            c.upperAngle = kKneeHigh;
            c.swingY = c.swingZ = kSwing;
            c.twist = kTwist;
            world.createConstraint(c);
        }
    }
    void step() { world.step(kDt); }
    float lowest() const {
        float y = 1e9f;
        for (BodyId b : bodies) y = std::min(y, world.position(b)->y);
        return y;
    }
    int awake() const {
        int n = 0;
        for (BodyId b : bodies) n += world.isSleeping(b) ? 0 : 1;
        return n;
    }
};

btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}

// The same figures built straight on Bullet, with the frames our world would hand it.
struct Plain {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape floorShape{btVector3(20, 0.5f, 20)};
    btCapsuleShape linkShape{kRadius, kLength - 2 * kRadius};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    explicit Plain(const std::vector<Link>& links) {
        world.setGravity(btVector3(0, -9.81f, 0));
        bodies.push_back(std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &floorShape)));
        bodies.back()->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addRigidBody(bodies.back().get());
        btVector3 inertia;
        linkShape.calculateLocalInertia(1, inertia);
        for (std::size_t i = 0; i < links.size(); ++i) {
            const Link& l = links[i];
            auto body = std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &linkShape, inertia));
            const btTransform pose(
                btQuaternion(l.rotation.x, l.rotation.y, l.rotation.z, l.rotation.w), bt(l.centre));
            body->setWorldTransform(pose);
            body->setDamping(kLinearDamping, kAngularDamping);
            body->setSleepingThresholds(0.2f, 0.2f);
            body->setFriction(0.5f);
            const float inner = kRadius * 0.5f;
            body->setCcdMotionThreshold(inner);
            body->setCcdSweptSphereRadius(inner);
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
            if (i % kLinks == 0) continue;
            btRigidBody& parent = *bodies[bodies.size() - 2];
            btRigidBody& child = *bodies.back();
            const btVector3 x = pose.getBasis() * btVector3(0, 1, 0);
            btVector3 y(0, 0, 1);
            y = (y - x * x.dot(y)).normalized();
            const btVector3 z = x.cross(y);
            const btVector3 c0 = l.hinge ? y : x, c1 = l.hinge ? -z : y, c2 = l.hinge ? -x : z;
            const btTransform frame(
                btMatrix3x3(c0.x(), c1.x(), c2.x(), c0.y(), c1.y(), c2.y(), c0.z(), c1.z(), c2.z()),
                bt(l.joint));
            const btTransform inParent = parent.getWorldTransform().inverse() * frame;
            const btTransform inChild = child.getWorldTransform().inverse() * frame;
            if (l.hinge) {
                auto h = std::make_unique<btHingeConstraint>(parent, child, inParent, inChild);
                h->setLimit(kKneeLow, kKneeHigh, 0.9f, 0.3f, 0);
                joints.push_back(std::move(h));
            } else {
                auto c = std::make_unique<btConeTwistConstraint>(parent, child, inParent, inChild);
                c->setLimit(kSwing, kSwing, kTwist);
                joints.push_back(std::move(c));
            }
            world.addConstraint(joints.back().get(), true);  // jointed links pass through
        }
    }
    ~Plain() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;
    void step() { world.stepSimulation(kDt, 0, kDt); }
};

void BM_PhysicsRagdollsSettling(benchmark::State& state) {
    const std::vector<Link> links = layout();
    auto ours = std::make_unique<Ours>(links);
    auto plain = std::make_unique<Plain>(links);
    int steps = 0;
    double oursNs = 0, plainNs = 0, awake = 0;
    float lowest = 1e9f;
    for (auto _ : state) {
        if (steps == kStepsPerDrop) {
            state.PauseTiming();
            lowest = std::min(lowest, ours->lowest());
            ours = std::make_unique<Ours>(links);
            plain = std::make_unique<Plain>(links);
            steps = 0;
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
        ++steps;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["step_us"] = oursNs / n * 1e-3;
    state.counters["floor_step_us"] = plainNs / n * 1e-3;
    state.counters["x_floor"] = oursNs / plainNs;
    state.counters["target_x_floor"] = 1.5;
    state.counters["target_step_us"] = 2000;
    state.counters["awake_pct"] = awake / n / (kFigures * kLinks) * 100;
    // A link's centre a radius above the floor lies on it; lower, it has sunk in.
    state.counters["lowest_centre_cm"] = std::min(lowest, ours->lowest()) * 100;
}
BENCHMARK(BM_PhysicsRagdollsSettling)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aisle
