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

#include "plain_bullet.h"
#include "platform/physics/physics_world.h"

namespace aisle {
namespace {

constexpr float kDt = 1.f / 60;
constexpr int kFigures = 10;
constexpr int kLinks = 10;
constexpr int kStepsPerDrop = 180;
constexpr float kRadius = 0.08f, kLength = 0.36f;
constexpr float kPi = std::numbers::pi_v<float>;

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

// The joint at a link's start, to the link before; both worlds are handed the same.
ConstraintDesc jointOf(const Link& l) {
    ConstraintDesc c;
    c.kind = l.hinge ? ConstraintKind::Hinge : ConstraintKind::ConeTwist;
    c.anchor = l.joint;
    c.axis = l.rotation.rotate({0, 1, 0});
    c.normal = {0, 0, 1};
    c.lowerAngle = kKneeLow;
    c.upperAngle = kKneeHigh;
    c.swingY = c.swingZ = kSwing;
    c.twist = kTwist;
    return c;
}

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
            ConstraintDesc c = jointOf(l);
            c.parent = bodies[i - 1];
            c.child = bodies.back();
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

// The same figures built straight on Bullet, with the frames our world would hand it.
struct Plain {
    bench::PlainBullet bullet;
    btCapsuleShape linkShape{kRadius, kLength - 2 * kRadius};

    explicit Plain(const std::vector<Link>& links) {
        btRigidBody* previous = nullptr;
        for (std::size_t i = 0; i < links.size(); ++i) {
            const Link& l = links[i];
            const btTransform pose(bench::bt(l.rotation), bench::bt(l.centre));
            btRigidBody& body =
                bullet.body(linkShape, 1, pose, kLinearDamping, kAngularDamping, 0.5f, kRadius);
            if (i % kLinks != 0) bullet.joint(*previous, body, jointOf(l));
            previous = &body;
        }
    }
    void step() { bullet.step(kDt); }
};

void BM_PhysicsRagdollsSettling(benchmark::State& state) {
    const std::vector<Link> links = layout();
    float lowest = 1e9f;
    const bench::Alternated t = bench::alternate<Ours, Plain>(
        state, kStepsPerDrop,
        [&](std::unique_ptr<Ours>& ours, std::unique_ptr<Plain>& plain) {
            ours = std::make_unique<Ours>(links);
            plain = std::make_unique<Plain>(links);
        },
        [&](const Ours& ours) { lowest = std::min(lowest, ours.lowest()); });
    const double n = static_cast<double>(state.iterations());
    state.counters["step_us"] = t.oursNs / n * 1e-3;
    state.counters["floor_step_us"] = t.plainNs / n * 1e-3;
    state.counters["x_floor"] = t.oursNs / t.plainNs;
    state.counters["target_x_floor"] = 1.5;
    state.counters["target_step_us"] = 2000;
    state.counters["awake_pct"] = t.awake / n / (kFigures * kLinks) * 100;
    // A link's centre a radius above the floor lies on it; lower, it has sunk in.
    state.counters["lowest_centre_cm"] = lowest * 100;
}
BENCHMARK(BM_PhysicsRagdollsSettling)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aisle
