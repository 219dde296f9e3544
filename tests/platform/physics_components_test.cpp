// The physics subsystem seen from the scene: rigid bodies and colliders as components, reports
// delivered to the components of both objects, casts against layer masks, run-time switches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/contact_probe.h"
#include "platform/engine.h"
#include "platform/install.h"
#include "platform/physics/colliders.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace aisle {
namespace {

using testing::ContactProbe;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double kFrame = 1.0 / 60;

// A 20 m static floor whose top is at y = 0, listening to what touches it.
class PhysicsScene : public ::testing::Test {
  protected:
    Engine e;
    Physics& physics = e.addSubsystem<Physics>(e);
    SceneObject& floor = make("Floor", {0, -0.5f, 0});
    ContactProbe& floorProbe = floor.add<ContactProbe>();
    std::vector<std::string> errors;

    PhysicsScene() {
        floor.add<BoxCollider>(Vec3{20, 1, 20});
        e.log().addSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
    }

    SceneObject& make(const std::string& name, Vec3 at, SceneObject* parent = nullptr) {
        SceneObject& o = e.createObject(name, parent);
        o.setPosition(at);
        return o;
    }
    // A dynamic ball of radius 0.25 with a probe.
    SceneObject& ball(const std::string& name, Vec3 at) {
        SceneObject& o = make(name, at);
        o.add<Rigidbody>();
        o.add<SphereCollider>(0.25f);
        o.add<ContactProbe>();
        return o;
    }
    static ContactProbe& probe(SceneObject& o) { return *o.get<ContactProbe>(); }
    void run(double seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i)
            e.frame(kFrame);
    }
};

// --- contact reports ---------------------------------------------------------------------------

TEST_F(PhysicsScene, FirstContactReachesBothObjectsOnceWithTheTouchedObject) {
    SceneObject& b = ball("Ball", {0, 1, 0});
    run(4);  // falls, lands, rests and sleeps: one report, not one a frame

    EXPECT_THAT(probe(b).log, ElementsAre("enter Floor"));
    EXPECT_THAT(floorProbe.log, ElementsAre("enter Ball"));
    EXPECT_NEAR(b.position().y, 0.25f, 0.02f);
    EXPECT_TRUE(b.get<Rigidbody>()->isSleeping());

    const Collision& onBall = probe(b).enters.at(0);
    EXPECT_EQ(onBall.other.get(), &floor);
    EXPECT_FALSE(onBall.otherBody);              // the floor is static
    EXPECT_GT(onBall.normal.y, 0.9f);            // from the floor towards the ball
    EXPECT_LT(onBall.relativeVelocity.y, -2.f);  // it was falling at about 3.8 m/s
    const Collision& onFloor = floorProbe.enters.at(0);
    EXPECT_EQ(onFloor.other.get(), &b);
    EXPECT_EQ(onFloor.otherBody.get(), &b);
    EXPECT_LT(onFloor.normal.y, -0.9f);
    EXPECT_GT(onFloor.relativeVelocity.y, 2.f);
}

struct SwitchOff {
    const char* name;
    std::function<void(SceneObject& floor, SceneObject& ball)> act;
    std::vector<std::string> floorHears;
    std::vector<std::string> ballHears;
};

class SwitchingOff : public PhysicsScene, public ::testing::WithParamInterface<SwitchOff> {};

TEST_P(SwitchingOff, EndsTheContactAndLetsTheBallFall) {
    SceneObject& b = ball("Ball", {0, 0.5f, 0});
    run(1);
    ASSERT_THAT(probe(b).log, ElementsAre("enter Floor"));
    GetParam().act(floor, b);
    run(1);
    EXPECT_EQ(probe(b).log, GetParam().ballHears);
    EXPECT_EQ(floorProbe.log, GetParam().floorHears);
    EXPECT_LT(b.position().y, -1.f);  // nothing holds it up any more
}

