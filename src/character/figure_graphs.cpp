/*
 * Builds the state graphs that turn a figure's parameters into clips, and the components that feed
 * some of those parameters. Game code sets values such as Speed or Attack, and the transitions
 * here choose the state. A graph is shared between figures, so whatever differs from one to the
 * next lives in components on the figure: SeatedIdle holds a passenger's waiting time and random
 * numbers, and FigureMotion passes on the speed of its body.
 */
#include "character/figure_graphs.h"

#include <string>

#include "platform/engine.h"
#include "platform/physics/rigidbody.h"

namespace aisle {

std::shared_ptr<AnimationGraph> makePersonGraph(const HumanoidClips& c) {
    auto g = std::make_shared<AnimationGraph>();
    g->addParam("Speed", ParamType::Float);
    g->addParam("Crouch", ParamType::Bool);
    // Starts true; otherwise a figure whose Grounded nobody sets would go from Move into Fall at
    // once.
    g->addParam("Grounded", ParamType::Bool, 1);
    for (const char* trigger : {"Jump", "Roll", "Serve", "Attack", "Hit", "Recoil", "GetUp"})
        g->addParam(trigger, ParamType::Trigger);
    g->addParam("Block", ParamType::Bool);
    g->addParam("AttackSet", ParamType::Int);
    g->addParam("MoveSet", ParamType::Int);  // the motor's movement set: the weapon's or shield's
    g->addParam("Swing", ParamType::Int);
    g->addParam("HitLevel", ParamType::Int);
    g->addParam("Dead", ParamType::Bool);
    g->addParam("FaceUp", ParamType::Bool, 1);

    // The thresholds are in metres per second, the unit FigureMotion writes to Speed.
    g->addBlend("Move", "Speed",
                {{0, c.idle}, {kWalkSpeed, c.walk}, {kRunSpeed, c.run}, {kSprintSpeed, c.sprint}});
    g->addBlend("Crouch", "Speed", {{0, c.crouchIdle}, {kCrouchSpeed, c.crouchWalk}});
    g->addState("Jump", c.jump, false);
    g->addState("Fall", c.fall);
    g->addState("Land", c.land, false);
    g->addState("Roll", c.roll, false);
    g->addState("Serve", c.serve, false);
    g->addState("Block", c.block);
    // The place in each array is the Swing number, and the clips in c.blade and c.fists must keep
    // the same order.
    const char* blade[] = {"Slash", "Backhand", "Chop"};
    const char* fists[] = {"Jab", "Cross", "Hook"};
    for (int i = 0; i < 3; ++i) {
        g->addState(blade[i], c.blade[static_cast<std::size_t>(i)], false);
        g->addState(fists[i], c.fists[static_cast<std::size_t>(i)], false);
    }
    const char* hits[] = {"HitLight", "HitMedium", "HitHeavy"};
    g->addState(hits[0], c.hitLight, false);
    g->addState(hits[1], c.hitMedium, false);
    g->addState(hits[2], c.hitHeavy, false);
    g->addState("Recoil", c.recoil, false);
    g->addState("Death", c.death, false);
    g->addState("GetUpFront", c.getUpFront, false);
    g->addState("GetUpBack", c.getUpBack, false);
    g->setDefault("Move");

    g->addTransition("Move", "Crouch").when("Crouch", Compare::IsTrue).fade(0.25f);
    g->addTransition("Crouch", "Move").when("Crouch", Compare::IsFalse).fade(0.25f);
    g->addTransition("Move", "Jump").when("Jump", Compare::IsTrue).fade(0.1f);
    g->addTransition("Move", "Fall").when("Grounded", Compare::IsFalse).fade(0.2f);
    // At the end of the jump clip Grounded decides: still in the air it falls, otherwise it lands
    // without passing through Fall.
    g->addTransition("Jump", "Fall").exitAt(1).when("Grounded", Compare::IsFalse).fade(0.2f);
    g->addTransition("Jump", "Land").exitAt(1).when("Grounded", Compare::IsTrue).fade(0.1f);
    g->addTransition("Fall", "Land").when("Grounded", Compare::IsTrue).fade(0.1f);
    // One-shot states that wait for no parameter: they play to their end and give way to Move.
    for (const char* back : {"Land", "Roll", "Serve", "Recoil", "GetUpFront", "GetUpBack"})
        g->addTransition(back, "Move").exitAt(1).fade(0.2f);
    g->addTransition("Move", "Roll").when("Roll", Compare::IsTrue).fade(0.1f);
    g->addTransition("Move", "Serve").when("Serve", Compare::IsTrue).fade(0.25f);
    g->addTransition("Move", "Block").when("Block", Compare::IsTrue).fade(0.15f);
    g->addTransition("Block", "Move").when("Block", Compare::IsFalse).fade(0.2f);
    for (int set = 0; set < 2; ++set) {
        // The set number is the value of AttackSet, so AttackSet 1 with Swing 2 leads to Hook.
        const char** names = set == 0 ? blade : fists;
        for (int i = 0; i < 3; ++i) {
            // An exit of 0 sets no exit time, so a swing from Move or Block starts at once. From
            // Slash, an Attack with Swing 1 waits until 0.55 of the clip and then goes to
            // Backhand. Repeating the same swing, or changing the set, has to pass through Move.
            auto swing = [&](const char* from, float exit) {
                auto t = g->addTransition(from, names[i]);
                t.when("Attack", Compare::IsTrue)
                    .when("AttackSet", Compare::Equals, static_cast<float>(set))
                    .when("Swing", Compare::Equals, static_cast<float>(i))
                    .fade(0.1f);
                if (exit > 0) t.exitAt(exit);
            };
            swing("Move", 0);
            swing("Block", 0);
            // The next swing of a combination, once this one has struck.
            for (int j = 0; j < 3; ++j)
                if (j != i) swing(names[j], 0.55f);
            g->addTransition(names[i], "Move").exitAt(1).fade(0.2f);
        }
    }
    for (int level = 0; level < 3; ++level) {
        // From any state, since a hit can land during anything. toSelf lets a second hit of the
        // same level restart the clip, and the Dead condition keeps a hit from pulling a figure
        // out of Death.
        g->addAnyTransition(hits[level])
            .when("Hit", Compare::IsTrue)
            .when("HitLevel", Compare::Equals, static_cast<float>(level))
            .when("Dead", Compare::IsFalse)
            .toSelf()
            .fade(0.05f);
        g->addTransition(hits[level], "Move").exitAt(1).fade(0.25f);
    }
    g->addAnyTransition("Recoil")
        .when("Recoil", Compare::IsTrue)
        .when("Dead", Compare::IsFalse)
        .fade(0.05f);
    g->addAnyTransition("Death").when("Dead", Compare::IsTrue).fade(0.15f);
    // Dead must be cleared as well as GetUp set, or the transition from any state would send the
    // figure straight back to Death. FaceUp then chooses the clip for the side it lies on.
    g->addTransition("Death", "GetUpBack")
        .when("GetUp", Compare::IsTrue)
        .when("FaceUp", Compare::IsTrue)
        .when("Dead", Compare::IsFalse)
        .fade(0.2f);
    g->addTransition("Death", "GetUpFront")
        .when("GetUp", Compare::IsTrue)
        .when("FaceUp", Compare::IsFalse)
        .when("Dead", Compare::IsFalse)
        .fade(0.3f);
    return g;
}

std::shared_ptr<AnimationGraph> makePassengerGraph(const HumanoidClips& c) {
    auto g = std::make_shared<AnimationGraph>();
    g->addParam("Variation", ParamType::Int);
    g->addState("Sit", c.sit);
    g->addState("LookAround", c.sitLookAround, false);
    g->addState("Stretch", c.sitStretch, false);
    g->addTransition("Sit", "LookAround").when("Variation", Compare::Equals, 1).fade(0.5f);
    g->addTransition("Sit", "Stretch").when("Variation", Compare::Equals, 2).fade(0.5f);
    // Coming back enters Sit anew, which makes SeatedIdle draw the next wait.
    g->addTransition("LookAround", "Sit").exitAt(1).fade(0.5f);
    g->addTransition("Stretch", "Sit").exitAt(1).fade(0.5f);
    // Adds the hook to the figure itself, so passengers sharing this graph keep separate waits.
    g->addHook("Sit", [](SceneObject& figure) -> Component& { return figure.add<SeatedIdle>(); });
    return g;
}

std::uint32_t SeatedIdle::next(std::uint32_t below) {
    // SplitMix64: the hook's own numbers, so the engine's random stream is not touched.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // Gives 0 up to below - 1; below must not be 0.
    return static_cast<std::uint32_t>(z % below);
}

void SeatedIdle::onStateEnter(AnimationController& anim, const AnimStateInfo& state) {
    // Only the first entry seeds; seeding on each one would repeat the same wait and the same
    // choice for ever.
    if (!seeded_) {
        seeded_ = true;
        // Seeded by where the figure sits in the scene (FNV-1a of its path).
        state_ = 1469598103934665603ULL;
        // The cast keeps bytes above 127 from being sign-extended where char is signed, which
        // would change the hash between platforms.
        for (char ch : object().path())
            state_ = (state_ ^ static_cast<unsigned char>(ch)) * 1099511628211ULL;
    }
    // Cleared on entering as well as on leaving, so a leftover request cannot end the sitting
    // before its wait.
    anim.setInt("Variation", 0);
    // next(1000) gives 0 to 999, so the wait stays just under longest: a draw of 500 makes 7 + 11
    // * 0.5 = 12.5 seconds.
    const float wait = shortest + (longest - shortest) * static_cast<float>(next(1000)) / 1000.f;
    // Turned into clip lengths to compare with normalizedTime: 12.5 seconds of a 5 second clip is
    // 2.5. A clip without length asks at once.
    waitUntil_ = state.length > 0 ? wait / state.length : 0;
}

void SeatedIdle::onStateUpdate(AnimationController& anim, const AnimStateInfo& state) {
    // Asks once per sitting: without the check for 0, each further update in Sit would draw again
    // and could change the choice. The draw gives 1 to look around or 2 to stretch.
    if (state.normalizedTime >= waitUntil_ && anim.getInt("Variation") == 0)
        anim.setInt("Variation", 1 + static_cast<int>(next(2)));
}

void SeatedIdle::onStateExit(AnimationController& anim, const AnimStateInfo&) {
    anim.setInt("Variation", 0);
}

void FigureMotion::update() {
    auto* anim = object().get<AnimationController>();
    auto* body = object().getInParent<Rigidbody>();
    if (!anim || !body) return;
    const Vec3 v = body->velocity();
    // The vertical part is left out, so falling does not play as running.
    anim->setFloat("Speed", Vec3{v.x, 0, v.z}.length());
}

}  // namespace aisle
