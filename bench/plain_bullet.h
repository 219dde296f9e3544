#pragma once
// The floor of the jointed-figure benchmarks: plain Bullet set up the way our physics world sets
// itself up (gravity, a 40 m floor with its top at y = 0, sleep thresholds, a swept ball inside
// fast bodies, hinge and cone-twist frames and limits), and the loop that steps ours and the
// floor alternately so both see the same machine.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "cpu_time.h"
#include "platform/math.h"
#include "platform/physics/physics_world.h"

namespace aisle::bench {

inline btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}

class PlainBullet {
  public:
    PlainBullet() {
        world_.setGravity(btVector3(0, -9.81f, 0));
        bodies_.push_back(std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &floorShape_)));
        bodies_.back()->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world_.addRigidBody(bodies_.back().get());
    }
    ~PlainBullet() {
        for (auto& j : joints_) world_.removeConstraint(j.get());
        for (auto& b : bodies_) world_.removeRigidBody(b.get());
    }
    PlainBullet(const PlainBullet&) = delete;
    PlainBullet& operator=(const PlainBullet&) = delete;

    // A shape kept as long as the world.
    btCollisionShape& keep(std::unique_ptr<btCollisionShape> shape) {
        shapes_.push_back(std::move(shape));
        return *shapes_.back();
    }
    // A dynamic body; `inner`: the radius of the ball that sweeps it when it moves fast.
    btRigidBody& body(btCollisionShape& shape, float mass, const btTransform& pose,
                      float linearDamping, float angularDamping, float friction, float inner,
                      float sleepLinear = 0.2f, float sleepAngular = 0.2f) {
        btVector3 inertia;
        shape.calculateLocalInertia(mass, inertia);
        auto b = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, &shape, inertia));
        b->setWorldTransform(pose);
        b->setDamping(linearDamping, angularDamping);
        b->setSleepingThresholds(sleepLinear, sleepAngular);
        b->setFriction(friction);
        b->setCcdMotionThreshold(inner * 0.5f);
        b->setCcdSweptSphereRadius(inner * 0.5f);
        world_.addRigidBody(b.get());
        bodies_.push_back(std::move(b));
        return *bodies_.back();
    }
    // A joint as our world makes one (ConstraintDesc's frame; world-space anchor and axes).
    void joint(btRigidBody& parent, btRigidBody& child, const ConstraintDesc& d) {
        const btVector3 x = bt(d.axis).normalized();
        btVector3 y = bt(d.normal);
        y = (y - x * x.dot(y)).normalized();
        const btVector3 z = x.cross(y);
        const bool hinge = d.kind == ConstraintKind::Hinge;
        const btVector3 c0 = hinge ? y : x, c1 = hinge ? -z : y, c2 = hinge ? -x : z;
        const btTransform frame(
            btMatrix3x3(c0.x(), c1.x(), c2.x(), c0.y(), c1.y(), c2.y(), c0.z(), c1.z(), c2.z()),
            bt(d.anchor));
        const btTransform inParent = parent.getWorldTransform().inverse() * frame;
        const btTransform inChild = child.getWorldTransform().inverse() * frame;
        if (hinge) {
            auto h = std::make_unique<btHingeConstraint>(parent, child, inParent, inChild);
            h->setLimit(d.lowerAngle, d.upperAngle, 0.9f, 0.3f, 0);
            joints_.push_back(std::move(h));
        } else {
            auto c = std::make_unique<btConeTwistConstraint>(parent, child, inParent, inChild);
            c->setLimit(d.swingY, d.swingZ, d.twist);
            joints_.push_back(std::move(c));
        }
        world_.addConstraint(joints_.back().get(), true);  // jointed bodies pass through
    }
    void step(float dt) { world_.stepSimulation(dt, 0, dt); }

  private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    btBoxShape floorShape_{btVector3(20, 0.5f, 20)};
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<std::unique_ptr<btTypedConstraint>> joints_;
};

struct Alternated {
    double oursNs = 0, plainNs = 0, awake = 0;  // totals over the iterations
};

// Steps ours and the floor one step each per iteration, timing ours for the benchmark; both are
// made afresh (untimed) every `stepsPerDrop`. `dropEnds(ours)` runs before each remake,
// `ours.awake()` after every step.
template <class Ours, class Plain, class Make, class DropEnds>
Alternated alternate(benchmark::State& state, int stepsPerDrop, Make&& make, DropEnds&& dropEnds) {
    std::unique_ptr<Ours> ours;
    std::unique_ptr<Plain> plain;
    make(ours, plain);
    Alternated total;
    int steps = 0;
    for (auto _ : state) {
        if (steps == stepsPerDrop) {
            state.PauseTiming();
            dropEnds(*ours);
            plain.reset();
            make(ours, plain);
            steps = 0;
            state.ResumeTiming();
        }
        const double t0 = cpuNs();
        ours->step();
        const double t1 = cpuNs();
        plain->step();
        const double t2 = cpuNs();
        total.oursNs += t1 - t0;
        total.plainNs += t2 - t1;
        state.SetIterationTime((t1 - t0) * 1e-9);
        total.awake += ours->awake();
        ++steps;
    }
    dropEnds(*ours);
    return total;
}

}  // namespace aisle::bench
