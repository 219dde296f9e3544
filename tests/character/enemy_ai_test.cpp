// The opponent: it notices the player only in view (or close by), closes in, swings when in
// reach, backs off at low health, tells its bar what each hit removed and goes down into a
// ragdoll at 0; the same seed fights the same fight.
#include "character/enemy_ai.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "character/character_motor.h"
#include "character/figure_graphs.h"
#include "character/humanoid_clips.h"
#include "character/melee_equipment_manager.h"
#include "character/melee_items.h"
#include "character/ragdoll.h"
#include "character/sprite_health.h"
#include "platform/anim/animation_controller.h"
#include "platform/anim/skeleton.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace aisle::test {
namespace {

// Stands in for the floating bar: notes each "Damage".
class BarProbe : public Component {
  public:
    // Binding the method by name lets a "Damage" message reach it. Arena registers this class
    // under the name "SpriteHealth", so the probe takes the real bar's place.
    static void bind(Ops<BarProbe>& ops) { ops.add("Damage", &BarProbe::Damage); }
    std::vector<float> hits;
    void Damage(float value) { hits.push_back(value); }
};

class Arena : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60;
    Engine e;
    Physics& physics = e.addSubsystem<Physics>(e);
    std::ostringstream trace;
    // Declared before `person`, whose initialiser reads it.
    HumanoidClips clips = makeHumanoidClips();
    GraphPtr person = makePersonGraph(clips);

    // `realBar`: the game's own floating bar instead of the probe.
    explicit Arena(bool realBar = false) {
        e.registerType<CharacterMotor>("CharacterMotor");
        e.registerType<EnemyAI>("EnemyAI");
        e.registerType<Ragdoll>("Ragdoll");
        if (realBar) {
            e.registerType<SpriteHealth>("SpriteHealth");
        } else {
            // The same name as in the other branch, so just one of the two classes ever answers to
            // it in an engine.
            e.registerType<BarProbe>("SpriteHealth");
        }
        e.trace().setOutput(&trace);
        SceneObject& floor = e.createObject("Floor");
        // The box is 1 m thick and centred half a metre down, which puts its top at y = 0, where
        // the figures stand.
        floor.setPosition({0, -0.5f, 0});
        floor.add<BoxCollider>(Vec3{60, 1, 60});
    }

