// The on-screen display's bars follow the player's health and stamina, from what the character
// interface and the stamina source say.
#include "character/character_hud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "character/actions.h"
#include "character/character_interface.h"
#include "character/character_motor.h"
#include "character/damage.h"
#include "motor_fixture.h"
#include "platform/engine.h"
#include "platform/install.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"

namespace aisle {
namespace {

// A fighter whose numbers the test sets.
class Fighter : public Component, public ICharacter, public IStamina {
  public:
    // Plain fields without clamping, so a test can feed the display numbers out of range, such as
    // health below zero or not a number.
    float health = 100, fullHealth = 100, stamina = 50, fullStamina = 50;
    float startingHealth() const override { return fullHealth; }
    float currentHealth() const override { return health; }
    void setCurrentHealth(float v) override { health = v; }
    bool ragdolled() const override { return false; }
    void setRagdolled(bool) override {}
    void ResetRagdoll() override {}
    void EnableRagdoll() override {}
    void RagdollGettingUp() override {}
    float startingStamina() const override { return fullStamina; }
    float currentStamina() const override { return stamina; }
};

// Health only, like a training dummy.
class Dummy : public Component, public ICharacter {
  public:
    // 20 of 80 gives a share of 0.25, which cannot be mistaken for the full bar the fixture starts
    // with. The class leaves out IStamina, and that absence is what the display must notice.
    float startingHealth() const override { return 80; }
    float currentHealth() const override { return 20; }
    void setCurrentHealth(float) override {}
    bool ragdolled() const override { return false; }
    void setRagdolled(bool) override {}
    void ResetRagdoll() override {}
    void EnableRagdoll() override {}
    void RagdollGettingUp() override {}
};

// A display with two bars but no player yet, so a test can run frames before anyone exists to be
// shown. The display is given its bars by reference and has to find the character by itself.
class Hud : public ::testing::Test {
  protected:
    // Members are built in the order they are declared: the engine must come first because the
    // objects are created in it, and the canvas before its children.
    Engine e;
    SceneObject& canvas = e.createObject("HUD");
    SceneObject& healthObject = e.createObject("Health", &canvas);
    SceneObject& staminaObject = e.createObject("Stamina", &canvas);
    // Range 0 to 1, starting at 1: a full bar is what an untouched slider reads.
    Slider& health = healthObject.add<Slider>(0.f, 1.f, 1.f);
    Slider& stamina = staminaObject.add<Slider>(0.f, 1.f, 1.f);
    // A pointer, because the display is added in the constructor's body, after the subsystems are
    // installed.
    CharacterHud* hud = nullptr;

