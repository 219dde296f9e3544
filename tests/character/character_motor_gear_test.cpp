// The motor with real equipment: attacks need a weapon and its stamina, blocks need a shield and
// stop only what comes from the front.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "character/character_motor.h"
#include "character/figure_graphs.h"
#include "character/humanoid_clips.h"
#include "character/melee_fixture.h"
#include "character/player_controller.h"
#include "platform/input.h"

namespace aisle {
namespace {

using test::Melee;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A hero with a motor, an animation graph and ground to stand on, but with empty hands: each test
// equips what it needs. Most events are sent as messages, the way weapons and animation states
// would reach the motor.
class Armed : public Melee {
  protected:
    CharacterMotor& motor = hero.add<CharacterMotor>();

    Armed() {
        e.registerType<CharacterMotor>("CharacterMotor");
        anim.setGraph(makePersonGraph(makeHumanoidClips()));
        SceneObject& floor = e.createObject("Floor");
        // The box is 1 high and centred at -0.5, which puts its top at height 0, level with the
        // hero's origin.
        floor.setPosition({0, -0.5f, 0});
        floor.add<BoxCollider>(Vec3{40, 1, 40});
        run(2);
    }
    // An attacker standing at `at`, with ears of its own.
    SceneObject& attacker(Vec3 at) {
        // The recorder on the attacker lets a test read the messages sent back to it, such as the
        // recoil from a breaking shield.
        SceneObject& a = e.createObject("Attacker");
        a.setPosition(at);
        a.add<test::Hears>();
        return a;
    }
    // Goes through the trace line by line and keeps the latest damage event, so earlier hits do
    // not matter. With no such event the result is empty and a search for a result in it fails.
    std::string lastDamage() const {
        std::string last;
        std::istringstream lines(trace.str());
        for (std::string line; std::getline(lines, line);)
            if (line.find(R"("ev":"damage")") != std::string::npos) last = line;
        return last;
    }
};

// Follows one weapon through its life: no weapon, too little stamina, a swing, two overlapping
// swings, and dropped. The order matters, as each stage builds on the state before it.
TEST_F(Armed, AnAttackNeedsAWeaponAndItsStaminaWhichTheSwingSpends) {
    EXPECT_FALSE(motor.attack()) << "no weapon";
    test::Sword s = sword("Sword", 25);
    s.weapon->staminaCost = 40;
    // The same number must come back from attackSet() and reach the animator as AttackSet, where
    // it tells the graph which weapon's swings to play.
    s.weapon->ATK_ID = 1;
    equip(s);
    EXPECT_EQ(motor.attackSet(), 1);
    // One short of the weapon's 40. The refused attack must leave the 39 untouched.
    motor.setCurrentStamina(39);
    EXPECT_FALSE(motor.attack()) << "not enough stamina";
    EXPECT_FLOAT_EQ(motor.currentStamina(), 39);
    motor.setCurrentStamina(100);
    ASSERT_TRUE(motor.attack());
    EXPECT_EQ(anim.getInt("AttackSet"), 1);
    EXPECT_TRUE(anim.getBool("Attack"));
    // No frame runs after attack(), so the test itself sends the messages that mark the start and
    // end of a swing. By then 100 less 40 leaves 60.
    hero.sendMessage("OnAttackEnter");
    EXPECT_TRUE(motor.isAttacking());
    EXPECT_FLOAT_EQ(motor.currentStamina(), 60);
    hero.sendMessage("OnAttackExit");
    EXPECT_FALSE(motor.isAttacking());
    // A chained swing enters while the first fades out; the first one's exit comes after.
    hero.sendMessage("OnAttackEnter");
    // Two enters and one exit leave one swing open. A simple on/off flag would be cleared by the
    // first exit and report the hero idle in the middle of the second swing.
    hero.sendMessage("OnAttackEnter");
    hero.sendMessage("OnAttackExit");
    EXPECT_TRUE(motor.isAttacking()) << "the second swing is still playing";
    hero.sendMessage("OnAttackExit");
    EXPECT_FALSE(motor.isAttacking());
    hero.sendMessage("DropWeapon");
    EXPECT_FALSE(motor.attack()) << "dropped";
}

// One hit of 40 on a hero who is blocking; the cases differ in where it comes from and whether it
// respects the block.
struct BlockCase {
    const char* name;
    Vec3 from;  // the attacker, the hero facing +Z at the origin
    bool ignoreDefense;
    float healthAfter;
    const char* result;
};

class Blocking : public Armed, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(Blocking, AShieldStopsWhatComesFromTheFrontOnly) {
    const BlockCase& c = GetParam();
    test::Shield sh = shield("Buckler");
    // At a rate of 75 the shield stops 30 of the 40, so 10 gets through and health falls from 100
    // to 90. Unblocked, the full 40 leaves 60. A partial rate keeps a block distinguishable from
    // no damage at all.
    sh.shield->defenseRate = 75;
    hero.sendMessage("SetShieldHandler", sh.ref());
    run(1);
    motor.setDefending(true);
    ASSERT_TRUE(motor.isDefending());
    SceneObject& a = attacker(c.from);
    // The attacker is passed as the sender, and its position gives the direction of the hit.
    hero.sendMessage("TakeDamage", Damage(40, c.ignoreDefense, false, a.ref(), Recoil_ID::low));
    EXPECT_FLOAT_EQ(motor.currentHealth(), c.healthAfter);
    EXPECT_THAT(lastDamage(), HasSubstr(std::string(R"("result":")") + c.result + "\""));
}

// The edge of the front lies exactly at the side: from {2, 0, 0} the hit is at a right angle to +Z
// and is still blocked, while 0.05 further back, under 2 degrees, it lands. The last case repeats
// the position of the first, so the ignoring flag alone explains its different result.
INSTANTIATE_TEST_SUITE_P(
    Motor, Blocking,
    ::testing::Values(BlockCase{"Ahead", {0, 0, 2}, false, 90, "blocked"},
                      BlockCase{"RightAtTheSide", {2, 0, 0}, false, 90, "blocked"},
                      BlockCase{"JustBehindTheSide", {2, 0, -0.05f}, false, 60, "hit"},
                      BlockCase{"Behind", {0, 0, -2}, false, 60, "hit"},
                      BlockCase{"IgnoringDefense", {0, 0, 2}, true, 60, "hit"}),
    [](const auto& c) { return std::string(c.param.name); });

// Weapon, shield and empty hands use 2, 3 and 0, so each reading tells whose movement set is in
// force. The shield outranks the weapon, but just while it blocks.
TEST_F(Armed, TheMovementSetIsTheWeaponsAndTheBlockingShieldsWhileItBlocks) {
    test::Sword s = sword("Sword", 25);
    s.weapon->MoveSet_ID = 2;
    equip(s);
    EXPECT_EQ(anim.getInt("MoveSet"), 2);
    test::Shield sh = shield("Buckler");
    sh.shield->MoveSet_ID = 3;
    hero.sendMessage("SetShieldHandler", sh.ref());
    run(1);
    EXPECT_EQ(anim.getInt("MoveSet"), 2) << "a shield on the arm changes nothing";
    motor.setDefending(true);
    run(1);
    EXPECT_EQ(anim.getInt("MoveSet"), 3);
    // The shield stays on the arm after this. With it lowered and the weapon gone, the set must
    // fall back to 0 and not to the shield's 3.
    motor.setDefending(false);
    hero.sendMessage("DropWeapon");
    run(1);
    EXPECT_EQ(anim.getInt("MoveSet"), 0);
}

TEST_F(Armed, WithoutAShieldOrWhenNotHeldThereIsNoBlock) {
    SceneObject& a = attacker({0, 0, 2});
    // Without a shield the wish to defend has no effect: the hit of 10 lands in full, 100 to 90.
    motor.setDefending(true);
    EXPECT_FALSE(motor.isDefending()) << "no shield";
    hero.sendMessage("TakeDamage", Damage(10, false, false, a.ref(), Recoil_ID::low));
    EXPECT_FLOAT_EQ(motor.currentHealth(), 90);
    test::Shield sh = shield("Buckler");
    hero.sendMessage("SetShieldHandler", sh.ref());
    run(1);
    // Withdraws the wish made before the shield arrived, so that the second hit meets a shield
    // that is worn but not raised and takes health from 90 to 80.
    motor.setDefending(false);
    hero.sendMessage("TakeDamage", Damage(10, false, false, a.ref(), Recoil_ID::low));
    EXPECT_FLOAT_EQ(motor.currentHealth(), 80) << "a shield held low stops nothing";
}

TEST_F(Armed, ABreakingShieldSendsTheAttackerIntoRecoilAndSoftensTheDefendersOwn) {
    test::Shield sh = shield("Buckler");
    sh.shield->breakAttack = true;
    // This strength is what the attacker receives, heard as 2, and also what is taken off the
    // strength of the defender's own recoil.
    sh.shield->Recoil_ID = Recoil_ID::medium;
    hero.sendMessage("SetShieldHandler", sh.ref());
    run(1);
    motor.setDefending(true);
    SceneObject& a = attacker({0, 0, 2});
    hero.sendMessage("TakeDamage", Damage(30, false, false, a.ref(), Recoil_ID::medium));
    EXPECT_THAT(a.get<test::Hears>()->of("TriggerRecoil"), ElementsAre("TriggerRecoil 2"));
    EXPECT_FALSE(motor.isStunned()) << "medium less medium is no stagger";
    // The shield keeps its preset defence, which stops the whole hit, so health stays full and the
    // entire 30 is paid in stamina.
    EXPECT_FLOAT_EQ(motor.currentHealth(), 100);
    EXPECT_FLOAT_EQ(motor.currentStamina(), 70) << "stopping 30 tires the arm by 30";
}

// The player picks up what they stand at with the interact button: a weapon into the hand, a
// shield onto the arm, with the item's prompt meanwhile.
class PickingUp : public Armed {
  protected:
    // These are built after the base class has finished, so the hero already has its motor and
    // floor when the controller is added, and the input subsystem exists before the controller
    // that reads it.
    Input& input = e.addSubsystem<Input>();
    PlayerController& controller = hero.add<PlayerController>();

