// Hinges and cone-twist joints between bodies of the physics world: their limits, a hanging
// chain, what happens when a body goes, and bad descriptors.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/physics/physics_world.h"

namespace aisle {
namespace {

constexpr float kDt = 1.f / 60;
constexpr float kPi = std::numbers::pi_v<float>;

BodyDesc bodyAt(Vec3 position, Motion motion = Motion::Dynamic) {
    BodyDesc d;
    d.position = position;
    d.motion = motion;
    return d;
}

// Where a point given in world space when the joint was made sits on a body now.
struct Pinned {
    BodyId body;
    Vec3 local;  // in the body's frame
    Pinned(const PhysicsWorld& w, BodyId b, Vec3 worldPoint)
        : body(b), local(w.rotation(b)->conjugate().rotate(worldPoint - *w.position(b))) {}
    Vec3 now(const PhysicsWorld& w) const {
        return *w.position(body) + w.rotation(body)->rotate(local);
    }
};

class Constraints : public ::testing::Test {
  protected:
    PhysicsWorld world;

    // Sets a body turning about a pivot, as a hinged body would.
    void spinAbout(BodyId b, Vec3 pivot, Vec3 spin) {
        world.setAngularVelocity(b, spin);
        world.setLinearVelocity(b, spin.cross(*world.centreOfMass(b) - pivot));
    }

