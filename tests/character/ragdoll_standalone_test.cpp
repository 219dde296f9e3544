// The standalone ragdoll figure's health and switches, and body parts reporting their contacts
// to the figure's root.
#include "character/ragdoll_standalone.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/character_interface.h"
#include "character/melee_fixture.h"
#include "character/ragdoll.h"

namespace aisle {
namespace {

using nlohmann::json;
using test::Hears;
using test::Melee;
using test::Sword;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// With no "from" given the damage has no sender, which the trace shows as a null "from".
Damage hit(std::int32_t value, bool ragdoll = false, ObjectRef from = {}) {
    return Damage(value, false, ragdoll, from, Recoil_ID::low);
}

TEST_F(Melee, HealthFallsByEachDamageWithoutAFloor) {
    SceneObject& d = dummy("Dummy", {0, 0, 3});
    auto& figure = *d.get<RagdollStandalone>();
    // Set before the first run, because the current health is taken from it at start-up.
    figure.startHealth = 100;
    run(1);
    d.sendMessage("TakeDamage", hit(30, false, hero.ref()));
    d.sendMessage("TakeDamage", hit(70, false, hero.ref()));
    // 100 - 30 - 70 = 0, which already counts as not alive. The further hit of 5 takes it to -5:
    // health is not held at zero.
    EXPECT_EQ(figure.currentHealth(), 0);
    EXPECT_FALSE(isAliveCharacter(&d));
    d.sendMessage("TakeDamage", hit(5));
    EXPECT_EQ(figure.currentHealth(), -5);
    // None of these hits asks for a ragdoll, and running out of health does not send the message
    // by itself.
    EXPECT_THAT(d.get<Hears>()->of("ActivateRagdoll"), IsEmpty());
    EXPECT_THAT(
        traced({"damage"}),
        ElementsAre(json{{"ev", "damage"}, {"to", "Dummy"}, {"value", 30}, {"from", "Hero"}},
                    json{{"ev", "damage"}, {"to", "Dummy"}, {"value", 70}, {"from", "Hero"}},
                    json{{"ev", "damage"}, {"to", "Dummy"}, {"value", 5}, {"from", nullptr}}));
}

TEST_F(Melee, StartUpTakesTheStartingHealthAndStepsTheFigureWithPhysics) {
    SceneObject& d = dummy("Dummy", {0, 0, 3});
    auto& animator = d.add<AnimationController>();
    auto& figure = *d.get<RagdollStandalone>();
    // Differs from the 100 a figure has otherwise, so the checks show that the value really was
    // taken over.
    figure.startHealth = 40;
    run(1);
    EXPECT_EQ(figure.startingHealth(), 40);
    EXPECT_EQ(figure.currentHealth(), 40);
    EXPECT_EQ(animator.updateMode, AnimUpdateMode::Physics);
    EXPECT_EQ(findCharacter(d), &figure);
    EXPECT_TRUE(isAliveCharacter(&d));
}

TEST_F(Melee, ADamageOfNothingWithRagdollStillRagdolls) {
    SceneObject& d = dummy("Dummy", {0, 0, 3});
    run(1);
    d.sendMessage("TakeDamage", hit(0, true));
    // The request for a ragdoll is handled apart from the amount: nothing is taken off the health,
    // yet the message goes out.
    EXPECT_EQ(d.get<RagdollStandalone>()->currentHealth(), 100);
    EXPECT_THAT(d.get<Hears>()->of("ActivateRagdoll"), ElementsAre("ActivateRagdoll"));
}

TEST_F(Melee, TheRagdollSwitchesTurnTheStandingBodyOffAndOn) {
    SceneObject& d = dummy("Dummy", {0, 0, 3});
    auto& figure = *d.get<RagdollStandalone>();
    auto& rb = *d.get<Rigidbody>();
    auto& capsule = *d.get<CapsuleCollider>();
    // Made dynamic by hand, so that the change to kinematic below can come only from
    // EnableRagdoll.
    rb.isKinematic = false;
    run(1);
    figure.EnableRagdoll();
    EXPECT_TRUE(figure.ragdolled());
    EXPECT_FALSE(capsule.enabled());
    EXPECT_FALSE(rb.useGravity);
    EXPECT_TRUE(rb.isKinematic);
    EXPECT_FALSE(isAliveCharacter(&d));
    // Getting up brings back the capsule, gravity and the dynamic body, but the figure still
    // counts as ragdolled. ResetRagdoll then clears that flag, and only after it is the figure
    // checked to be alive again.
    figure.RagdollGettingUp();
    EXPECT_TRUE(figure.ragdolled());  // until the ragdoll has finished
    EXPECT_TRUE(capsule.enabled());
    EXPECT_TRUE(rb.useGravity);
    EXPECT_FALSE(rb.isKinematic);
    figure.ResetRagdoll();
    EXPECT_FALSE(figure.ragdolled());
    EXPECT_TRUE(isAliveCharacter(&d));
}

// A figure's part falls onto the floor: its root hears of it, with the part and the impact.
TEST_F(Melee, ABodyPartReportsItsFirstContactToTheTopmostObject) {
    SceneObject& floor = e.createObject("Floor");
    floor.setPosition({0, -0.5f, 0});
    floor.add<BoxCollider>(Vec3{20, 1, 20});
    SceneObject& root = e.createObject("Figure");
    auto& rootHears = root.add<Hears>();
    SceneObject& hips = e.createObject("Hips", &root);
    // Two levels below the root, so a report sent merely to the direct parent would end at the
    // hips and not be heard.
    SceneObject& leg = e.createObject("Leg", &hips);
    leg.setPosition({4, 1.5f, 0});
    leg.add<Rigidbody>();
    leg.add<SphereCollider>(0.1f);
    leg.add<CollisionMessage>();
    // A part with nothing above it reports to itself.
    SceneObject& loose = e.createObject("Loose");
    loose.setPosition({-4, 1.5f, 0});
    loose.add<Rigidbody>();
    loose.add<SphereCollider>(0.1f);
    loose.add<CollisionMessage>();
    auto& looseHears = loose.add<Hears>();
    run(90);
    EXPECT_EQ(leg.get<CollisionMessage>()->root.get(), &root);
    ASSERT_FALSE(rootHears.impacts.empty());
    // The first impact is the landing itself; later ones could be slower bounces.
    const RagdollCollision& c = rootHears.impacts[0];
    EXPECT_EQ(c.Sender().get(), &leg);
    EXPECT_EQ(c.Collision().other.get(), &floor);
    // Compared exactly, because the force is the length of that same relative velocity.
    EXPECT_EQ(c.ImpactForce(), c.Collision().relativeVelocity.length());
    EXPECT_NEAR(c.ImpactForce(), 5.24f, 0.4f);  // a fall of 1.4 m: sqrt(2 g h)
    ASSERT_FALSE(looseHears.impacts.empty());
    EXPECT_EQ(looseHears.impacts[0].Sender().get(), &loose);
}

// The whole road: a swing with activeRagdoll at a full training figure ragdolls it, and its
// falling parts report their landing to the figure.
TEST_F(Melee, ASwingThatRagdollsKnocksAFigureDownWhosePartsReportTheirLanding) {
    SceneObject& floor = e.createObject("Floor");
    floor.setPosition({0, -0.5f, 0});
    floor.add<BoxCollider>(Vec3{20, 1, 20});
    Sword s = sword("Sword", 20);
    s.weapon->damage.activeRagdoll = true;
    run(1);
    equip(s);
    SceneObject& d = e.createObject("Dummy");
    d.setTag("Enemy");
    // Placed from where the sword's "Top" part is once equipped, so equip() has to come first. The
    // 0.25 beyond it puts the capsule, 0.3 in radius, within reach of the blade.
    d.setPosition({0, 0, s.part("Top")->position().z + 0.25f});
    d.setRotation(Quat::euler(0, 180, 0));
    Skeleton::build(d);
    d.add<AnimationController>();
    d.add<CapsuleCollider>(0.3f, 1.8f, Vec3{0, 0.9f, 0});
    // Kinematic, so the figure is not moved by gravity or pushes while it waits for the swing.
    d.add<Rigidbody>().isKinematic = true;
    auto& figure = d.add<RagdollStandalone>();
    auto& ragdoll = d.add<Ragdoll>();
    auto& hears = d.add<Hears>();
    run(1);
    // The ragdoll has its parts only after it has started, hence the run before this. The contact
    // reporters are then added to the parts, followed by another run so that they start too.
    ASSERT_GT(ragdoll.partCount(), 0);
    for (std::size_t i = 0; i < kHumanBoneCount; ++i)
        if (Rigidbody* part = ragdoll.part(boneAt(i))) part->object().add<CollisionMessage>();
    run(1);
    // The swing deals damage between these two messages, so the frames in the middle are where the
    // hit has to land.
    hero.sendMessage("SetInAttack", true);
    run(2);
    hero.sendMessage("SetInAttack", false);
    ASSERT_FALSE(hears.damages.empty());
    EXPECT_TRUE(figure.ragdolled());
    EXPECT_EQ(ragdoll.state(), Ragdoll::State::Ragdolled);
    EXPECT_FALSE(isAliveCharacter(&d));
    // The number of hits in the swing is left open: all damages heard are summed, and the health
    // must have dropped from 100 by exactly that sum.
    float dealt = 0;
    for (const Damage& dmg : hears.damages) dealt += static_cast<float>(dmg.value);
    EXPECT_GT(dealt, 0);
    EXPECT_EQ(figure.currentHealth(), 100 - dealt);
    run(180);
    ASSERT_FALSE(hears.impacts.empty());
    const SceneObject* part = hears.impacts[0].Sender().get();
    ASSERT_NE(part, nullptr);
    // The sender must be a body part below the figure and not the figure itself.
    EXPECT_TRUE(d.isAncestorOf(*part));
}

}  // namespace
}  // namespace aisle
