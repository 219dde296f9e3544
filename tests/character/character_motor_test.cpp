// The fighting body: stamina, rolling past damage, taking hits and dying.
#include "character/character_motor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "character/character_sounds.h"
#include "character/figure_graphs.h"
#include "character/motor_fixture.h"
#include "character/ragdoll.h"
#include "platform/anim/animation_controller.h"
#include "platform/anim/skeleton.h"
#include "platform/audio.h"

namespace aisle {
namespace {

using test::Yard;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Builds a plain hit: low recoil and no knock-down. With no `from` it names no attacker. Tests
// that need another recoil or a knock-down construct Damage themselves.
Damage hit(int value, ObjectRef from = {}, bool ignoreDefense = false) {
    return Damage(value, ignoreDefense, false, from, Recoil_ID::low);
}

TEST_F(Yard, ARollCostsItsStaminaAndIsRefusedWithoutEnough) {
    auto me = fighter("Me", {});
    run(0.1);
    Roll settings;  // 25 stamina, 2 s before it refills
    ASSERT_TRUE(me.motor.roll(settings));
    EXPECT_FLOAT_EQ(me.motor.currentStamina(), 75);
    EXPECT_TRUE(me.motor.isRolling());
    // One second lies inside the 2 s delay, so the bar still reads 100 - 25 = 75.
    run(1);
    EXPECT_FLOAT_EQ(me.motor.currentStamina(), 75) << "the recovery delay holds it";
    // One point short of the roll's 25, so the next roll must be refused.
    me.motor.setCurrentStamina(24);
    EXPECT_FALSE(me.motor.roll(settings));
    EXPECT_FLOAT_EQ(me.motor.currentStamina(), 24) << "a refused roll costs nothing";
    // 2.5 s outlasts the 2 s delay whether it is counted from the paid roll or from the refused
    // one, and leaves time to regain the missing point for the last roll.
    run(2.5);
    EXPECT_GT(me.motor.currentStamina(), 24) << "refills once the delay has passed";
    EXPECT_TRUE(me.motor.roll(settings));
}

TEST_F(Yard, AJumpNeedsTheGroundAndItsStamina) {
    auto me = fighter("Me", {});
    run(0.2);
    ASSERT_TRUE(me.motor.isGrounded());
    Jump settings;
    ASSERT_TRUE(me.motor.jump(settings));
    EXPECT_FLOAT_EQ(me.motor.currentStamina(), 70);
    run(0.1);
    EXPECT_FALSE(me.motor.isGrounded());
    EXPECT_GT(me.object.position().y, 0.1f);
    // 70 stamina would pay for another jump costing 30, so only being off the ground can refuse
    // this one.
    EXPECT_FALSE(me.motor.jump(settings)) << "no second jump in the air";
    run(2);
    EXPECT_TRUE(me.motor.isGrounded());
    EXPECT_NEAR(me.object.position().y, 0, 0.05f);
}

struct RollCase {
    const char* name;
    bool ignoreDefense;
    float healthAfter;
    const char* result;
};

class RollingPastDamage : public Yard, public ::testing::WithParamInterface<RollCase> {};

// Both cases take the same 30 points in the middle of a roll. The ordinary hit leaves health at
// 100, the one that ignores defence leaves 100 - 30 = 70.
TEST_P(RollingPastDamage, OrdinaryDamageMissesARollAndIgnoreDefenseStillHits) {
    auto me = fighter("Me", {});
    auto foe = fighter("Foe", {0, 0, 2}, 180);
    run(0.1);
    ASSERT_TRUE(me.motor.roll());
    run(0.1);
    me.object.sendMessage("TakeDamage", hit(30, foe.object.ref(), GetParam().ignoreDefense));
    EXPECT_FLOAT_EQ(me.motor.currentHealth(), GetParam().healthAfter);
    // The event is written even when the roll lets the hit pass. It still carries the full value
    // of 30, and only `result` tells the two outcomes apart.
    const auto damage = events("damage");
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_THAT(damage[0], HasSubstr("\"to\":\"Yard/Me\""));
    EXPECT_THAT(damage[0], HasSubstr("\"from\":\"Yard/Foe\""));
    EXPECT_THAT(damage[0], HasSubstr("\"value\":30"));
    EXPECT_THAT(damage[0], HasSubstr(std::string("\"result\":\"") + GetParam().result + "\""));
}

// The case name becomes part of the test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Motor, RollingPastDamage,
                         ::testing::Values(RollCase{"Ordinary", false, 100, "rolled"},
                                           RollCase{"IgnoreDefense", true, 70, "hit"}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(Yard, AHitTakesHealthAndStunsByItsRecoilLevel) {
    auto me = fighter("Me", {});
    run(0.1);
    me.object.sendMessage("TakeDamage", Damage(10, false, false, {}, Recoil_ID::hard));
    EXPECT_FLOAT_EQ(me.motor.currentHealth(), 90);
    EXPECT_TRUE(me.motor.isStunned());
    EXPECT_FALSE(me.motor.canAct());
    EXPECT_FALSE(me.motor.roll()) << "no roll out of a hit reaction";
    // Long enough for the hard reaction to end, after which the body can act without any call from
    // outside.
    run(1.5);
    EXPECT_TRUE(me.motor.canAct());
    // A hit that neither kills nor knocks down sends none of the drop or ragdoll messages.
    EXPECT_TRUE(me.log.heard.empty());
}

TEST_F(Yard, DeathDropsTheItemsAndHandsTheBodyToTheRagdollOnce) {
    auto me = fighter("Me", {});
    run(0.1);
    me.object.sendMessage("TakeDamage", hit(60));
    // 60 + 60 exceeds the 100 health, and the rest is cut off: health reads 0, not -20.
    me.object.sendMessage("TakeDamage", hit(60));
    EXPECT_TRUE(me.motor.isDead());
    EXPECT_FLOAT_EQ(me.motor.currentHealth(), 0);
    EXPECT_TRUE(me.motor.ragdolled());
    // ElementsAre also checks the order: both items are dropped before the body goes to the
    // ragdoll.
    EXPECT_THAT(me.log.heard, ElementsAre("DropWeapon", "DropShield", "ActivateRagdoll"));
    // A hit on a dead body is still traced, with the result "dead", but must not send the three
    // messages again.
    me.object.sendMessage("TakeDamage", hit(60));
    EXPECT_THAT(me.log.heard, ::testing::SizeIs(3)) << "the dead die once";
    EXPECT_THAT(events("damage").back(), HasSubstr("\"result\":\"dead\""));
    EXPECT_FALSE(isAliveCharacter(&me.object));
}

TEST_F(Yard, AKnockDownRagdollsTheLivingUntilTheyStandAgain) {
    auto me = fighter("Me", {});
    run(0.1);
    // The third argument asks for the knock-down; 5 points leave the fighter well alive.
    me.object.sendMessage("TakeDamage", Damage(5, false, true, {}, Recoil_ID::low));
    EXPECT_THAT(me.log.heard, ElementsAre("ActivateRagdoll"));
    EXPECT_TRUE(me.motor.ragdolled());
    EXPECT_FALSE(me.motor.canAct());
    // The test plays the ragdoll's part by hand: first the notice that the body is rising, then
    // the reset that gives control back. The first alone must not let the fighter act.
    me.motor.RagdollGettingUp();
    EXPECT_FALSE(me.motor.canAct()) << "still getting up";
    me.motor.ResetRagdoll();
    run(0.1);
    EXPECT_TRUE(me.motor.canAct());
    EXPECT_TRUE(isAliveCharacter(&me.object));
}

TEST_F(Yard, WithoutAWeaponThereIsNoAttackAndWithoutAShieldNoBlock) {
    auto me = fighter("Me", {});
    run(0.1);
    EXPECT_FALSE(me.motor.attack());
    me.motor.setDefending(true);
    EXPECT_FALSE(me.motor.isDefending());
    EXPECT_EQ(me.motor.attackSet(), -1);
}

TEST_F(Yard, RunsWalksAndSprintsByTheStickAndStaminaEndsASprint) {
    auto me = fighter("Me", {});
    run(0.1);
    // Pushes the stick before every frame and returns the mean speed, as straight-line distance
    // over time. A figure still speeding up or turning would read too slow.
    auto speedOver = [&](Vec3 dir, double seconds) {
        const Vec3 from = me.object.position();
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            me.motor.move(dir);
            e.frame(kFrame);
        }
        return (me.object.position() - from).length() / static_cast<float>(seconds);
    };
    speedOver({0, 0, 1}, 0.2);  // gets going
    EXPECT_NEAR(speedOver({0, 0, 1}, 1), me.motor.runSpeed, 0.15f);
    EXPECT_NEAR(speedOver({0, 0, 0.5f}, 1), me.motor.walkSpeed, 0.15f);
    me.motor.setSprint(true);
    EXPECT_NEAR(speedOver({0, 0, 1}, 1), me.motor.sprintSpeed, 0.3f);
    EXPECT_LT(me.motor.currentStamina(), me.motor.maxStamina);
    // With a single point left, 0.2 s of sprinting empties the bar, and the sprint must end
    // although nobody calls setSprint(false).
    me.motor.setCurrentStamina(1);
    speedOver({0, 0, 1}, 0.2);
    EXPECT_FALSE(me.motor.isSprinting());
    EXPECT_GT(me.object.forward().z, 0.99f) << "faces where it goes";
}

// A real figure with its ragdoll: knocked down, it lies, gets up and fights on; killed, it stays
// down.
class RagdollYard : public Yard {
  protected:
    Audio& audio = e.addSubsystem<Audio>(e);
    // Must stay above `person`: members are initialised in order of declaration, and the graph is
    // built from these clips.
    HumanoidClips clips = makeHumanoidClips();
    GraphPtr person = makePersonGraph(clips);