    PickingUp() {
        e.registerType<PlayerController>("PlayerController");
        run(2);
    }
    // Frames run both while the button is down and after it is up, so the press and the release
    // are each seen, and a later tap counts as a new press.
    void tapA() {
        input.pressButton("A");
        run(1);
        input.releaseButton("A");
        run(2);
    }
};

TEST_F(PickingUp, TheInteractButtonPicksUpTheItemStoodAt) {
    test::Sword s = sword("Sword", 25, {0.3f, 0.05f, 0.3f});
    // Gives the hero time to notice the item lying beside it; the prompt is built from the item's
    // own kind and number, here the sword's 25.
    run(30);
    EXPECT_EQ(controller.prompt(), "Pick up Weapon (25 ATK)");
    tapA();
    EXPECT_EQ(manager.currentMeleeWeapon.get(), s.weapon);
    EXPECT_EQ(controller.prompt(), "") << "nothing left to pick up";

    test::Shield sh = shield("Buckler", {-0.3f, 0.05f, 0.3f});
    run(30);
    EXPECT_EQ(controller.prompt(), "Pick up Shield (100 DEF)");
    // Switches the action off while the shield is within reach, so the tap must do nothing. The
    // same tap after switching it on again succeeds, which shows that the shield was reachable all
    // along.
    controller.actions.Interact.use = false;
    tapA();
    EXPECT_EQ(manager.currentMeleeShield.get(), nullptr) << "interact is off";
    controller.actions.Interact.use = true;
    tapA();
    EXPECT_EQ(manager.currentMeleeShield.get(), sh.shield);
    EXPECT_EQ(manager.currentMeleeWeapon.get(), s.weapon) << "the sword stays in hand";
}

}  // namespace
}  // namespace aisle
