// Melee items on their own: the shield's protected arc, pick-up physics between held, falling
// and resting, the pick-up prompt, and the attack state hook driven by a figure's controller.
#include "character/melee_items.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "character/collectable_melee.h"
#include "character/melee_attack_behaviour.h"
#include "character/melee_fixture.h"
#include "platform/anim/animation_graph.h"

namespace aisle {
namespace {

using test::Melee;
using test::Shield;
using test::Sword;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// --- the shield's arc ----------------------------------------------------------------------------

struct ArcCase {
    const char* name;
    float heroYaw;  // degrees
    Vec3 sender;    // world position; the hero stands at the origin
    // Degrees to each side of straight ahead, not the width of the whole arc: with 90, a sender
    // exactly to the right or left still counts as inside.
    float range;
    bool inside;
};

class Arc : public Melee, public ::testing::WithParamInterface<ArcCase> {};

// The shield goes on through the hero's message, as in play, and that sets its root. The arc is
// measured from that root's facing, so a wrong root ends the test before any angle is checked.
TEST_P(Arc, CoversTheFrontUpToTheRangeBothEndsIncluded) {
    const ArcCase& c = GetParam();
    hero.setRotation(Quat::euler(0, c.heroYaw, 0));
    Shield sh = shield("Buckler");
    run(1);
    hero.sendMessage("SetShieldHandler", sh.ref());
    ASSERT_EQ(sh.shield->root.get(), &hero);
    sh.shield->defenseRange = c.range;
    SceneObject& attacker = e.createObject("Attacker");
    attacker.setPosition(c.sender);
    EXPECT_EQ(sh.shield->AttackInDefenseRange(attacker.ref()), c.inside);
}

// Angles from the hero's facing: {1, 0, 2} is about 26.6 degrees off and fits in 30, while {2, 0,
// 1} is about 63.4 and does not. {1, 0, -0.01} is about 90.6, just past the inclusive end at 90.
// At yaw 90 the hero faces +X, so a sender on +Z is 90 degrees to the left.
INSTANTIATE_TEST_SUITE_P(
    Melee, Arc,
    ::testing::Values(ArcCase{"Ahead", 0, {0, 0, 2}, 90, true},
                      ArcCase{"ExactlyRight", 0, {1, 0, 0}, 90, true},
                      ArcCase{"ExactlyLeft", 0, {-1, 0, 0}, 90, true},
                      ArcCase{"JustBehindTheRight", 0, {1, 0, -0.01f}, 90, false},
                      ArcCase{"Behind", 0, {0, 0, -2}, 90, false},
                      ArcCase{"HighAboveInFront", 0, {0, 30, 0.5f}, 90, true},
                      ArcCase{"NarrowArcInside", 0, {1, 0, 2}, 30, true},
                      ArcCase{"NarrowArcOutside", 0, {2, 0, 1}, 30, false},
                      ArcCase{"TurnedRightFacesPlusX", 90, {3, 0, 0}, 30, true},
                      ArcCase{"TurnedRightHasPlusZOnItsLeft", 90, {0, 0, 3}, 30, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Melee, AShieldWithoutAnOwnerOrASenderGuardsNothing) {
    Shield sh = shield("Loose");
    run(1);
    SceneObject& attacker = e.createObject("Attacker");
    attacker.setPosition({0, 0, 1});
    sh.shield->Init();  // lying in the world: nobody's front
    EXPECT_EQ(sh.shield->root.get(), nullptr);
    EXPECT_FALSE(sh.shield->AttackInDefenseRange(attacker.ref()));
    // Now the shield has an owner, so the empty sender alone must make the next check false.
    hero.sendMessage("SetShieldHandler", sh.ref());
    EXPECT_FALSE(sh.shield->AttackInDefenseRange(ObjectRef{}));
}

// --- held, falling, resting ----------------------------------------------------------------------

TEST_F(Melee, ADroppedItemFallsThenRestsWithOnlyItsPickUpSphere) {
    // The box is 1 m thick and centred at -0.5, which puts the floor's top at y = 0.
    SceneObject& floor = e.createObject("Floor");
    floor.setPosition({0, -0.5f, 0});
    floor.add<BoxCollider>(Vec3{20, 1, 20});
    Sword s = sword("Sword", 25, {3, 0.5f, 3});
    auto& rb = *s.object->get<Rigidbody>();
    auto& body = *s.object->get<BoxCollider>();
    auto& sphere = *s.object->get<SphereCollider>();
    run(1);
    EXPECT_TRUE(s.collectable->usingPhysics());  // falling
    EXPECT_FALSE(rb.isKinematic);
    EXPECT_TRUE(body.enabled());
    EXPECT_FALSE(body.isTrigger);
    EXPECT_TRUE(sphere.enabled());
    // Steps until the item itself reports rest, for at most 600 frames (10 seconds), so a sword
    // that never settles fails the next line instead of hanging the test.
    for (int i = 0; i < 600 && s.collectable->usingPhysics(); ++i) run(1);
    ASSERT_FALSE(s.collectable->usingPhysics()) << "never came to rest";
    // The body box is 0.1 m thick, so a sword on its side has its origin 0.05 m above the floor.
    // The tolerance accepts -0.01 to 0.11.
    EXPECT_NEAR(s.object->position().y, 0.05f, 0.06f);  // lying on the floor
    EXPECT_TRUE(rb.isKinematic);
    EXPECT_FALSE(rb.useGravity);
    EXPECT_FALSE(body.enabled());
    // The sphere must outlast the solid body: it is the collider left for noticing a resting item
    // and picking it up.
    EXPECT_TRUE(sphere.enabled());
    const Vec3 lying = s.object->position();
    run(60);
    // Exact equality is intended: a kinematic body without gravity must not creep at all during
    // the 60 frames.
    EXPECT_EQ(s.object->position(), lying);
    // Picked up from rest: held again.
    equip(s);
    EXPECT_EQ(s.object->parent(), weaponHandler);
    EXPECT_FALSE(sphere.enabled());
    EXPECT_TRUE(body.isTrigger);
}

TEST_F(Melee, AnItemThatNeverComesToRestStaysSolid) {
    Sword s = sword("Sword", 25, {3, 0.5f, 3});  // no floor: it falls for good
    run(300);
    EXPECT_TRUE(s.collectable->usingPhysics());
    EXPECT_TRUE(s.object->get<BoxCollider>()->enabled());
    EXPECT_FALSE(s.object->get<BoxCollider>()->isTrigger);
    EXPECT_FALSE(s.object->get<Rigidbody>()->isKinematic);
    EXPECT_LT(s.object->position().y, -10);
}

TEST_F(Melee, AnItemThatStartsInUseIsHeldFromTheStart) {
    Sword s = sword("Sword", 25, {3, 2, 3});
    // Set before the first frame runs, so the item never passes through the falling state.
    s.collectable->startUsing = true;
    run(30);
    EXPECT_FALSE(s.collectable->usingPhysics());
    EXPECT_TRUE(s.object->get<Rigidbody>()->isKinematic);
    EXPECT_FALSE(s.object->get<BoxCollider>()->enabled());
    EXPECT_FALSE(s.object->get<SphereCollider>()->enabled());
    // Compared exactly, because even one step of falling would move it off its starting height.
    EXPECT_EQ(s.object->position().y, 2);
}

TEST_F(Melee, ThePromptNamesTheItemsAttackOrDefense) {
    Sword s = sword("Sword", 25);
    Shield sh = shield("Buckler");
    Shield tower = shield("Tower");
    // A rate with a fraction keeps it in the prompt, while the whole 100 of the other shield
    // prints without decimals.
    tower.shield->defenseRate = 87.5f;
    SceneObject& bare = e.createObject("Rock");
    // With neither weapon nor shield beside it, the collectable shows its bare message and no
    // value in brackets.
    auto& rock = bare.add<CollectableMelee>();
    run(1);
    EXPECT_EQ(s.collectable->prompt(), "Pick up Weapon (25 ATK)");
    EXPECT_EQ(sh.collectable->prompt(), "Pick up Shield (100 DEF)");
    EXPECT_EQ(tower.collectable->prompt(), "Pick up Shield (87.5 DEF)");
    EXPECT_EQ(rock.prompt(), "Pick up Weapon");
    EXPECT_EQ(s.collectable->meleeItem(), s.weapon);
}

// --- the attack state hook -----------------------------------------------------------------------

struct WindowCase {
    // Time in the state, which runs on past 1 when the clip loops. The 1.5 case is therefore the
    // middle of a second pass and stays shut, though 0.5 is open.
    float t;
    bool open;
};

class AttackWindow : public Melee, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(AttackWindow, OpensFromStartDamageToEndDamageInclusive) {
    auto& hook = hero.add<MeleeAttackBehaviour>();
    // Calls the hook directly, without entering a state, so exactly one message is expected. A
    // shut window is also announced, with 0, rather than left unsaid.
    hook.onStateUpdate(anim, AnimStateInfo{0, "Attack", GetParam().t, 1});
    EXPECT_THAT(heroHears.of("SetInAttack"),
                ElementsAre(GetParam().open ? "SetInAttack 1" : "SetInAttack 0"));
}

// The pairs 0.0499 and 0.05, 0.9 and 0.9001 bracket the hook's default limits and show that both
// ends belong to the window.
INSTANTIATE_TEST_SUITE_P(Melee, AttackWindow,
                         ::testing::Values(WindowCase{0, false}, WindowCase{0.0499f, false},
                                           WindowCase{0.05f, true}, WindowCase{0.5f, true},
                                           WindowCase{0.9f, true}, WindowCase{0.9001f, false},
                                           WindowCase{1.5f, false}));

// A figure whose "Attack" state (one second, looping) carries the hook; "Go" starts it and
// "Stop" ends it.
TEST_F(Melee, TheAttackStateOpensTheWindowOnlyInItsFirstPlayThrough) {
    auto clip = std::make_shared<Clip>();
    clip->length = 1;
    auto g = std::make_shared<AnimationGraph>();
    g->addParam("Go", ParamType::Trigger);
    g->addParam("Stop", ParamType::Trigger);
    g->addState("Idle", clip);
    g->addState("Attack", clip, true);
    g->addTransition("Idle", "Attack").when("Go", Compare::IsTrue).fade(0);
    g->addTransition("Attack", "Idle").when("Stop", Compare::IsTrue).fade(0);
    // The hook is added to the figure itself, so its messages reach both the manager and the
    // listener on the hero.
    g->addHook("Attack", [](SceneObject& f) -> Component& {
        auto& h = f.add<MeleeAttackBehaviour>();
        h.recoilLevel = Recoil_ID::medium;
        return h;
    });
    anim.setGraph(g);
    Sword s = sword("Sword", 25);
    equip(s);
    // Raised only after equip has run its two frames, so the first manual step below is the one
    // that enters Attack.
    anim.setTrigger("Go");
    std::vector<bool> window;  // the manager's window after each step
    // Since the first step enters at 0, step i stands at i * 0.125, and 24 steps cover three
    // passes of the one-second clip.
    for (int i = 0; i < 24; ++i) {
        anim.advance(0.125);  // exact in binary: no drift at the window's ends
        window.push_back(manager.inAttack);
        // The held weapon must switch together with the manager's window at every step, not just
        // at the end.
        EXPECT_EQ(s.weapon->active, manager.inAttack);
    }
    anim.setTrigger("Stop");
    anim.advance(0.125);
    // Entered in the first step at 0; open from 0.125 to 0.875, shut from 1 on through the loops.
    std::vector<bool> want(24, false);
    // Step 1 is at 0.125 and step 7 at 0.875, both within 0.05 to 0.9. Step 8 is at 1, and step 9,
    // at 1.125, would open again if the time wrapped with the loop.
    for (int k = 1; k <= 7; ++k) want[static_cast<std::size_t>(k)] = true;
    EXPECT_EQ(window, want);
    EXPECT_EQ(manager.currentRecoilLevel, Recoil_ID::medium);
    const auto& h = heroHears.heard;
    // Stops here if the list is too short for the iterator arithmetic below, which would otherwise
    // leave its bounds.
    ASSERT_GE(h.size(), 4u);
    // Entering and the first update share one step: the recoil level is sent before any window
    // message, and the update at time 0 reports the window shut.
    EXPECT_THAT(std::vector<std::string>(h.begin(), h.begin() + 3),
                ElementsAre("OnAttackEnter", "SetRecoilLevel 1", "SetInAttack 0"));
    EXPECT_THAT(std::vector<std::string>(h.end() - 2, h.end()),
                ElementsAre("SetInAttack 0", "OnAttackExit"));
    EXPECT_FALSE(manager.inAttack);
}

}  // namespace
}  // namespace aisle