INSTANTIATE_TEST_SUITE_P(
    Physics, SwitchingOff,
    ::testing::Values(
        SwitchOff{"FloorColliderOff",
                  [](SceneObject& f, SceneObject&) { f.get<Collider>()->setEnabled(false); },
                  {"enter Ball", "exit Ball"},
                  {"enter Floor", "exit Floor"}},
        // A hidden object hears nothing; the other side still hears the parting.
        SwitchOff{"FloorHidden",
                  [](SceneObject& f, SceneObject&) { f.setActive(false); },
                  {"enter Ball"},
                  {"enter Floor", "exit Floor"}},
        SwitchOff{"BallColliderOff",
                  [](SceneObject&, SceneObject& b) { b.get<Collider>()->setEnabled(false); },
                  {"enter Ball", "exit Ball"},
                  {"enter Floor", "exit Floor"}},
        SwitchOff{"FloorMadeATrigger",
                  [](SceneObject& f, SceneObject&) { f.get<Collider>()->isTrigger = true; },
                  {"enter Ball", "exit Ball", "trigger-enter Ball", "trigger-exit Ball"},
                  {"enter Floor", "exit Floor", "trigger-enter Floor", "trigger-exit Floor"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(PhysicsScene, AColliderSwitchedBackOnTouchesAgain) {
    SceneObject& b = ball("Ball", {0, 0.5f, 0});
    run(1);
    b.get<Collider>()->setEnabled(false);
    e.frame(kFrame);
    b.get<Collider>()->setEnabled(true);
    run(1);
    EXPECT_THAT(probe(b).log, ElementsAre("enter Floor", "exit Floor", "enter Floor"));
}

TEST_F(PhysicsScene, HandlersMayDestroyAndSwitchOffDuringTheReports) {
    // Two balls land in the same step; the first one's handler destroys it and switches the
    // floor off. The second still hears its own touch from that step, then falls.
    SceneObject& first = ball("First", {-2, 0.6f, 0});
    SceneObject& second = ball("Second", {2, 0.6f, 0});
    const ObjectRef firstRef = first.ref();
    probe(first).whenEntered = [&](const Collision&) {
        e.destroy(*firstRef.get());
        floor.get<Collider>()->setEnabled(false);
    };
    run(1.5);
    EXPECT_FALSE(firstRef);
    EXPECT_THAT(probe(second).log, ElementsAre("enter Floor", "exit Floor"));
    EXPECT_THAT(floorProbe.log, ElementsAre("enter First", "enter Second", "exit Second"));
    EXPECT_LT(second.position().y, -1.f);
}

TEST_F(PhysicsScene, ADestroyedObjectLeavesTheWorldAndIsNeverReportedAgain) {
    SceneObject& b = ball("Ball", {0, 0.5f, 0});
    run(1);
    const std::size_t bodies = physics.world().bodyCount();
    e.destroy(b);
    run(1);
    EXPECT_EQ(physics.world().bodyCount(), bodies - 1);
    EXPECT_THAT(floorProbe.log, ElementsAre("enter Ball"));  // no parting from a ghost
    // Its slot is reused by a new ball, which must not inherit the old one's contacts.
    SceneObject& again = ball("Again", {0, 0.5f, 0});
    run(1);
    EXPECT_THAT(probe(again).log, ElementsAre("enter Floor"));
    EXPECT_THAT(floorProbe.log, ElementsAre("enter Ball", "enter Again"));
}

TEST_F(PhysicsScene, ChildCollidersMoveWithTheNearestAncestorBody) {
    SceneObject& crate = make("Crate", {0, 2, 0});
    crate.add<Rigidbody>();
    crate.add<ContactProbe>();
    SceneObject& box = make("Box", {0, 2.5f, 0}, &crate);
    box.add<BoxCollider>();
    box.add<ContactProbe>();
    run(3);
    EXPECT_NEAR(crate.position().y, 0, 0.03f);  // the box's bottom sits at the crate's origin
    EXPECT_NEAR(box.position().y, 0.5f, 0.03f);
    EXPECT_EQ(box.get<Collider>()->attachedRigidbody(), crate.get<Rigidbody>());
    ASSERT_EQ(floorProbe.enters.size(), 1u);
    EXPECT_EQ(floorProbe.enters[0].other.get(), &box);
    EXPECT_EQ(floorProbe.enters[0].otherBody.get(), &crate);
    // Both the collider's object and the body's object hear it.
    EXPECT_THAT(probe(box).log, ElementsAre("enter Floor"));
    EXPECT_THAT(probe(crate).log, ElementsAre("enter Floor"));
}

TEST_F(PhysicsScene, ARigidBodyAddedLaterTakesItsObjectsColliderAlong) {
    SceneObject& box = make("Box", {0, 2, 0});
    box.add<BoxCollider>();
    run(0.5);
    EXPECT_EQ(box.position().y, 2);  // static: stays where it was put
    box.add<Rigidbody>();
    run(2);
    EXPECT_NEAR(box.position().y, 0.5f, 0.03f);
}

// --- triggers ------------------------------------------------------------------------------------

TEST_F(PhysicsScene, TriggerEnterStayAndExitReachBothSides) {
    SceneObject& gate = make("Gate", {0, 1, 0});
    gate.add<BoxCollider>().isTrigger = true;
    gate.add<ContactProbe>();
    // A kinematic cart carried through the gate by moving its object.
    SceneObject& cart = make("Cart", {0, 1, -3});
    cart.add<Rigidbody>().isKinematic = true;
    cart.add<BoxCollider>(Vec3{0.5f, 0.5f, 0.5f});
    cart.add<ContactProbe>();
    for (int i = 0; i < 120; ++i) {
        cart.setPosition(cart.position() + Vec3{0, 0, 0.05f});
        e.frame(kFrame);
    }
    EXPECT_THAT(probe(gate).log, ElementsAre("trigger-enter Cart", "trigger-exit Cart"));
    EXPECT_THAT(probe(cart).log, ElementsAre("trigger-enter Gate", "trigger-exit Gate"));
    // 1.5 m of overlap at 3 m/s: about half a second of steps, one stay report each.
    EXPECT_NEAR(probe(gate).stays["Cart"], 30, 3);
    EXPECT_EQ(probe(cart).stays["Gate"], probe(gate).stays["Cart"]);
    // Each stay again with both colliders named, from either side; the cart's body object is
    // its collider's, so it hears each once.
    EXPECT_EQ(probe(gate).overlaps,
              (std::map<std::string, int>{{"Gate -> Cart", probe(gate).stays["Cart"]}}));
    EXPECT_EQ(probe(cart).overlaps,
              (std::map<std::string, int>{{"Cart -> Gate", probe(cart).stays["Gate"]}}));
    EXPECT_THAT(floorProbe.log, IsEmpty());  // kinematic and static solids do not meet
}

// --- casts ---------------------------------------------------------------------------------------

struct CastCase {
    const char* name;
    std::uint32_t mask;
    const char* hit;  // null: nothing
};

class Casts : public PhysicsScene, public ::testing::WithParamInterface<CastCase> {
  protected:
    // Boxes on layers 0, 3 and 5 along +Z; the floor is on layer 0 and lies below the rays.
    Casts() {
        int z = 2;
        for (auto [name, layer] : {std::pair{"A", 0}, {"B", 3}, {"C", 5}}) {
            SceneObject& o = make(name, {0, 0.5f, static_cast<float>(z)});
            o.setLayer(layer);
            o.add<BoxCollider>();
            z += 2;
        }
    }
    static std::string nameOf(const std::optional<RaycastHit>& h) {
        return h && h->object ? h->object->name() : "nothing";
    }
};

TEST_P(Casts, RayAndSphereHitTheNearestObjectOnTheMaskedLayers) {
    const CastCase& c = GetParam();
    const std::string want = c.hit ? c.hit : "nothing";
    auto ray = physics.raycast({0, 0.5f, 0}, {0, 0, 1}, 20, c.mask);
    auto ball = physics.sphereCast({0, 0.5f, 0}, 0.2f, {0, 0, 1}, 20, c.mask);
    EXPECT_EQ(nameOf(ray), want);
    EXPECT_EQ(nameOf(ball), want);
    if (ray) {
        EXPECT_FALSE(ray->body);  // static
        EXPECT_EQ(ray->collider.get(), ray->object->get<Collider>());
        EXPECT_NEAR(ray->point.z, ray->object->position().z - 0.5f, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, Casts,
                         ::testing::Values(CastCase{"AllLayers", kAllLayers, "A"},
                                           CastCase{"NotLayer0", ~1u, "B"},
                                           CastCase{"Layer5Only", 1u << 5, "C"},
                                           CastCase{"Layer7Only", 1u << 7, nullptr}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Casts, OverlapHonoursTheMaskAndCastsSeeObjectsMovedSinceTheStep) {
    auto names = [&](std::uint32_t mask) {
        std::vector<std::string> out;
        for (const Overlap& o : physics.overlapSphere({0, 0.5f, 4}, 2.2f, mask))
            out.push_back(o.object->name());
        return out;
    };
    EXPECT_THAT(names(kAllLayers), ElementsAre("Floor", "A", "B", "C"));
    EXPECT_THAT(names((1u << 3) | (1u << 5)), ElementsAre("B", "C"));
    // Moved without a frame in between: the cast still finds it where it is now.
    e.find("C")->setPosition({0, 0.5f, 1});
    EXPECT_EQ(nameOf(physics.raycast({0, 0.5f, 0}, {0, 0, 1}, 20)), "C");
}

// --- run-time switches ---------------------------------------------------------------------------

TEST_F(PhysicsScene, KinematicAndGravitySwitchAtRunTime) {
    SceneObject& b = ball("Ball", {0, 3, 0});
    Rigidbody& rb = *b.get<Rigidbody>();
    run(0.3);
    rb.isKinematic = true;  // held: it stops where it is
    e.frame(kFrame);
    const float heldAt = b.position().y;
    run(0.5);
    EXPECT_EQ(b.position().y, heldAt);
    EXPECT_GT(heldAt, 2.f);
    rb.isKinematic = false;  // free but weightless
    rb.useGravity = false;
    run(0.5);
    EXPECT_NEAR(b.position().y, heldAt, 1e-3f);
    rb.useGravity = true;
    run(2);
    EXPECT_NEAR(b.position().y, 0.25f, 0.02f);
    EXPECT_THAT(probe(b).log, ElementsAre("enter Floor"));
}

TEST_F(PhysicsScene, VelocitySetBeforeTheFirstStepIsKeptAndTheObjectIsTeleportable) {
    SceneObject& b = ball("Ball", {0, 0.25f, 0});
    b.get<Rigidbody>()->setVelocity({2, 0, 0});
    EXPECT_EQ(b.get<Rigidbody>()->velocity().x, 2);
    run(0.5);
    EXPECT_GT(b.position().x, 0.5f);
    b.setPosition({-5, 1, 0});  // the game puts it elsewhere: the body follows
    b.get<Rigidbody>()->setVelocity({});
    b.get<Rigidbody>()->setAngularVelocity({});  // it was rolling
    run(1);
    EXPECT_NEAR(b.position().x, -5, 0.05f);
    EXPECT_NEAR(b.position().y, 0.25f, 0.02f);
    EXPECT_THROW(b.get<Rigidbody>()->setVelocity({NAN, 0, 0}), std::invalid_argument);
}

TEST_F(PhysicsScene, IgnoredPairsStayIgnoredThroughASwitchOffAndOn) {
    SceneObject& b = ball("Ball", {0, 0.6f, 0});
    physics.ignoreCollision(*b.get<Collider>(), *floor.get<Collider>());
    b.get<Collider>()->setEnabled(false);
    e.frame(kFrame);
    b.get<Collider>()->setEnabled(true);
    run(1);
    EXPECT_TRUE(physics.isIgnoring(*floor.get<Collider>(), *b.get<Collider>()));
    EXPECT_LT(b.position().y, -1.f);
    EXPECT_THAT(probe(b).log, IsEmpty());
    EXPECT_THAT(floorProbe.log, IsEmpty());
}

TEST_F(PhysicsScene, BadSettingsAreReportedOnceAndFixedSettingsTakeEffect) {
    SceneObject& b = ball("Ball", {0, 1, 0});
    b.get<Rigidbody>()->mass = -1;
    SceneObject& box = make("Box", {3, 0.5f, 0});
    box.add<BoxCollider>(Vec3{1, -1, 1});
    run(0.5);
    EXPECT_THAT(errors, ElementsAre(::testing::HasSubstr("rigid body of Ball"),
                                    ::testing::HasSubstr("collider of Box")));
    EXPECT_EQ(b.position().y, 1);  // no body, nothing moved
    EXPECT_FALSE(box.get<Collider>()->inWorld());
    b.get<Rigidbody>()->mass = 2;
    box.get<BoxCollider>()->size = {1, 1, 1};
    run(1.5);
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_NEAR(b.position().y, 0.25f, 0.02f);
    EXPECT_TRUE(box.get<Collider>()->inWorld());
}

TEST_F(PhysicsScene, BoundsFollowTheObjectsPoseAndScale) {
    SceneObject& box = make("Box", {1, 2, 3});
    box.setRotation(Quat::euler(0, 90, 0));
    box.setLocalScale({2, 1, 1});
    box.add<BoxCollider>(Vec3{1, 1, 2});
    auto b = box.get<Collider>()->bounds();
    ASSERT_TRUE(b);
    // 2 x 1 x 2 after scaling, turned a quarter: 2 along Z, 2 along X.
    EXPECT_NEAR(b->min.x, 0, 1e-5f);
    EXPECT_NEAR(b->max.x, 2, 1e-5f);
    EXPECT_NEAR(b->min.z, 2, 1e-5f);
    EXPECT_NEAR(b->max.z, 4, 1e-5f);
    EXPECT_NEAR(b->max.y - b->min.y, 1, 1e-5f);
}

// --- ground from a grid of heights ---------------------------------------------------------------

// A 3 x 3 grid, 1 m cells, rising 0.5 m a column; the object stretches it twice along X.
std::shared_ptr<const Heightfield> ramp() {
    auto g = std::make_shared<Heightfield>();
    g->rows = g->columns = 3;
    g->cellSize = 1;
    g->minHeight = 0;
    g->maxHeight = 1;
    g->heights = {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1};
    return g;
}

TEST_F(PhysicsScene, ABallLandsOnTerrainWhereItsSurfaceIs) {
    SceneObject& land = make("Land", {10, 1, 10});  // above the floor's far corner
    land.setLocalScale({2, 1, 1});
    land.add<TerrainCollider>().heightfield = ramp();
    SceneObject& b = ball("Ball", {12, 4, 11});  // grid x = 1 of 0..2: height 0.25 after scaling
    b.get<Rigidbody>()->freezeRotation = true;
    run(3);
    EXPECT_THAT(probe(b).log, ElementsAre("enter Land"));
    // Slope 0.25 along X: the centre stands r sqrt(1 + 1/16) above the surface under it.
    const float surface = 1 + 0.25f * (b.position().x - 10);
    EXPECT_NEAR(b.position().y, surface + 0.25f * std::sqrt(1.0625f), 0.03f);
    const auto hit = physics.raycast({13, 5, 10.5f}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), &land);
    EXPECT_NEAR(hit->point.y, 1.75f, 1e-3f);
    const Aabb box = *land.get<Collider>()->bounds();
    EXPECT_NEAR(box.max.x, 14, 1e-4f);
    EXPECT_NEAR(box.max.y, 2, 1e-4f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PhysicsScene, TerrainThatWouldMoveOrSenseIsRefusedWithOneLine) {
    SceneObject& carried = make("Carried", {0, 5, 0});
    carried.add<Rigidbody>();
    SceneObject& under = make("Ground", {0, 0, 0}, &carried);
    under.add<TerrainCollider>().heightfield = ramp();
    SceneObject& sensing = make("Sensing", {5, 0, 5});
    auto& trigger = sensing.add<TerrainCollider>();
    trigger.heightfield = ramp();
    run(0.5);
    EXPECT_FALSE(under.get<Collider>()->inWorld());
    EXPECT_TRUE(trigger.inWorld());
    trigger.isTrigger = true;  // not in place: refused, and said once
    run(0.5);
    EXPECT_FALSE(trigger.inWorld());
    EXPECT_THAT(errors, ElementsAre(::testing::HasSubstr("collider of Carried/Ground"),
                                    ::testing::HasSubstr("collider of Sensing")));
    trigger.isTrigger = false;  // solid again: back
    run(0.1);
    EXPECT_TRUE(trigger.inWorld());
    EXPECT_EQ(errors.size(), 2u);
}

// --- pushes ------------------------------------------------------------------------------------

TEST_F(PhysicsScene, PushesLandAtTheNextStepAndTurnOffCentre) {
    physics.world().setGravity({0, 0, 0});
    e.frame(kFrame);  // the engine's first frame runs no step
    SceneObject& b = ball("Ball", {0, 3, 0});
    Rigidbody& rb = *b.get<Rigidbody>();
    // Given before the body exists: kept for its first step.
    rb.addForceAtPosition({0, 0, 1}, {0.25f, 3, 0}, ForceMode::Impulse);
    EXPECT_EQ(rb.velocity(), (Vec3{0, 0, 0}));
    e.frame(kFrame);
    EXPECT_NEAR(rb.velocity().z, 1, 1e-4f);                       // 1 kg
    EXPECT_NEAR(rb.angularVelocity().y, -0.25f / 0.025f, 0.02f);  // r x J over 2/5 m r², less drag
    // A force acts through one step only.
    rb.addForce({0, 60, 0});
    e.frame(kFrame);
    EXPECT_NEAR(rb.velocity().y, 1, 1e-4f);
    e.frame(kFrame);
    EXPECT_NEAR(rb.velocity().y, 1, 1e-4f);
    // A body switched off by the step drops what it was given.
    rb.addForce({0, 0, 100}, ForceMode::Impulse);
    rb.setEnabled(false);
    e.frame(kFrame);
    rb.setEnabled(true);
    e.frame(kFrame);
    EXPECT_LT(rb.velocity().z, 1.5f);
    EXPECT_THROW(rb.addForce({NAN, 0, 0}), std::invalid_argument);
}

TEST_F(PhysicsScene, ASleepingBodyWakesWhenPushed) {
    SceneObject& b = ball("Ball", {0, 0.5f, 0});
    run(4);
    Rigidbody& rb = *b.get<Rigidbody>();
    ASSERT_TRUE(rb.isSleeping());
    rb.addForce({2, 0, 0}, ForceMode::Impulse);
    EXPECT_TRUE(rb.isSleeping());  // lands with the step
    e.frame(kFrame);
    EXPECT_FALSE(rb.isSleeping());
    EXPECT_GT(b.position().x, 0);
}

// --- joints ------------------------------------------------------------------------------------

// A 1 m bar lying along X at (0.5, 3, 0), hinged at its left end about Z to the world or to a
// post, swinging down under gravity until its limit holds it.
class JointScene : public PhysicsScene {
  protected:
    SceneObject& bar = make("Bar", {0.5f, 3, 0});
    Joint& joint = bar.add<Joint>();

    JointScene() {
        bar.add<Rigidbody>();
        bar.add<BoxCollider>(Vec3{1, 0.1f, 0.1f});
        joint.anchor = {-0.5f, 0, 0};
        joint.axis = {0, 0, 1};
        joint.lowerAngle = -0.5f;  // may drop about 29° below level, and rise to 90° above
        joint.upperAngle = 1.5f;
    }
    float droop() const {
        const Vec3 along = bar.rotation().rotate({1, 0, 0});
        return std::atan2(-along.y, along.x);
    }
};

TEST_F(JointScene, AHingedBarSwingsDownToItsLimitAndStaysOnItsHinge) {
    run(3);
    ASSERT_TRUE(joint.inWorld());
    EXPECT_NEAR(droop(), 0.5f, 0.05f);
    EXPECT_NEAR(*joint.angle(), -0.5f, 0.05f);
    const Vec3 end = bar.position() + bar.rotation().rotate({-0.5f, 0, 0});
    EXPECT_LT((end - Vec3{0, 3, 0}).length(), 0.02f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(JointScene, TheJointFollowsItsBodiesInAndOutOfTheWorld) {
    SceneObject& post = make("Post", {-0.5f, 3, 0});
    post.add<Rigidbody>().isKinematic = true;
    post.add<BoxCollider>(Vec3{1, 0.1f, 0.1f});
    joint.connectedBody = post.get<Rigidbody>()->refAs<Rigidbody>();
    run(1);
    ASSERT_TRUE(joint.inWorld());
    EXPECT_EQ(physics.world().constraintCount(), 1u);

    struct Step {
        const char* what;
        std::function<void()> change;
        bool held;
    };
    const Step steps[] = {
        {"joint switched off", [&] { joint.setEnabled(false); }, false},
        {"joint back on", [&] { joint.setEnabled(true); }, true},
        {"the bar made again (a new mass)", [&] { bar.get<Rigidbody>()->mass = 2; }, true},
        {"a limit changed", [&] { joint.upperAngle = 1; }, true},
        {"the post hidden", [&] { post.setActive(false); }, false},
        {"the post back", [&] { post.setActive(true); }, true},
        {"the post destroyed", [&] { e.destroy(post); }, false},
    };
    for (const Step& s : steps) {
        s.change();
        run(0.1);
        EXPECT_EQ(joint.inWorld(), s.held) << s.what;
        EXPECT_EQ(physics.world().constraintCount(), s.held ? 1u : 0u) << s.what;
    }
    run(1);  // nothing holds it now: it falls to the floor
    EXPECT_LT(bar.position().y, 0.5f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(JointScene, AJointThatCannotBeIsRefusedWithOneLine) {
    joint.connectedBody = bar.get<Rigidbody>()->refAs<Rigidbody>();  // to its own body
    run(0.5);
    EXPECT_FALSE(joint.inWorld());
    EXPECT_THAT(errors, ElementsAre(::testing::HasSubstr("joint of Bar")));
    joint.connectedBody = {};  // to the world: fine again
    run(0.5);
    EXPECT_TRUE(joint.inWorld());
    EXPECT_EQ(errors.size(), 1u);
}

TEST(PhysicsInstall, TheStandardSubsystemsIncludePhysics) {
    Engine e;
    installSubsystems(e);
    ASSERT_NE(e.subsystem<Physics>(), nullptr);
    EXPECT_NE(e.typeByName("BoxCollider"), nullptr);
}

}  // namespace
}  // namespace aisle