    Hud() {
        installSubsystems(e);
        canvas.add<Canvas>();
        hud = &canvas.add<CharacterHud>();
        hud->healthBar = health.refAs<Slider>();
        hud->staminaBar = stamina.refAs<Slider>();
    }
    // The tag is what makes this object the player for the display; the object's name plays no
    // part in the test with the opponent.
    SceneObject& player() {
        SceneObject& p = e.createObject("Player");
        p.setTag("Player");
        return p;
    }
};

// Raw numbers for one frame and the share, from 0 to 1, that each bar must show for them.
struct BarCase {
    const char* name;
    float health, fullHealth, stamina, fullStamina;
    float healthShare, staminaShare;
};

TEST_F(Hud, TheBarsShowTheShareOfHealthAndStaminaLeft) {
    SceneObject& p = player();
    Fighter& f = p.add<Fighter>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The share is current over full, held between 0 and 1: 40 of 100 gives 0.4, -30 of 100 gives
    // 0 and 150 of 100 gives 1. A full value of 0 must give an empty bar instead of a division by
    // zero, and not-a-number counts as empty too.
    const BarCase cases[] = {
        {"full", 100, 100, 50, 50, 1, 1},          {"hurt and tired", 40, 100, 10, 50, 0.4f, 0.2f},
        {"dead, spent", 0, 100, 0, 50, 0, 0},      {"below zero", -30, 100, -5, 50, 0, 0},
        {"over the top", 150, 100, 80, 50, 1, 1},  {"nothing to be full of", 10, 0, 10, 0, 0, 0},
        {"not a number", nan, 100, nan, 50, 0, 0},
    };
    // One fighter serves all the cases, so each frame must also replace what the case before left
    // on the bars.
    for (const BarCase& c : cases) {
        f.health = c.health;
        f.fullHealth = c.fullHealth;
        f.stamina = c.stamina;
        f.fullStamina = c.fullStamina;
        e.frame(1.0 / 60);
        EXPECT_FLOAT_EQ(health.normalizedValue(), c.healthShare) << c.name;
        EXPECT_FLOAT_EQ(stamina.normalizedValue(), c.staminaShare) << c.name;
        EXPECT_EQ(hud->character.get(), &p) << c.name;
    }
    // The bars are for looking at: a drag on them changes nothing.
    EXPECT_FALSE(health.interactable);
    EXPECT_FALSE(stamina.interactable);
}

// Three stages in one run: no player, a player without stamina, and a player destroyed. Each stage
// starts from the bars as the stage before left them.
TEST_F(Hud, WithoutStaminaItsBarIsHiddenAndWithoutACharacterNothingMoves) {
    e.frame(1.0 / 60);  // nobody to show: the bars stay as they are
    EXPECT_FLOAT_EQ(health.normalizedValue(), 1);
    EXPECT_TRUE(staminaObject.activeSelf());
    SceneObject& p = player();
    p.add<Dummy>();
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(health.normalizedValue(), 0.25f);
    // The bar's whole object is switched off; an empty bar would wrongly read as exhausted.
    EXPECT_FALSE(staminaObject.activeSelf());
    // The character gone: the last numbers stay on the screen.
    e.destroy(p);
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(health.normalizedValue(), 0.25f);
}

// The opponent is created first and has 10 health, so a display that took the first character it
// met would show 0.1 instead of 0.7.
TEST_F(Hud, AnObjectNotTaggedPlayerIsNotTakenForThePlayer) {
    SceneObject& other = e.createObject("Opponent");
    other.add<Fighter>().health = 10;
    SceneObject& p = player();
    p.add<Fighter>().health = 70;
    e.frame(1.0 / 60);
    EXPECT_EQ(hud->character.get(), &p);
    EXPECT_FLOAT_EQ(health.normalizedValue(), 0.7f);
}

// The real fighting body: a hit and a roll show on the bars the frame they happen.
class HudOnAMotor : public test::Yard {};

TEST_F(HudOnAMotor, AHitAndARollShowOnTheBars) {
    SceneObject& canvas = e.createObject("HUD");
    Slider& health = e.createObject("Health", &canvas).add<Slider>(0.f, 1.f, 1.f);
    Slider& stamina = e.createObject("Stamina", &canvas).add<Slider>(0.f, 1.f, 1.f);
    auto& hud = canvas.add<CharacterHud>();
    hud.healthBar = health.refAs<Slider>();
    hud.staminaBar = stamina.refAs<Slider>();
    auto me = fighter("Me", {});
    me.object.setTag("Player");
    // Gives the display frames in which to find the player; the two checks after it fix the full
    // bars as the starting point for the losses.
    run(0.1);
    EXPECT_FLOAT_EQ(health.normalizedValue(), 1);
    EXPECT_FLOAT_EQ(stamina.normalizedValue(), 1);
    const Roll roll;  // 25 of 100
    ASSERT_TRUE(me.motor.roll(roll));
    // Ignoring defence, so the roll does not let it pass.
    me.object.sendMessage("TakeDamage", Damage(30, true, false, {}, Recoil_ID::low));
    // A single frame after both events: 100 less 30 health must show as 0.7 and 100 less 25
    // stamina as 0.75 without any delay or gliding of the bars.
    e.frame(kFrame);
    EXPECT_FLOAT_EQ(health.normalizedValue(), 0.7f);
    EXPECT_FLOAT_EQ(stamina.normalizedValue(), 0.75f);
}

}  // namespace
}  // namespace aisle