    BodyId box(Vec3 at, Vec3 half = {0.5f, 0.1f, 0.1f}, Motion motion = Motion::Dynamic) {
        const BodyId b = world.createBody(bodyAt(at, motion));
        world.addCollider(b, ColliderDesc::box(half));
        return b;
    }
    void run(float seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) {
            world.step(kDt);
        }
    }
};

// A bar hinged at its end, spun hard about the hinge: it stops at the limit it is driven into,
// whether it hangs from the world or from another body.
struct HingeCase {
    const char* name;
    Vec3 axis;
    float spin;         // rad/s about the axis
    bool toStaticBody;  // hinged to a static body rather than the world
    float stopsAt;      // the limit it ends on
};

class HingeLimits : public Constraints, public ::testing::WithParamInterface<HingeCase> {};

TEST_P(HingeLimits, ABarDrivenIntoALimitStopsThere) {
    const HingeCase& c = GetParam();
    world.setGravity({0, 0, 0});
    const BodyId bar = box({0.5f, 1, 0});
    ConstraintDesc d;
    d.kind = ConstraintKind::Hinge;
    d.child = bar;
    if (c.toStaticBody) d.parent = box({-0.5f, 1, 0}, {0.4f, 0.1f, 0.1f}, Motion::Static);
    d.anchor = {0, 1, 0};
    d.axis = c.axis;
    d.lowerAngle = -kPi / 6;  // -30°
    d.upperAngle = kPi / 3;   // 60°
    const ConstraintId hinge = world.createConstraint(d);
    const Pinned pin(world, bar, d.anchor);
    spinAbout(bar, d.anchor, c.axis.normalized() * c.spin);

    for (int i = 0; i < 120; ++i) {
        world.step(kDt);
        const float angle = *world.hingeAngle(hinge);
        ASSERT_GE(angle, d.lowerAngle - 0.09f) << "step " << i;  // within 5° of the stop
        ASSERT_LE(angle, d.upperAngle + 0.09f) << "step " << i;
        ASSERT_LT((pin.now(world) - d.anchor).length(), 0.03f) << "the bar left its hinge";
    }
    EXPECT_NEAR(*world.hingeAngle(hinge), c.stopsAt, 0.05f);
    // Turned about the hinge only: the bar's far end lies in the plane across the axis.
    const Vec3 tip = *world.position(bar) + world.rotation(bar)->rotate({0.5f, 0, 0});
    EXPECT_NEAR((tip - d.anchor).dot(c.axis.normalized()), 0, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Hinge, HingeLimits,
    ::testing::Values(HingeCase{"UpAxisForwards", {0, 1, 0}, 4, false, kPi / 3},
                      HingeCase{"UpAxisBackwards", {0, 1, 0}, -4, false, -kPi / 6},
                      HingeCase{"SideAxisForwards", {0, 0, 1}, 4, false, kPi / 3},
                      HingeCase{"SideAxisBackwards", {0, 0, -1}, 4, false, kPi / 3},
                      HingeCase{"OnABodyForwards", {0, 1, 0}, 4, true, kPi / 3},
                      HingeCase{"OnABodyBackwards", {0, 1, 0}, -4, true, -kPi / 6}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Constraints, TheHingeAngleIsTheChildsTurnAboutTheAxis) {
    world.setGravity({0, 0, 0});
    const BodyId bar = box({0.5f, 0, 0});
    ConstraintDesc d;
    d.child = bar;
    d.axis = {0, 1, 0};
    const ConstraintId hinge = world.createConstraint(d);
    EXPECT_NEAR(*world.hingeAngle(hinge), 0, 1e-5f);  // made where it stands
    spinAbout(bar, d.anchor, {0, 1, 0});
    run(0.5f);
    EXPECT_NEAR(*world.hingeAngle(hinge), 0.5f, 0.02f);  // right-handed about +Y
}

// A link sticking out sideways from a wall on a cone-twist joint sags under gravity until its
// swing limit holds it. Which limit that is follows the joint's normal.
struct SwingCase {
    const char* name;
    Vec3 normal;
    float swingY, swingZ;
    float sleepAngular;  // the link's threshold
    bool tremblesAsleep;
};

class ConeSwing : public Constraints, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(ConeSwing, ALinkSagsToItsSwingLimit) {
    const SwingCase& c = GetParam();
    const BodyId wall = box({-0.5f, 2, 0}, {0.5f, 0.5f, 0.5f}, Motion::Static);
    BodyDesc ld = bodyAt({0.5f, 2, 0});
    ld.sleepLinear = ld.sleepAngular = c.sleepAngular;
    ld.angularDamping = 0.85f;
    const BodyId link = world.createBody(ld);
    world.addCollider(link, ColliderDesc::box({0.5f, 0.08f, 0.08f}));
    ConstraintDesc d;
    d.kind = ConstraintKind::ConeTwist;
    d.parent = wall;
    d.child = link;
    d.anchor = {0, 2, 0};
    d.axis = {1, 0, 0};
    d.normal = c.normal;
    d.swingY = c.swingY;
    d.swingZ = c.swingZ;
    d.twist = 0.2f;
    world.createConstraint(d);
    run(6);
    const Vec3 along = world.rotation(link)->rotate({1, 0, 0});
    const float sag = std::asin(std::clamp(-along.y, -1.f, 1.f));
    EXPECT_NEAR(sag, 0.5f, 0.03f);  // the tighter of the two limits holds, not the looser
    // Resting on its limit it trembles a little: raised thresholds let it fall asleep.
    if (c.tremblesAsleep) {
        EXPECT_TRUE(world.isSleeping(link));
    }
    EXPECT_NEAR(along.z, 0, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Cone, ConeSwing,
    ::testing::Values(SwingCase{"NormalUp", {0, 1, 0}, 0.5f, 1.2f, 0.2f, false},
                      SwingCase{"NormalAcross", {0, 0, 1}, 1.2f, 0.5f, 0.2f, false},
                      SwingCase{"RagdollThresholds", {0, 1, 0}, 0.5f, 1.2f, 1.f, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Constraints, AConeTwistChainHangsAndSettlesInOnePiece) {
    // Eight capsules laid out sideways from an anchor in the air, jointed end to end, let go.
    constexpr int kLinks = 8;
    constexpr float kLength = 0.4f;
    const Vec3 top{0, 5, 0};
    std::vector<BodyId> links;
    std::vector<std::pair<Pinned, Pinned>> joints;
    for (int i = 0; i < kLinks; ++i) {
        BodyDesc bd = bodyAt(top + Vec3{kLength * (static_cast<float>(i) + 0.5f), 0, 0});
        bd.rotation = Quat::axisAngle({0, 0, 1}, kPi / 2);  // capsule's Y along the world's X
        bd.linearDamping = 0.6f;  // as a limp body's joints and the air would
        bd.angularDamping = 0.85f;
        links.push_back(world.createBody(bd));
        world.addCollider(links.back(), ColliderDesc::capsule(0.1f, kLength));
        ConstraintDesc d;
        d.kind = ConstraintKind::ConeTwist;
        d.parent = i == 0 ? BodyId{} : links[static_cast<std::size_t>(i - 1)];
        d.child = links.back();
        d.anchor = top + Vec3{kLength * static_cast<float>(i), 0, 0};
        d.axis = {1, 0, 0};
        d.swingY = d.swingZ =
            i == 0 ? 2.f : 1.f;  // the top one hangs straight down within its cone
        d.twist = 0.3f;
        world.createConstraint(d);
        if (i > 0) {
            joints.emplace_back(Pinned(world, d.parent, d.anchor),
                                Pinned(world, d.child, d.anchor));
        }
    }
    ASSERT_EQ(world.constraintCount(), static_cast<std::size_t>(kLinks));

    float fastest = 0;
    for (int i = 0; i < 60 * 12; ++i) {
        world.step(kDt);
        for (BodyId b : links) {
            fastest = std::max(fastest, world.linearVelocity(b)->length());
            ASSERT_LT((*world.position(b) - top).length(), kLength * kLinks + 0.1f) << "step " << i;
        }
    }
    EXPECT_LT(fastest, 15.f);  // a swing, not an explosion: free fall over 3.2 m is 7.9 m/s
    for (const auto& [onParent, onChild] : joints) {
        EXPECT_LT((onParent.now(world) - onChild.now(world)).length(), 0.03f);
    }
    // Hanging straight down, at rest.
    const Vec3 bottom = *world.position(links.back());
    EXPECT_LT(bottom.y, top.y - kLength * (kLinks - 1));
    EXPECT_NEAR(bottom.x, top.x, 0.25f);
    for (BodyId b : links) EXPECT_LT(world.linearVelocity(b)->length(), 0.05f);
    EXPECT_TRUE(world.isSleeping(links.front()));
    EXPECT_TRUE(world.isSleeping(links.back()));  // the group sleeps as one
}

TEST_F(Constraints, AJointHoldsWhenABodyChangesShape) {
    // A second collider moves the body's Bullet frame; the joint must still sit where it was.
    world.setGravity({0, -9.81f, 0});
    const BodyId bar = box({0.5f, 2, 0});
    ConstraintDesc d;
    d.kind = ConstraintKind::ConeTwist;
    d.child = bar;
    d.anchor = {0, 2, 0};
    world.createConstraint(d);
    const Pinned pin(world, bar, d.anchor);
    run(0.5f);
    world.addCollider(bar, ColliderDesc::sphere(0.2f, {0.5f, 0, 0}));
    world.setMotion(bar, Motion::Kinematic);
    world.setMotion(bar, Motion::Dynamic);
    run(1);
    EXPECT_LT((pin.now(world) - d.anchor).length(), 0.02f);
}

TEST_F(Constraints, AConstraintGoesWithEitherBody) {
    for (const bool dropChild : {true, false}) {
        SCOPED_TRACE(dropChild ? "child destroyed" : "parent destroyed");
        PhysicsWorld w;
        const BodyId parent = w.createBody(bodyAt({0, 5, 0}));
        w.addCollider(parent, ColliderDesc::box({0.2f, 0.2f, 0.2f}));
        const BodyId child = w.createBody(bodyAt({0, 4, 0}));
        w.addCollider(child, ColliderDesc::box({0.2f, 0.2f, 0.2f}));
        const BodyId anchor = w.createBody(bodyAt({0, 6, 0}, Motion::Static));
        ConstraintDesc d;
        d.kind = ConstraintKind::ConeTwist;
        d.parent = parent;
        d.child = child;
        d.anchor = {0, 4.5f, 0};
        const ConstraintId joint = w.createConstraint(d);
        d.parent = anchor;
        d.child = parent;
        d.anchor = {0, 5.5f, 0};
        const ConstraintId top = w.createConstraint(d);
        ASSERT_EQ(w.constraints(parent), (std::vector<ConstraintId>{joint, top}));

        const BodyId gone = dropChild ? child : parent;
        const BodyId kept = dropChild ? parent : child;
        w.destroyBody(gone);
        EXPECT_FALSE(w.contains(joint));
        EXPECT_FALSE(w.hingeAngle(joint));
        EXPECT_EQ(w.contains(top), dropChild);
        EXPECT_EQ(w.constraintCount(), dropChild ? 1u : 0u);
        EXPECT_TRUE(w.constraints(gone).empty());
        // A new body in the freed slot is jointed to nothing.
        const BodyId again = w.createBody(bodyAt({3, 0, 0}));
        EXPECT_EQ(again.index, gone.index);
        EXPECT_TRUE(w.constraints(again).empty());

        const float y = w.position(kept)->y;
        for (int i = 0; i < 30; ++i) w.step(kDt);
        if (dropChild) {
            EXPECT_NEAR(w.position(kept)->y, y, 0.05f);  // still hangs from the anchor
        } else {
            EXPECT_LT(w.position(kept)->y, y - 1);  // nothing holds it: it falls
        }
        w.destroyConstraint(top);  // stale or not, never a fault
        w.destroyConstraint(top);
    }
}

TEST_F(Constraints, JointedBodiesPassThroughEachOtherUnlessAsked) {
    for (const bool collide : {false, true}) {
        SCOPED_TRACE(collide ? "collideConnected" : "default");
        PhysicsWorld w;
        w.setGravity({0, 0, 0});
        const BodyId a = w.createBody(bodyAt({0, 0, 0}));
        w.addCollider(a, ColliderDesc::box({0.5f, 0.5f, 0.5f}));
        const BodyId b = w.createBody(bodyAt({0.8f, 0, 0}));
        w.addCollider(b, ColliderDesc::box({0.5f, 0.5f, 0.5f}));
        w.step(kDt);
        ASSERT_EQ(w.reports().contactEnter.size(), 1u);  // they overlap before they are jointed
        ConstraintDesc d;
        d.kind = ConstraintKind::ConeTwist;
        d.parent = a;
        d.child = b;
        d.anchor = {0.4f, 0, 0};
        d.collideConnected = collide;
        const ConstraintId joint = w.createConstraint(d);
        w.step(kDt);
        EXPECT_EQ(w.reports().contactExit.size(), collide ? 0u : 1u);
        w.step(kDt);
        EXPECT_EQ(w.reports().triggerStay.size(), 0u);
        w.destroyConstraint(joint);
        w.step(kDt);
        EXPECT_EQ(w.reports().contactEnter.size(), collide ? 0u : 1u);  // free again: they meet
    }
}

TEST_F(Constraints, BadDescriptorsAreRefusedAndChangeNothing) {
    const BodyId a = box({0, 0, 0});
    const BodyId b = box({1, 0, 0});
    const BodyId stale = box({2, 0, 0});
    world.destroyBody(stale);
    struct Bad {
        const char* what;
        void (*spoil)(ConstraintDesc&);
    };
    const Bad cases[] = {
        {"no child", [](ConstraintDesc& d) { d.child = {}; }},
        {"non-finite anchor", [](ConstraintDesc& d) { d.anchor.x = std::nanf(""); }},
        {"axis of no length", [](ConstraintDesc& d) { d.axis = {}; }},
        {"non-finite normal", [](ConstraintDesc& d) { d.normal.y = INFINITY; }},
        {"lower above upper", [](ConstraintDesc& d) { d.lowerAngle = 1, d.upperAngle = 0.5f; }},
        {"angle past pi", [](ConstraintDesc& d) { d.upperAngle = 4; }},
        {"negative swing",
         [](ConstraintDesc& d) { d.kind = ConstraintKind::ConeTwist, d.swingY = -0.1f; }},
        {"twist past pi",
         [](ConstraintDesc& d) { d.kind = ConstraintKind::ConeTwist, d.twist = 4; }},
        {"unknown kind", [](ConstraintDesc& d) { d.kind = static_cast<ConstraintKind>(7); }},
    };
    for (const Bad& c : cases) {
        ConstraintDesc d;
        d.parent = a;
        d.child = b;
        c.spoil(d);
        EXPECT_THROW(world.createConstraint(d), std::invalid_argument) << c.what;
    }
    ConstraintDesc self;
    self.parent = a;
    self.child = a;
    EXPECT_THROW(world.createConstraint(self), std::invalid_argument) << "jointed to itself";
    ConstraintDesc gone;
    gone.parent = stale;
    gone.child = b;
    EXPECT_THROW(world.createConstraint(gone), std::invalid_argument) << "stale parent";
    EXPECT_EQ(world.constraintCount(), 0u);
    EXPECT_TRUE(world.constraints(a).empty());
}

}  // namespace
}  // namespace aisle
