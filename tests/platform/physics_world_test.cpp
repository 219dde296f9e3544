/*
 * Builds small scenes in a PhysicsWorld, advances them in fixed steps and checks where bodies end
 * up and what the world reports. The reports describe the latest step only, so tests that count
 * enters and exits must read them after each step, mostly through the pair-counting helpers and
 * PairTally. Most scenes stand on a shared fixture with a static floor, while the casts, the
 * triggers and the determinism check build their own. Physical results are compared within a
 * tolerance, but resting positions and repeated runs must match exactly. The last test covers ids
 * that outlive their bodies and input that must be refused without side effects.
 */
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace aisle {
namespace {

constexpr float kDt = 1.f / 50;

BodyDesc bodyAt(Vec3 position, Motion motion = Motion::Static) {
    BodyDesc d;
    d.position = position;
    d.motion = motion;
    return d;
}

// Accepts either order, because the world decides which collider becomes a and which b, and
// callers should not depend on that.
bool isPair(const ContactReport& r, ColliderId x, ColliderId y) {
    return (r.a.collider == x && r.b.collider == y) || (r.a.collider == y && r.b.collider == x);
}

int countPair(const std::vector<ContactReport>& reports, ColliderId x, ColliderId y) {
    return static_cast<int>(std::count_if(reports.begin(), reports.end(),
                                          [&](const ContactReport& r) { return isPair(r, x, y); }));
}

bool touches(const std::vector<ContactReport>& reports, ColliderId x) {
    return std::any_of(reports.begin(), reports.end(), [&](const ContactReport& r) {
        return r.a.collider == x || r.b.collider == x;
    });
}

// Unlike a contact, an overlap has fixed roles, so the pair is matched in one order only and
// swapped arguments count nothing.
int countOverlaps(const std::vector<TriggerReport>& reports, ColliderId trigger, ColliderId other) {
    return static_cast<int>(
        std::count_if(reports.begin(), reports.end(), [&](const TriggerReport& r) {
            return r.trigger.collider == trigger && r.other.collider == other;
        }));
}

// Counts the enters and exits of one pair of solid colliders over many steps.
struct PairTally {
    int enters = 0, exits = 0;
    void add(const StepReports& r, ColliderId x, ColliderId y) {
        enters += countPair(r.contactEnter, x, y);
        exits += countPair(r.contactExit, x, y);
    }
};

// A static floor whose top is at y = 0.
class PhysicsWorldTest : public ::testing::Test {
  protected:
    // The order of these three members matters: members are initialised as declared, the floor's
    // body needs the world and its collider needs the body.
    PhysicsWorld world;
    BodyId floorBody = world.createBody(bodyAt({0, -0.5f, 0}));
    ColliderId floor = world.addCollider(floorBody, ColliderDesc::box({20, 0.5f, 20}));

    // The callback runs before each step, so what it sets already acts in that step. After the
    // loop reports() holds only the last step, so a test that must not miss an event steps the
    // world itself.
    void run(int steps, const std::function<void()>& everyStep = {}) {
        for (int i = 0; i < steps; ++i) {
            if (everyStep) everyStep();
            world.step(kDt);
        }
    }
};

TEST_F(PhysicsWorldTest, FallingBoxComesToRestOnTheFloorAndSleeps) {
    BodyDesc desc = bodyAt({0.3f, 3, -0.2f}, Motion::Dynamic);
    // A turn about the vertical keeps the bottom face level, so the box still rests with its
    // centre 0.5 above the floor.
    desc.rotation = Quat::euler(0, 30, 0);
    const BodyId box = world.createBody(desc);
    const ColliderId shape = world.addCollider(box, ColliderDesc::box({0.5f, 0.5f, 0.5f}));

    int steps = 0;
    // Collected over the whole fall, since the next step replaces the reports. Exactly one entry
    // at the end shows that landing and settling count as a single touch.
    std::vector<ContactReport> enters;
    while (!world.isSleeping(box) && steps < 500) {
        world.step(kDt);
        ++steps;
        for (const auto& r : world.reports().contactEnter) enters.push_back(r);
    }
    ASSERT_TRUE(world.isSleeping(box)) << "still awake after " << steps * kDt << " s";
    EXPECT_LT(steps * kDt, 6.f);
    EXPECT_NEAR(world.position(box)->y, 0.5f, 0.01f);
    EXPECT_NEAR(world.position(box)->x, 0.3f, 0.01f);
    EXPECT_NEAR(world.linearVelocity(box)->length(), 0.f, 1e-3f);
    // The turn widens the box's bounds along X and Z but leaves the height alone, so only Y can be
    // checked against the plain 0..1.
    const Aabb b = *world.bounds(shape);
    EXPECT_NEAR(b.min.y, 0.f, 0.01f);
    EXPECT_NEAR(b.max.y, 1.f, 0.01f);

    ASSERT_EQ(enters.size(), 1u);
    const ContactReport& hit = enters[0];
    ASSERT_TRUE(isPair(hit, floor, shape));
    EXPECT_EQ(hit.a.collider, floor);  // lower index first
    EXPECT_EQ(hit.b.body, box);
    EXPECT_NEAR(hit.point.y, 0.f, 0.15f);
    EXPECT_NEAR(hit.normal.y, -1.f, 1e-3f);  // from the box towards the floor
    // Dropped 2.5 m: it meets the floor at about 7 m/s, and floor minus box is upwards.
    EXPECT_NEAR(hit.relativeVelocity.y, 7.f, 0.5f);
}

TEST_F(PhysicsWorldTest, ContactIsReportedOncePerTouchAndAgainOnlyAfterSeparating) {
    const BodyId box = world.createBody(bodyAt({0, 1, 0}, Motion::Dynamic));
    const ColliderId shape = world.addCollider(box, ColliderDesc::box({0.5f, 0.5f, 0.5f}));

    PairTally tally;
    run(1);
    tally.add(world.reports(), floor, shape);
    // Three seconds of lying on the floor may bring neither a second enter nor an exit, even if
    // the box falls asleep meanwhile.
    for (int i = 0; i < 150; ++i) {
        world.step(kDt);
        tally.add(world.reports(), floor, shape);
        ASSERT_LE(tally.enters, 1) << "entered again at step " << i;
    }
    EXPECT_EQ(tally.enters, 1);
    EXPECT_EQ(tally.exits, 0);

    // Lifting the box ends the touch, but the exit is only reported by the next step. From there
    // the bottom is 2.5 m up, a fall of about 0.7 s, so the 100 steps below leave ample time for
    // the second enter.
    world.setPosition(box, {0, 3, 0});
    world.step(kDt);
    tally.add(world.reports(), floor, shape);
    EXPECT_EQ(tally.exits, 1);
    EXPECT_EQ(tally.enters, 1);

    for (int i = 0; i < 100; ++i) {
        world.step(kDt);
        tally.add(world.reports(), floor, shape);
    }
    EXPECT_EQ(tally.enters, 2);
    EXPECT_EQ(tally.exits, 1);
}

struct TriggerCase {
    std::string name;
    Motion triggerMotion;
    Motion otherMotion;
    bool triggerMoves;  // otherwise the other body moves through the trigger
};

// googletest finds this by its name and argument type and uses it to show the case's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const TriggerCase& c, std::ostream* os) {
    *os << c.name;
}

class PhysicsTriggerTest : public ::testing::TestWithParam<TriggerCase> {};

// The mover starts at x = -3 and covers 0.06 m a step, so 150 steps take it 9 m, right through the
// area and out the other side. It should enter near x = -1.25 and leave near x = 1.25, about 42
// steps later.
TEST_P(PhysicsTriggerTest, EntersOnceStaysEveryStepExitsOnce) {
    const TriggerCase& c = GetParam();
    PhysicsWorld world;
    const Vec3 start{-3, 0, 0};
    BodyDesc trigDesc = bodyAt(c.triggerMoves ? start : Vec3{}, c.triggerMotion);
    // The four user values all differ, so a report that mixed up body and collider, or trigger and
    // visitor, would be noticed.
    trigDesc.user = 10;
    trigDesc.useGravity = false;
    BodyDesc otherDesc = bodyAt(c.triggerMoves ? Vec3{} : start, c.otherMotion);
    otherDesc.user = 20;
    otherDesc.useGravity = false;
    const BodyId trigBody = world.createBody(trigDesc);
    const BodyId otherBody = world.createBody(otherDesc);
    ColliderDesc area = ColliderDesc::box({1, 1, 1});
    area.trigger = true;
    area.user = 11;
    ColliderDesc ball = ColliderDesc::sphere(0.25f);
    ball.user = 21;
    const ColliderId trig = world.addCollider(trigBody, area);
    const ColliderId other = world.addCollider(otherBody, ball);

    const BodyId mover = c.triggerMoves ? trigBody : otherBody;
    const Motion moverMotion = c.triggerMoves ? c.triggerMotion : c.otherMotion;
    const float speed = 3;
    int enterStep = -1, exitStep = -1, enters = 0, exits = 0;
    float enterX = 0;
    for (int i = 0; i < 150; ++i) {
        const Vec3 at = *world.position(mover);
        // A kinematic body is given a target pose for the step, a dynamic one a velocity. Setting
        // the velocity anew each time keeps the speed at 3 m/s whatever the last step did to it.
        if (moverMotion == Motion::Kinematic) {
            world.moveKinematic(mover, at + Vec3{speed * kDt, 0, 0}, Quat{});
        } else {
            world.setLinearVelocity(mover, {speed, 0, 0});
        }
        world.step(kDt);
        const StepReports& r = world.reports();
        EXPECT_TRUE(r.contactEnter.empty());
        for (const auto& e : r.triggerEnter) {
            EXPECT_EQ(e.trigger.collider, trig);
            EXPECT_EQ(e.trigger.user, 11u);
            EXPECT_EQ(e.trigger.bodyUser, 10u);
            EXPECT_EQ(e.other.collider, other);
            EXPECT_EQ(e.other.user, 21u);
            EXPECT_EQ(e.other.body, otherBody);
            enterStep = i;
            enterX = world.position(mover)->x;
            ++enters;
        }
        for (const auto& e : r.triggerExit) {
            EXPECT_EQ(e.trigger.collider, trig);
            EXPECT_EQ(e.other.collider, other);
            exitStep = i;
            ++exits;
        }
        // Worked out after this step's enters and exits are handled, so a stay is expected in the
        // entering step itself and no longer in the leaving one.
        const bool inside = enterStep >= 0 && exitStep < 0;
        ASSERT_EQ(r.triggerStay.size(), inside ? 1u : 0u) << "step " << i;
        if (inside) {
            EXPECT_EQ(r.triggerStay[0].other.collider, other);
        }
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    // Overlap begins when the centres are 1.25 m apart; reports may trail by a step.
    EXPECT_NEAR(enterX - start.x, 3 - 1.25f, 2 * speed * kDt);
    // The overlap lasts for 1.25 m on each side of the centre, 2.5 m in all. The tolerance of 0.12
    // m allows for two steps of delay.
    EXPECT_NEAR((exitStep - enterStep) * speed * kDt, 2.5f, 2 * speed * kDt);
}

INSTANTIATE_TEST_SUITE_P(
    Motions, PhysicsTriggerTest,
    ::testing::Values(
        TriggerCase{"StaticTriggerDynamicVisitor", Motion::Static, Motion::Dynamic, false},
        TriggerCase{"StaticTriggerKinematicVisitor", Motion::Static, Motion::Kinematic, false},
        TriggerCase{"KinematicTriggerOverStaticBall", Motion::Kinematic, Motion::Static, true},
        TriggerCase{"DynamicTriggerOverStaticBall", Motion::Dynamic, Motion::Static, true}),
    [](const ::testing::TestParamInfo<TriggerCase>& row) { return row.param.name; });

// Along +x from the origin: a trigger (layer 3) at x 0.5..1.5, a box (layer 3) at 2.5..3.5 and a
// two-part body (layer 5) whose part at 5.5..6.5 is in the way and whose other part is not.
class PhysicsCastTest : public ::testing::Test {
  protected:
    PhysicsWorld world;
    ColliderId trigger, near, far, farOther;
    BodyId nearBody;

    // One description is reused for all three bodies, so the near box keeps layer 3 from the
    // trigger and only the last body is switched to 5.
    PhysicsCastTest() {
        BodyDesc d = bodyAt({1, 0, 0});
        d.layer = 3;
        ColliderDesc area = ColliderDesc::box({0.5f, 0.5f, 0.5f});
        area.trigger = true;
        trigger = world.addCollider(world.createBody(d), area);
        d.position = {3, 0, 0};
        nearBody = world.createBody(d);
        near = world.addCollider(nearBody, ColliderDesc::box({0.5f, 0.5f, 0.5f}));
        d.position = {6, 0, 0};
        d.layer = 5;
        const BodyId two = world.createBody(d);
        // Raised by 3, this part spans y 2.5..3.5, clear of casts along y = 0. It is attached
        // before the part that is in the way, so picking a body's first collider instead of the
        // one hit would fail.
        farOther = world.addCollider(two, ColliderDesc::box({0.5f, 0.5f, 0.5f}, {0, 3, 0}));
        far = world.addCollider(two, ColliderDesc::box({0.5f, 0.5f, 0.5f}));
    }
};

TEST_F(PhysicsCastTest, CastsHonourTheLayerMaskAndSkipTriggersUnlessAsked) {
    struct Row {
        std::uint32_t mask;
        QueryTriggers triggers;
        ColliderId expected;  // default: no hit
        float rayDistance;
        // In the order the query must return them, because the vectors are compared element by
        // element.
        std::vector<ColliderId> overlapping;
    };
    const std::vector<Row> rows{
        {kAllLayers, QueryTriggers::Ignore, near, 2.5f, {near, far}},
        {1u << 5, QueryTriggers::Ignore, far, 5.5f, {far}},
        {1u << 7, QueryTriggers::Ignore, {}, 0, {}},
        {kAllLayers, QueryTriggers::Collide, trigger, 0.5f, {trigger, near, far}},
    };
    const float ball = 0.25f;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE("row " + std::to_string(i));
        // The direction has length 2 on purpose: distances must still come out in metres, 2.5 to
        // the near box and not 1.25.
        const auto ray = world.raycast({0, 0, 0}, {2, 0, 0}, 10, row.mask, row.triggers);
        const auto sweep = world.sphereCast({0, 0, 0}, ball, {1, 0, 0}, 10, row.mask, row.triggers);
        if (row.expected == ColliderId{}) {
            EXPECT_FALSE(ray);
            EXPECT_FALSE(sweep);
        } else {
            ASSERT_TRUE(ray);
            EXPECT_EQ(ray->collider.collider, row.expected);
            EXPECT_NEAR(ray->distance, row.rayDistance, 1e-3f);
            EXPECT_NEAR(ray->point.x, row.rayDistance, 1e-3f);
            EXPECT_NEAR(ray->normal.x, -1.f, 1e-3f);
            ASSERT_TRUE(sweep);
            EXPECT_EQ(sweep->collider.collider, row.expected);
            // A sweep's distance is how far the ball's centre travels, so it stops one radius
            // short of the ray: 2.5 - 0.25 = 2.25 for the near box.
            EXPECT_NEAR(sweep->distance, row.rayDistance - ball, 0.01f);
        }
        std::vector<ColliderId> found;
        // The sphere reaches from x = 1.3 to 5.7, just into the trigger ending at 1.5 and the far
        // part starting at 5.5. The raised part is about 3.2 m from its centre and stays out.
        for (const auto& r : world.overlapSphere({3.5f, 0, 0}, 2.2f, row.mask, row.triggers)) {
            found.push_back(r.collider);
        }
        EXPECT_EQ(found, row.overlapping);
        found.clear();
        for (const auto& r :
             world.overlapBounds({{1.2f, -1, -1}, {6.6f, 1, 1}}, row.mask, row.triggers))
            found.push_back(r.collider);
        EXPECT_EQ(found, row.overlapping) << "boxes";
    }
    // Of a body's several colliders only those whose own box meets.
    std::vector<ColliderId> above;
    // This box lies wholly inside the raised part. The lower part belongs to the same body but
    // ends at y = 0.5, so it must not be listed along with it.
    for (const auto& r : world.overlapBounds({{5.6f, 2.6f, -0.4f}, {6.4f, 3.4f, 0.4f}}))
        above.push_back(r.collider);
    EXPECT_EQ(above, std::vector<ColliderId>{farOther});
    EXPECT_THROW(world.overlapBounds({{1, 0, 0}, {0, 1, 1}}), std::invalid_argument);
    EXPECT_FALSE(world.raycast({0, 0, 0}, {1, 0, 0}, 2));  // too short to reach the box
    EXPECT_FALSE(world.raycast({3, 0, 0}, {1, 0, 0}, 1));  // starts inside it
}

TEST_F(PhysicsCastTest, ABallPassesThroughTheBodyItIsToldToIgnore) {
    // The caster's own body (a camera's player, say) in the way hides nothing behind it.
    const auto sweep = world.sphereCast({0, 0, 0}, 0.25f, {1, 0, 0}, 10, kAllLayers,
                                        QueryTriggers::Ignore, nearBody);
    ASSERT_TRUE(sweep);
    EXPECT_EQ(sweep->collider.collider, far);
    // The far part begins at x = 5.5, and the ball's radius of 0.25 comes off that.
    EXPECT_NEAR(sweep->distance, 5.25f, 0.01f);
    // A body that is gone ignores nothing, not even the one made in its place.
    world.destroyBody(nearBody);
    BodyDesc d = bodyAt({3, 0, 0});
    d.layer = 3;
    const BodyId successor = world.createBody(d);
    ASSERT_EQ(successor.index, nearBody.index);  // the slot is used again
    const ColliderId box = world.addCollider(successor, ColliderDesc::box({0.5f, 0.5f, 0.5f}));
    // The first id has the successor's index but an older generation, the second is a default id.
    // Comparing indices alone would wrongly skip the new box for the first one.
    for (const BodyId stale : {nearBody, BodyId{}}) {
        const auto hit = world.sphereCast({0, 0, 0}, 0.25f, {1, 0, 0}, 10, kAllLayers,
                                          QueryTriggers::Ignore, stale);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider.collider, box);
    }
}