    SceneObject& person_(const std::string& name, Vec3 at, float facingDegrees) {
        SceneObject& o = e.createObject(name);
        o.setPosition(at);
        o.setRotation(Quat::euler(0, facingDegrees, 0));
        // The skeleton comes before the components that work on the body, and arm() later needs it
        // to find the hands.
        Skeleton::build(o);
        o.add<AnimationController>().setGraph(person);
        o.add<CharacterMotor>();
        o.add<MeleeEquipmentManager>();
        o.add<Ragdoll>();
        return o;
    }
    // A blade in the right hand and a shield on the left forearm, found by the manager at start.
    static void arm(SceneObject& o, bool blade, bool shield) {
        // Dereferenced without a check, so the figure must come from person_(), which builds the
        // skeleton.
        Skeleton& s = *o.get<Skeleton>();
        Engine& en = o.engine();
        if (blade) en.createObject("Blade", s.bone(HumanBone::RightHand)).add<MeleeWeapon>();
        if (shield) en.createObject("Shield", s.bone(HumanBone::LeftLowerArm)).add<MeleeShield>();
    }
    // Whether the figure's controller played one of the swings since the trace began.
    bool swung(const std::string& path) const {
        // Reads the trace line by line and wants the event, the path and a swing's state on the
        // same line. The closing quote is part of the path searched for, so "Enemy" does not match
        // a longer path. The trace is never emptied, so a swing from any earlier moment counts.
        std::istringstream in(trace.str());
        for (std::string line; std::getline(in, line);)
            if (line.find("\"ev\":\"anim\"") != std::string::npos &&
                line.find("\"path\":\"" + path + "\"") != std::string::npos)
                for (const char* swing : {"Slash", "Backhand", "Chop"})
                    if (line.find(std::string("\"state\":\"") + swing + "\"") != std::string::npos)
                        return true;
        return false;
    }
    // Facing 180 looks along -Z, towards a foe at the origin when the player stands ahead of it.
    SceneObject& player(Vec3 at, float facing = 180) {
        SceneObject& o = person_("Player", at, facing);
        o.setTag("Player");
        return o;
    }
    struct Foe {
        SceneObject& object;
        EnemyAI& ai;
        CharacterMotor& motor;
        BarProbe& bar;
    };
    // Facing +Z (facing 0) by default.
    Foe foe(Vec3 at, float facing = 0, bool blade = false, bool shield = false) {
        SceneObject& o = person_("Enemy", at, facing);
        arm(o, blade, shield);
        o.setTag("Enemy");
        EnemyAI& ai = o.add<EnemyAI>();
        // The bar hangs under the enemy as a child object, so the hits it records have travelled
        // from the figure to its bar.
        SceneObject& bar = e.createObject("Bar", &o);
        bar.setLocalPosition({0, 2.1f, 0});
        return {o, ai, *o.get<CharacterMotor>(), bar.add<BarProbe>()};
    }
    void run(double seconds) {
        // Rounding keeps the frame count exact where the division lands just below a whole number;
        // run(kFrame) is one frame.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i)
            e.frame(kFrame);
    }
    // Distance over the floor only; a difference in height does not count.
    static float apart(const SceneObject& a, const SceneObject& b) {
        const Vec3 d = a.position() - b.position();
        return std::sqrt(d.x * d.x + d.z * d.z);
    }
};

struct Sighting {
    const char* name;
    Vec3 player;
    bool wall;  // a wall between them
    bool noticed;
};

class EnemyNotices : public Arena, public ::testing::WithParamInterface<Sighting> {};

TEST_P(EnemyNotices, OnlyWhatItCanSeeOrHearClose) {
    const Sighting& c = GetParam();
    Foe f = foe({0, 0, 0});
    player(c.player);
    if (c.wall) {
        SceneObject& wall = e.createObject("Wall");
        // Halfway to the player: for one at z = 8 the wall stands at z = 4. At 3 m high and
        // centred at 1.5 it rests on the floor and covers the line of sight.
        wall.setPosition({0, 1.5f, c.player.z / 2});
        wall.add<BoxCollider>(Vec3{6, 3, 0.2f});
    }
    run(0.3);
    EXPECT_EQ(f.ai.noticed(), c.noticed);
    // Noticing and leaving Idle go together: each must hold exactly when the other does.
    EXPECT_EQ(f.ai.mode() == EnemyAI::Mode::Idle, !c.noticed);
}