    RagdollYard() {
        e.registerType<Ragdoll>("Ragdoll");
        registerCharacterSounds(e.assets());
    }
    Fighter person_(const std::string& name) {
        Fighter f = fighter(name, {});
        Skeleton::build(f.object);
        f.object.add<AnimationController>().setGraph(person);
        f.object.add<Ragdoll>();
        return f;
    }
    // Tests the condition before each frame and once more after the last, so a change made by the
    // final frame still counts. If it already holds, no frame is run.
    template <class F>
    bool runUntil(double seconds, F&& done) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) {
            if (done()) return true;
            e.frame(kFrame);
        }
        return done();
    }
};

TEST_F(RagdollYard, AKnockDownLiesGetsUpAndFightsOn) {
    auto me = person_("Me");
    run(0.2);
    me.object.sendMessage("TakeDamage", Damage(5, false, true, {}, Recoil_ID::low));
    EXPECT_TRUE(me.motor.ragdolled());
    EXPECT_THAT(events("ragdoll"), ::testing::SizeIs(1));
    // 12 s is only an upper limit; the wait ends on the first frame the ragdoll has let go.
    ASSERT_TRUE(runUntil(12, [&] { return !me.motor.ragdolled(); })) << "never got up";
    EXPECT_FALSE(me.motor.gettingUp());
    run(0.2);
    EXPECT_TRUE(me.motor.canAct());
    EXPECT_TRUE(me.motor.roll());
    EXPECT_FLOAT_EQ(me.motor.currentHealth(), 95);
}

TEST_F(RagdollYard, TheDeadStayDown) {
    auto me = person_("Me");
    run(0.2);
    me.object.sendMessage("TakeDamage", hit(500));
    // Time enough for a body that wrongly got up to show it; the single ragdoll event also proves
    // it was not dropped a second time.
    run(10);
    EXPECT_TRUE(me.motor.ragdolled());
    EXPECT_FALSE(me.motor.gettingUp());
    EXPECT_THAT(events("ragdoll"), ::testing::SizeIs(1));
}

}  // namespace
}  // namespace aisle
