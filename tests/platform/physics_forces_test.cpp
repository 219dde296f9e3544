// Pushing bodies of the physics world: impulses and forces at a point, and bodies falling asleep
// and waking.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/physics/physics_world.h"

namespace aisle {
namespace {

constexpr float kDt = 1.f / 60;

// Angular damping is zeroed so that spin stays exactly torque over inertia. With damping on, the
// spin checked after a step would fall short of the computed value.
BodyDesc bodyAt(Vec3 position, Motion motion = Motion::Dynamic) {
    BodyDesc d;
    d.position = position;
    d.motion = motion;
    d.angularDamping = 0;
    return d;
}

void expectNear(Vec3 got, Vec3 want, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// A 2 kg box of 2 x 1 x 0.5 m, weightless, at (1, 2, 3); its inertia about each axis is
// m (b² + c²) / 12 over the other two edges.
struct PushCase {
    const char* name;
    // Measured in world axes. The test adds it to the centre of mass to get the world point that
    // applyImpulse takes, so {1, 0, 0} on this box lands at (2, 2, 3).
    Vec3 offset;  // from the centre, where the impulse lands
    Vec3 impulse;
    bool freezeRotation;
};

class Impulses : public ::testing::TestWithParam<PushCase> {};

TEST_P(Impulses, AnImpulseMovesTheCentreAndTurnsByItsLever) {
    const PushCase& c = GetParam();
    PhysicsWorld world;
    world.setGravity({0, 0, 0});
    BodyDesc d = bodyAt({1, 2, 3});
    d.mass = 2;
    d.freezeRotation = c.freezeRotation;
    const BodyId box = world.createBody(d);
    world.addCollider(box, ColliderDesc::box({1, 0.5f, 0.25f}));
    // Read only after the collider is attached, so that the lever is measured from the centre the
    // world itself uses.
    const Vec3 centre = *world.centreOfMass(box);
    world.applyImpulse(box, c.impulse, centre + c.offset);

    // The half extents 1, 0.5 and 0.25 give squared edges of 4, 1 and 0.25, so the inertia is
    // about (0.208, 0.708, 0.833). Dividing the torque axis by axis is valid only because the box
    // starts unrotated, with its own axes along the world's.
    const Vec3 inertia{2.f * (1 + 0.25f) / 12, 2.f * (4 + 0.25f) / 12, 2.f * (4 + 1) / 12};
    // For OffTwoAxes, (0.5, 0, 0.25) x (0, 4, 0) is (-1, 0, 2), which gives a spin of (-4.8, 0,
    // 2.4) rad/s.
    const Vec3 torque = c.offset.cross(c.impulse);
    const Vec3 spin = c.freezeRotation
                          ? Vec3{}
                          : Vec3{torque.x / inertia.x, torque.y / inertia.y, torque.z / inertia.z};
    // Both velocities are read before any step, because an impulse must show at once and not wait
    // for the solver.
    expectNear(*world.linearVelocity(box), c.impulse / 2, 1e-4f, "velocity at once");
    expectNear(*world.angularVelocity(box), spin, 1e-3f, "spin at once");
    world.step(kDt);
    expectNear(*world.linearVelocity(box), c.impulse / 2, 1e-4f, "velocity kept");
    expectNear(*world.position(box) - Vec3{1, 2, 3}, c.impulse / 2 * kDt, 1e-4f, "moved");
    // A frozen body must keep the identity rotation exactly, hence no tolerance. The push through
    // the centre has no spin and takes neither branch.
    if (c.freezeRotation) {
        EXPECT_EQ(*world.rotation(box), Quat{});
    } else if (spin.length() > 0) {
        EXPECT_GT(std::fabs(world.rotation(box)->w), 0);
        EXPECT_LT(world.rotation(box)->w, 1.f);  // it turned
    }
}

INSTANTIATE_TEST_SUITE_P(
    Push, Impulses,
    ::testing::Values(PushCase{"AtTheCentre", {0, 0, 0}, {0, 0, 3}, false},
                      PushCase{"AtTheEndSideways", {1, 0, 0}, {0, 0, 1}, false},
                      PushCase{"AtTheTopForwards", {0, 0.5f, 0}, {2, 0, 0}, false},
                      PushCase{"OffTwoAxes", {0.5f, 0, 0.25f}, {0, 4, 0}, false},
                      PushCase{"FrozenRotation", {1, 0, 0}, {0, 0, 1}, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Forces, AForceActsThroughOneStepAndAtAPointTurns) {
    PhysicsWorld world;
    world.setGravity({0, 0, 0});
    const BodyId ball = world.createBody(bodyAt({0, 0, 0}));
    world.addCollider(ball, ColliderDesc::sphere(0.5f));
    // The lever of 0.5 m and the 60 N push make a torque of 30 about X. Over 1/60 s that is 0.5,
    // and divided by the inertia of 0.1 it gives 5 rad/s.
    world.applyForce(ball, {0, 0, 60}, {0, 0.5f, 0});  // at the top, forwards
    world.step(kDt);
    EXPECT_NEAR(world.linearVelocity(ball)->z, 60 * kDt, 1e-4f);  // m = 1
    const float inertia = 0.4f * 0.25f;                           // 2/5 m r²
    EXPECT_NEAR(world.angularVelocity(ball)->x, 0.5f * 60 * kDt / inertia, 1e-3f);
    world.step(kDt);  // not pushed again: nothing changes
    EXPECT_NEAR(world.linearVelocity(ball)->z, 60 * kDt, 1e-4f);

    // The force waits for the next step while the impulse of -1 acts on the spot and cancels the 1
    // m/s left from before. The step then adds 30 / 60 = 0.5 m/s upwards.
    world.applyCentralForce(ball, {0, 30, 0});
    world.applyCentralImpulse(ball, {0, 0, -1});
    EXPECT_NEAR(world.linearVelocity(ball)->z, 0, 1e-4f);  // an impulse lands at once
    world.step(kDt);
    EXPECT_NEAR(world.linearVelocity(ball)->y, 30 * kDt, 1e-4f);
}

TEST(Forces, OnlyDynamicBodiesArePushedAndNonsenseIsRefused) {
    PhysicsWorld world;
    for (const Motion m : {Motion::Static, Motion::Kinematic}) {
        const BodyId b = world.createBody(bodyAt({0, 0, 0}, m));
        world.addCollider(b, ColliderDesc::box({1, 1, 1}));
        // Pushed upwards 1 m off the centre, a dynamic box would both rise and turn, so position
        // and spin are both checked.
        world.applyImpulse(b, {0, 10, 0}, {1, 0, 0});
        world.applyForce(b, {0, 10, 0}, {1, 0, 0});
        world.step(kDt);
        EXPECT_EQ(*world.position(b), (Vec3{0, 0, 0}));
        EXPECT_EQ(*world.angularVelocity(b), (Vec3{0, 0, 0}));
    }
    world.applyImpulse({}, {0, 1, 0}, {});  // a stale body: nothing
    // This body is dynamic, so the calls below are refused for their values and not for its
    // motion. They put the bad number in turn in the impulse, the point and the central force.
    const BodyId b = world.createBody(bodyAt({5, 0, 0}));
    EXPECT_THROW(world.applyImpulse(b, {NAN, 0, 0}, {}), std::invalid_argument);
    EXPECT_THROW(world.applyForce(b, {0, 0, 0}, {0, INFINITY, 0}), std::invalid_argument);
    EXPECT_THROW(world.applyCentralForce(b, {0, -INFINITY, 0}), std::invalid_argument);
    EXPECT_EQ(*world.linearVelocity(b), (Vec3{0, 0, 0}));
}

TEST(Sleep, ABodyFallsAsleepAtRestAndWakesOnAPush) {
    PhysicsWorld world;
    const BodyId floor = world.createBody(bodyAt({0, -0.5f, 0}, Motion::Static));
    world.addCollider(floor, ColliderDesc::box({10, 0.5f, 10}));
    const BodyId box = world.createBody(bodyAt({0, 1, 0}));
    world.addCollider(box, ColliderDesc::box({0.25f, 0.25f, 0.25f}));

    // Returns 0 if the box already sleeps and 600 if it never does, so callers must check for less
    // than 600 before relying on the result.
    auto stepsUntilAsleep = [&] {
        int steps = 0;
        while (!world.isSleeping(box) && steps < 600) {
            world.step(kDt);
            ++steps;
        }
        return steps;
    };
    EXPECT_FALSE(world.isSleeping(box));
    const int first = stepsUntilAsleep();
    ASSERT_LT(first, 600) << "never fell asleep";
    EXPECT_GT(first, 60);  // it fell and then stayed still for a while first
    EXPECT_NEAR(world.position(box)->y, 0.25f, 0.02f);
    const Vec3 restingAt = *world.position(box);
    world.step(kDt);
    EXPECT_TRUE(world.isSleeping(box));
    // Compared exactly, since a sleeping body must not drift at all, not even by rounding.
    EXPECT_EQ(*world.position(box), restingAt);

    // Kicked off-centre: awake at once, it slides and turns, then sleeps again elsewhere.
    world.applyImpulse(box, {1.5f, 0, 0}, restingAt + Vec3{0, 0, 0.25f});
    EXPECT_FALSE(world.isSleeping(box));
    world.step(kDt);
    EXPECT_FALSE(world.isSleeping(box));
    EXPECT_GT(world.position(box)->x, restingAt.x);
    ASSERT_LT(stepsUntilAsleep(), 600);
    EXPECT_GT(world.position(box)->x, restingAt.x + 0.1f);
    // The kick of 1.5 along X with a lever of 0.25 along Z turns the box about Y, and friction
    // does not bring it back to its first heading.
    EXPECT_NE(*world.rotation(box), Quat{});

    // Woken by hand it stays awake for a while without moving.
    world.wake(box);
    EXPECT_FALSE(world.isSleeping(box));
    world.step(kDt);
    EXPECT_FALSE(world.isSleeping(box));
    EXPECT_TRUE(world.isSleeping(floor));  // static bodies are always at rest
}

}  // namespace
}  // namespace aisle