// The foe stands at the origin facing +Z. The first case is about 8 m off and nearly straight
// ahead; at 14 m the same direction is too far. The point {8, 0, 1} is as near as the first but
// some 83 degrees to the side. Behind its back, 6 m goes unnoticed and 2 m does not.
INSTANTIATE_TEST_SUITE_P(EnemyAI, EnemyNotices,
                         ::testing::Values(Sighting{"AheadInTheOpen", {1, 0, 8}, false, true},
                                           Sighting{"AheadBehindAWall", {0, 0, 8}, true, false},
                                           Sighting{"AheadTooFar", {0, 0, 14}, false, false},
                                           Sighting{"FarOffToTheSide", {8, 0, 1}, false, false},
                                           Sighting{"BehindAtADistance", {0, 0, -6}, false, false},
                                           Sighting{
                                               "BehindCloseEnoughToHear", {0, 0, -2}, false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Arena, StruckFromBehindItTurnsOnTheAttacker) {
    Foe f = foe({0, 0, 0});
    SceneObject& p = player({0, 0, -6});
    run(0.3);
    // Makes sure that sight and hearing have not given the player away, so what follows can only
    // come from the hit.
    ASSERT_FALSE(f.ai.noticed());
    // The damage carries a reference to the player, which is how the foe can learn whom to turn
    // on.
    f.object.sendMessage("TakeDamage", Damage(5, false, false, p.ref(), Recoil_ID::low));
    run(1.5);
    EXPECT_TRUE(f.ai.noticed());
    // It began at z = 1; below -0.9 it has turned by more than 150 degrees.
    EXPECT_LT(f.object.forward().z, -0.9f) << "it did not turn round";
}

TEST_F(Arena, ItClosesInAndStopsWithinReach) {
    Foe f = foe({0, 0, 0});
    SceneObject& p = player({0, 0, 9});
    run(0.2);
    EXPECT_EQ(f.ai.mode(), EnemyAI::Mode::Chase);
    run(4);
    EXPECT_LE(apart(f.object, p), f.ai.attackReach + 0.2f);
    // The lower limit catches a foe that walks into the player instead of stopping in front of
    // him.
    EXPECT_GE(apart(f.object, p), 0.5f);
    EXPECT_EQ(f.ai.mode(), EnemyAI::Mode::Fight);
    // Facing its man.
    const Vec3 to = (p.position() - f.object.position()).normalized();
    // Above 0.9 means within about 26 degrees of straight at the player.
    EXPECT_GT(f.object.forward().dot(to), 0.9f);
}

struct Swinging {
    const char* name;
    float stamina;
    bool blade;
    bool swings;
};

class EnemySwings : public Arena, public ::testing::WithParamInterface<Swinging> {};

TEST_P(EnemySwings, InReachWhenItsStaminaAllows) {
    const Swinging& c = GetParam();
    Foe f = foe({0, 0, 0}, 0, c.blade);
    // Without recovery the stamina set below cannot climb during the 2 s, so the tired foe stays
    // at 10 throughout.
    f.motor.staminaRecovery = 0;
    f.motor.setCurrentStamina(c.stamina);
    player({0, 0, 1.3f});
    run(2);
    // Holds in all three cases: a foe that cannot swing still closes to fighting distance and
    // stays there.
    EXPECT_EQ(f.ai.mode(), EnemyAI::Mode::Fight);
    EXPECT_EQ(swung("Enemy"), c.swings);
}

// The last two cases each take away one condition: Tired has the blade but not the stamina,
// EmptyHanded the stamina but no blade.
INSTANTIATE_TEST_SUITE_P(EnemyAI, EnemySwings,
                         ::testing::Values(Swinging{"Fresh", 100, true, true},
                                           Swinging{"Tired", 10, true, false},
                                           Swinging{"EmptyHanded", 100, false, false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct Guarding {
    const char* name;
    float chance;
    bool playerSwings;
    bool blocks;
};

class EnemyBlocks : public Arena, public ::testing::WithParamInterface<Guarding> {};

TEST_P(EnemyBlocks, WhenThePlayerSwingsCloseBy) {
    const Guarding& c = GetParam();
    Foe f = foe({0, 0, 0}, 0, true, true);
    f.ai.blockChance = c.chance;
    // Far above the 100 points a fighter starts with, so its stamina never allows a swing.
    f.ai.attackStamina = 1000;  // it only guards here
    SceneObject& p = player({0, 0, 1.4f});
    arm(p, true, false);
    // Lets the managers find the blade and shield first; the player's attack() below must be
    // accepted.
    run(0.3);
    if (c.playerSwings) {
        ASSERT_TRUE(p.get<CharacterMotor>()->attack());
    }
    bool blocked = false;
    // Looks after every frame for a third of a second and remembers any guard seen, since one look
    // at the end could miss a guard already lowered.
    for (int i = 0; i < 20; ++i) {
        run(kFrame);
        blocked = blocked || f.motor.isDefending();
    }
    EXPECT_EQ(blocked, c.blocks);
}

// Chances of 1 and 0 take the luck out of the result. The third case keeps the chance at 1 but
// gives it no swing to answer.
INSTANTIATE_TEST_SUITE_P(EnemyAI, EnemyBlocks,
                         ::testing::Values(Guarding{"Always", 1, true, true},
                                           Guarding{"Never", 0, true, false},
                                           Guarding{"NothingToBlock", 1, false, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Arena, AtLowHealthItBacksOff) {
    Foe f = foe({0, 0, 0});
    SceneObject& p = player({0, 0, 2});
    run(0.2);
    f.motor.setCurrentHealth(20);
    run(3);
    EXPECT_EQ(f.ai.mode(), EnemyAI::Mode::BackOff);
    // It started 2 m away and the player stands still, so it has at least doubled the distance by
    // itself.
    EXPECT_GT(apart(f.object, p), 4);
}

TEST_F(Arena, EachHitGoesToItsBarAndAtNoHealthItGoesDownIntoARagdoll) {
    Foe f = foe({0, 0, 0});
    SceneObject& p = player({0, 0, 2});
    run(0.2);
    f.object.sendMessage("TakeDamage", Damage(30, false, false, p.ref(), Recoil_ID::low));
    run(0.5);
    f.object.sendMessage("TakeDamage", Damage(25, false, false, p.ref(), Recoil_ID::low));
    EXPECT_EQ(f.bar.hits, (std::vector<float>{30, 25}));
    f.object.sendMessage("TakeDamage", Damage(100, false, false, p.ref(), Recoil_ID::low));
    // 100 - 30 - 25 leaves 45, so the blow of 100 is reported as 45. No frame runs in between: the
    // bar is told during the message itself.
    EXPECT_EQ(f.bar.hits, (std::vector<float>{30, 25, 45}));  // only what it had left
    EXPECT_EQ(f.object.get<Ragdoll>()->state(), Ragdoll::State::Ragdolled);
    run(6);
    EXPECT_EQ(f.ai.mode(), EnemyAI::Mode::Down);
    EXPECT_EQ(f.object.get<Ragdoll>()->state(), Ragdoll::State::Ragdolled);  // it stays down
    // Lying dead for 6 s sends the bar nothing more.
    EXPECT_EQ(f.bar.hits.size(), 3u);
}

// The same hits reaching the game's own floating bar: its health bar, the delayed bar running
// down behind it, the run's counter, and the bar gone with its character.
class RealBarArena : public Arena {
  protected:
    // Passing true registers the real SpriteHealth in place of the probe.
    RealBarArena() : Arena(true) {}
    struct Bar {
        SceneObject& object;
        Slider& health;
        Slider& delayed;
        Text& counter;
    };
    Bar barOn(SceneObject& figure) {
        SceneObject& o = e.createObject("HealthBar", &figure);
        o.setLocalPosition({0, 2.1f, 0});
        Slider& health = e.createObject("Health", &o).add<Slider>();
        Slider& delayed = e.createObject("Delayed", &o).add<Slider>();
        Text& counter = e.createObject("Counter", &o).add<Text>();
        auto& sprite = o.add<SpriteHealth>();
        // The sliders and the counter are linked before the first frame runs, so the bar has its
        // parts when it starts.
        sprite.healthSlider = health.refAs<Slider>();
        sprite.damageDelay = delayed.refAs<Slider>();
        sprite.damageCounter = counter.refAs<Text>();
        // The step by which the delayed bar follows: 30 points take 6 frames.
        sprite.smoothDamageDelay = 5;
        return {o, health, delayed, counter};
    }
};

TEST_F(RealBarArena, EachHitShowsOnTheBarAndTheBarGoesWithItsCharacter) {
    SceneObject& o = person_("Enemy", {0, 0, 0}, 0);
    o.setTag("Enemy");
    o.add<EnemyAI>();
    const Bar bar = barOn(o);
    SceneObject& p = player({0, 0, 2});
    run(0.2);
    EXPECT_FLOAT_EQ(bar.health.maxValue(), 100);
    EXPECT_FLOAT_EQ(bar.health.value(), 100);
    o.sendMessage("TakeDamage", Damage(30, false, false, p.ref(), Recoil_ID::low));
    EXPECT_EQ(bar.counter.text(), "30");
    EXPECT_FLOAT_EQ(bar.health.value(), 70);
    run(0.2);  // 5 a frame: the delayed bar has caught up
    EXPECT_FLOAT_EQ(bar.delayed.value(), 70);
    EXPECT_EQ(bar.counter.text(), "30") << "kept a while after the run";
    run(1.6);
    EXPECT_EQ(bar.counter.text(), "");
    // Two quick hits make one run.
    o.sendMessage("TakeDamage", Damage(5, false, false, p.ref(), Recoil_ID::low));
    // Sent before another frame can run, so the counter adds it to the first: 5 + 7 = 12, and
    // health goes from 70 to 58.
    o.sendMessage("TakeDamage", Damage(7, false, false, p.ref(), Recoil_ID::low));
    EXPECT_EQ(bar.counter.text(), "12");
    EXPECT_FLOAT_EQ(bar.health.value(), 58);
    run(0.3);
    // The fatal one counts only what was left (a new run: the last one has run down), and the
    // bar goes with its character.
    const ObjectRef kept = bar.object.ref();
    // The counter must be read before the next frames: once the bar is destroyed, the references
    // in `bar` no longer lead anywhere. Only the ObjectRef kept above can still be asked, and it
    // then gives null.
    o.sendMessage("TakeDamage", Damage(100, false, false, p.ref(), Recoil_ID::low));
    EXPECT_EQ(bar.counter.text(), "58");
    run(0.1);
    EXPECT_FALSE(kept.get());
}

// Its chances come from the engine's seeded numbers: the same seed, the same fight.
TEST(EnemyAIRepeats, TheSameSeedFightsTheSameFight) {
    // A fixture made into an ordinary object, so that one test can hold two separate worlds.
    // TestBody is pure virtual in the base and needs a body, and enemySwung() opens the protected
    // swung() to the test.
    struct Bout : Arena {
        void TestBody() override {}
        bool enemySwung() const { return swung("Enemy"); }
        std::string fight() {
            Foe f = foe({0, 0, 0}, 0, true, true);
            // At one half, whether it blocks hangs on the numbers drawn, so a different sequence
            // could change the fight.
            f.ai.blockChance = 0.5f;
            SceneObject& p = player({0, 0, 1.4f});
            arm(p, true, false);
            // Twelve rounds of half a second: 6 s with an attack tried at the start of each. A
            // refused attack does not matter, as both bouts ask at the same frames.
            for (int i = 0; i < 12; ++i) {
                p.get<CharacterMotor>()->attack();
                run(0.5);
            }
            return trace.str();
        }
    };
    Bout a, b;
    const std::string first = a.fight(), second = b.fight();
    // Compares the whole traces, so a single event that differs or comes at another place fails
    // the test.
    EXPECT_EQ(first, second);
    // Two fights in which nothing happened would also be equal; this proves that there was one.
    EXPECT_TRUE(a.enemySwung());
}

TEST_F(Arena, WithoutAMotorItRemovesItselfAndSaysSo) {
    SceneObject& o = e.createObject("Statue");
    o.add<EnemyAI>();
    // The component is gone after these few frames, while the statue itself remains and can still
    // be asked for it.
    run(0.1);
    EXPECT_EQ(o.get<EnemyAI>(), nullptr);
    EXPECT_NE(trace.str().find("EnemyAI: Statue has no CharacterMotor to drive"),
              std::string::npos);
}

}  // namespace
}  // namespace aisle::test