// Three ways a pair is kept apart; in each the kept-apart colliders never touch or report.
enum class Apart { IgnoredPair, IgnoredPartOfCompound, LayersOff };

// The floor fixture is already a googletest Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class PhysicsKeptApartTest : public PhysicsWorldTest,
                             public ::testing::WithParamInterface<Apart> {};

TEST_P(PhysicsKeptApartTest, NeitherCollidesNorReports) {
    BodyDesc d = bodyAt({0, 1, 0}, Motion::Dynamic);
    // Without turning, the upper part stays straight above the lower one, which the resting height
    // below depends on.
    d.freezeRotation = true;
    d.layer = 2;
    const BodyId body = world.createBody(d);
    // The lower part is the one kept from the floor; the compound case also has an upper part.
    const ColliderId lower = world.addCollider(body, ColliderDesc::box({0.25f, 0.25f, 0.25f}));
    // Stays a default id except in the compound case, and is used further down to tell that case
    // from the two that fall through.
    ColliderId upper;
    switch (GetParam()) {
        case Apart::IgnoredPair:
            world.ignoreCollision(lower, floor);
            break;
        case Apart::IgnoredPartOfCompound:
            upper = world.addCollider(body, ColliderDesc::box({0.25f, 0.25f, 0.25f}, {0, 1, 0}));
            // The arguments are the other way round than in the first case, as ignoring a pair
            // must not depend on their order.
            world.ignoreCollision(floor, lower);
            break;
        case Apart::LayersOff:
            // The body is on layer 2 and the floor on the default layer 0. The check asks in the
            // opposite order because the setting holds both ways.
            world.setLayerCollision(2, 0, false);
            EXPECT_FALSE(world.layersCollide(0, 2));
            break;
    }
    PairTally upperTally;
    for (int i = 0; i < 250; ++i) {
        world.step(kDt);
        const StepReports& r = world.reports();
        ASSERT_EQ(countPair(r.contactEnter, lower, floor), 0) << "step " << i;
        ASSERT_EQ(countPair(r.contactExit, lower, floor), 0) << "step " << i;
        ASSERT_TRUE(r.triggerEnter.empty());
        if (upper != ColliderId{}) upperTally.add(r, upper, floor);
    }
    if (upper == ColliderId{}) {
        // With nothing to stop it, the body has 5 s to fall from y = 1, far more than it needs to
        // get below -2.
        EXPECT_LT(world.position(body)->y, -2.f);  // fell through
    } else {
        // Rests on the upper part, the ignored part sunk into the floor.
        EXPECT_NEAR(world.position(body)->y, -0.75f, 0.02f);
        // The upper part's bottom is 0.75 above the body's origin, so it lands when the origin is
        // at -0.75. It must touch once and be able to sleep although the lower part overlaps the
        // floor all the while.
        EXPECT_EQ(upperTally.enters, 1);
        EXPECT_TRUE(world.isSleeping(body));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, PhysicsKeptApartTest,
                         ::testing::Values(Apart::IgnoredPair, Apart::IgnoredPartOfCompound,
                                           Apart::LayersOff),
                         [](const ::testing::TestParamInfo<Apart>& row) {
                             switch (row.param) {
                                 case Apart::IgnoredPair:
                                     return "IgnoredPair";
                                 case Apart::IgnoredPartOfCompound:
                                     return "IgnoredPartOfCompound";
                                 case Apart::LayersOff:
                                     break;
                             }
                             return "LayersOff";
                         });

class PhysicsWalkIntoWallTest : public PhysicsWorldTest,
                                public ::testing::WithParamInterface<float> {};

TEST_P(PhysicsWalkIntoWallTest, CapsuleNeverPassesThroughTheWall) {
    const float speed = GetParam();
    const float face = 4.9f;  // the wall spans x 4.9..5.1
    const ColliderId wall = world.addCollider(world.createBody(bodyAt({5, 1.5f, 0})),
                                              ColliderDesc::box({0.1f, 1.5f, 5}));
    // The capsule's centre is 0.9 above the body's origin and it is 1.8 tall, so the origin is at
    // the feet and y = 0 means standing on the floor.
    BodyDesc d = bodyAt({0, 0, 0}, Motion::Dynamic);
    d.mass = 70;
    d.freezeRotation = true;
    const BodyId walker = world.createBody(d);
    const float radius = 0.3f;
    const ColliderId capsule =
        world.addCollider(walker, ColliderDesc::capsule(radius, 1.8f, {0, 0.9f, 0}));

    PairTally tally;
    for (int i = 0; i < 180; ++i) {
        // Only the horizontal parts are overwritten. Keeping y leaves gravity and the floor's
        // support to the world, while x pushes at full speed into the wall again in each step.
        Vec3 v = *world.linearVelocity(walker);
        v.x = speed;
        v.z = 0;
        world.setLinearVelocity(walker, v);
        world.step(kDt);
        tally.add(world.reports(), capsule, wall);
        // The origin is on the capsule's axis, so even a deep overlap for a single step fails
        // here, before the walker could come out on the far side.
        ASSERT_LT(world.position(walker)->x, face) << "step " << i;
    }
    EXPECT_NEAR(world.position(walker)->x, face - radius, 0.05f);
    EXPECT_NEAR(world.position(walker)->y, 0.f, 0.05f);
    EXPECT_EQ(tally.enters, 1);
}

// At 50 steps a second these speeds cover 0.04, 0.4 and 4 m a step. The wall is only 0.2 m thick,
// so at the fastest speed the walker would jump over it if just the end positions were tested.
INSTANTIATE_TEST_SUITE_P(Speeds, PhysicsWalkIntoWallTest, ::testing::Values(2.f, 20.f, 200.f));

// An item's life: held in a hand, dropped onto the floor, lying still where it landed.
TEST_F(PhysicsWorldTest, RuntimeSwitchesOfMotionGravityTriggerAndEnabledTakeEffect) {
    BodyDesc d = bodyAt({0, 2, 0}, Motion::Kinematic);
    d.useGravity = false;
    const BodyId item = world.createBody(d);
    ColliderDesc solid = ColliderDesc::box({0.1f, 0.1f, 0.4f});
    // Held in the hand the blade is switched off and also a trigger, so dropping it has to undo
    // both before it can land on the floor.
    solid.enabled = false;
    solid.trigger = true;
    const ColliderId blade = world.addCollider(item, solid);
    ColliderDesc reach = ColliderDesc::sphere(1);
    reach.trigger = true;
    reach.enabled = false;
    const ColliderId pickUp = world.addCollider(item, reach);
    // Someone standing next to where it will land.
    BodyDesc p = bodyAt({0.8f, 0.9f, 0}, Motion::Kinematic);
    const ColliderId person =
        world.addCollider(world.createBody(p), ColliderDesc::capsule(0.3f, 1.8f));

    // Half a second would be enough for a free body to fall more than a metre. The person also
    // stands within reach, so a disabled area that still reported would show up here.
    run(25);
    EXPECT_NEAR(world.position(item)->y, 2.f, 1e-4f);  // held: it does not fall
    EXPECT_TRUE(world.reports().triggerStay.empty());

    // Drop: pick-up area on, blade solid, free under gravity.
    world.setColliderEnabled(pickUp, true);
    world.setColliderEnabled(blade, true);
    world.setColliderTrigger(blade, false);
    world.setMotion(item, Motion::Dynamic);
    world.setUseGravity(item, true);
    PairTally landing;
    int personInReach = 0;
    for (int i = 0; i < 400 && !world.isSleeping(item); ++i) {
        world.step(kDt);
        landing.add(world.reports(), blade, floor);
        personInReach += countOverlaps(world.reports().triggerStay, pickUp, person);
        // The blade ends at x = 0.1 and the person's capsule begins at 0.5, so only the pick-up
        // area may meet the person.
        ASSERT_EQ(countPair(world.reports().contactEnter, blade, person), 0);
    }
    ASSERT_TRUE(world.isSleeping(item));
    EXPECT_NEAR(world.position(item)->y, 0.1f, 0.02f);
    EXPECT_EQ(landing.enters, 1);
    EXPECT_GT(personInReach, 0);

    // Rest: blade off, kinematic, no gravity; only the pick-up area is left.
    world.setColliderEnabled(blade, false);
    world.setMotion(item, Motion::Kinematic);
    world.setUseGravity(item, false);
    world.step(kDt);
    // Switching a collider off while it touches something counts as separating: the next step
    // reports the exit, although neither body moved.
    EXPECT_EQ(countPair(world.reports().contactExit, blade, floor), 1);
    const Vec3 rested = *world.position(item);
    for (int i = 0; i < 50; ++i) {
        world.step(kDt);
        ASSERT_FALSE(touches(world.reports().contactEnter, blade));
        // Exactly one stay in each step, although the item and the person are both kinematic and
        // motionless.
        ASSERT_EQ(countOverlaps(world.reports().triggerStay, pickUp, person), 1);
    }
    EXPECT_EQ(*world.position(item), rested);

    // Picked up again: the area goes off and the person leaves it.
    world.setColliderEnabled(pickUp, false);
    // The flag can be read back at once, but the person's exit only comes with the next step.
    EXPECT_FALSE(world.collider(pickUp)->enabled);
    world.step(kDt);
    EXPECT_EQ(countOverlaps(world.reports().triggerExit, pickUp, person), 1);
    run(5);
    EXPECT_TRUE(world.reports().triggerStay.empty());
}

// A small busy scene: boxes tumbling onto each other, a capsule walking through an area.
struct BusyScene {
    PhysicsWorld world;
    BodyId walker;
    std::vector<BodyId> boxes;

    BusyScene() {
        world.addCollider(world.createBody(bodyAt({0, -0.5f, 0})),
                          ColliderDesc::box({20, 0.5f, 20}));
        ColliderDesc area = ColliderDesc::box({1, 1, 1});
        area.trigger = true;
        world.addCollider(world.createBody(bodyAt({2, 1, 0})), area);
        for (int i = 0; i < 8; ++i) {
            // Each box starts 1.1 m above the last, a little to the side and tilted further, so
            // they hit each other off-centre and tumble. Such a pile is sensitive to small
            // differences, which suits the determinism test.
            BodyDesc d = bodyAt({0.15f * i, 0.6f + 1.1f * i, 0.1f * (i % 3)}, Motion::Dynamic);
            d.rotation = Quat::euler(10.f * i, 25.f * i, 0);
            boxes.push_back(world.createBody(d));
            world.addCollider(boxes.back(), ColliderDesc::box({0.4f, 0.3f, 0.5f}));
        }
        BodyDesc w = bodyAt({-3, 0, 0}, Motion::Dynamic);
        w.freezeRotation = true;
        walker = world.createBody(w);
        world.addCollider(walker, ColliderDesc::capsule(0.3f, 1.8f, {0, 0.9f, 0}));
    }
    void step() {
        Vec3 v = *world.linearVelocity(walker);
        // Sets the forward speed only, so falling and being pushed sideways by the boxes still
        // follow from the simulation.
        v.x = 2;
        world.setLinearVelocity(walker, v);
        world.step(kDt);
    }
};

TEST(PhysicsWorldDeterminism, SameCallsGiveTheSameMotionAndReports) {
    BusyScene one, two;
    int reportsSeen = 0;
    for (int i = 0; i < 300; ++i) {
        one.step();
        two.step();
        // Compared in full and without tolerance in each step, so the test stops at the first step
        // where the two worlds part, before the difference spreads.
        ASSERT_EQ(one.world.reports(), two.world.reports()) << "step " << i;
        // Counts events so that two scenes in which nothing happened cannot pass as equal.
        reportsSeen += static_cast<int>(one.world.reports().contactEnter.size() +
                                        one.world.reports().triggerEnter.size());
        for (std::size_t b = 0; b < one.boxes.size(); ++b) {
            ASSERT_EQ(*one.world.position(one.boxes[b]), *two.world.position(two.boxes[b]));
            ASSERT_EQ(*one.world.rotation(one.boxes[b]), *two.world.rotation(two.boxes[b]));
        }
        ASSERT_EQ(*one.world.position(one.walker), *two.world.position(two.walker));
    }
    EXPECT_GT(reportsSeen, 8);  // the scene really collided
}

TEST_F(PhysicsWorldTest, StaleIdsDoNothingAndBadInputLeavesTheWorldAsItWas) {
    const BodyId a = world.createBody(bodyAt({0, 2, 0}, Motion::Dynamic));
    const ColliderId ca = world.addCollider(a, ColliderDesc::sphere(0.5f));
    // Set up so that it can be checked later that a new collider does not inherit this pair from
    // the destroyed one.
    world.ignoreCollision(ca, floor);
    world.destroyBody(a);
    EXPECT_FALSE(world.contains(a));
    EXPECT_FALSE(world.contains(ca));
    // Reading through a stale id gives an empty optional, while the setters below do nothing.
    // Neither may throw, unlike the bad values further down.
    EXPECT_FALSE(world.position(a));
    EXPECT_FALSE(world.bounds(ca));
    world.setPosition(a, {1, 1, 1});
    world.setColliderEnabled(ca, false);
    // Adding to a body that is gone returns a default id, which callers can test for, instead of
    // throwing.
    EXPECT_EQ(world.addCollider(a, ColliderDesc::sphere(1)), ColliderId{});
    world.destroyBody(a);

    // The slots come back under new generations; the old ignore went with its collider.
    const BodyId b = world.createBody(bodyAt({0, 0.5f, 0}, Motion::Dynamic));
    const ColliderId cb = world.addCollider(b, ColliderDesc::sphere(0.5f));
    EXPECT_EQ(b.index, a.index);
    EXPECT_NE(b, a);
    EXPECT_NE(cb, ca);
    EXPECT_FALSE(world.isIgnoring(cb, floor));
    // The old id shares its index with the new body, so only the generation keeps this call from
    // moving it to x = 9.
    world.setPosition(a, {9, 9, 9});
    EXPECT_NEAR(world.position(b)->x, 0.f, 1e-6f);

    const std::size_t bodies = world.bodyCount();
    BodyDesc bad = bodyAt({0, 0, 0}, Motion::Dynamic);
    // Layers run from 0 to kLayerCount - 1, so this is the first one past the end. The -1 passed
    // to setLayer below tests the other end.
    bad.layer = kLayerCount;
    EXPECT_THROW(world.createBody(bad), std::invalid_argument);
    // Starts again from a valid description, so that the zero mass is the only reason left to
    // refuse it.
    bad = bodyAt({0, 0, 0}, Motion::Dynamic);
    bad.mass = 0;
    EXPECT_THROW(world.createBody(bad), std::invalid_argument);
    EXPECT_THROW(world.addCollider(b, ColliderDesc::box({1, -1, 1})), std::invalid_argument);
    EXPECT_THROW(world.addCollider(b, ColliderDesc::sphere(std::nanf(""))), std::invalid_argument);
    EXPECT_THROW(world.setLayer(b, -1), std::invalid_argument);
    EXPECT_THROW(world.step(0), std::invalid_argument);
    EXPECT_THROW(world.raycast({0, 0, 0}, {1, 0, 0}, -1), std::invalid_argument);
    // The refused calls must leave no trace: no half-made body, no extra collider on b, and its
    // layer still at the default 0.
    EXPECT_EQ(world.bodyCount(), bodies);
    EXPECT_EQ(world.colliders(b), std::vector<ColliderId>{cb});
    EXPECT_EQ(*world.layer(b), 0);
}

}  // namespace
}  // namespace aisle
