/*
 * Runs a melee opponent one frame at a time: health and timers first, then who is noticed, then a
 * mode, carried out through orders to the CharacterMotor beside it. start() has to find that motor
 * first; without one the component removes itself. Health comes back the other way, read from the
 * motor and compared with health_, so that a drop reaches the bar. What links the steps is
 * noticed_: sight, hearing or a blow fills it, and while it is empty the figure stands idle.
 */
#include "character/enemy_ai.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "character/character_interface.h"
#include "character/character_motor.h"
#include "platform/anim/animation_controller.h"
#include "platform/engine.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"

namespace aisle {

namespace {

// Ranges and headings are taken on the floor plane: a target 3 m across and 4 m up counts as 3 m
// away.
Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

// The target having moved this far from where the way was planned to, it is planned again.
constexpr float kReplan = 0.5f;

// In a swing: its motor says so, or its figure plays one of the person graph's swings (before
// the swing's own state hook has told the motor).
bool isSwinging(const SceneObject& o) {
    if (const CharacterMotor* m = o.get<CharacterMotor>(); m && m->isAttacking()) return true;
    const AnimationController* a = o.getInChildren<AnimationController>();
    if (!a) return false;
    const std::string_view state = a->currentStateName();
    // These must match the swing states that makePersonGraph adds; a swing state not listed here
    // would count only once the motor reports it.
    for (std::string_view swing : {"Slash", "Backhand", "Chop", "Jab", "Cross", "Hook"})
        if (state == swing) return true;
    return false;
}

}  // namespace

void EnemyAI::bind(Ops<EnemyAI>& ops) {
    ops.add("TakeDamage", &EnemyAI::TakeDamage);
    ops.field(
        "mode", std::function<FieldValue(const EnemyAI&)>([](const EnemyAI& ai) {
            // Indexed by the number of the Mode, so the order must follow the enum: Fight is 2 and
            // picks the third name.
            static constexpr const char* kNames[] = {"Idle", "Chase", "Fight", "BackOff", "Down"};
            return FieldValue(std::string(kNames[static_cast<int>(ai.mode())]));
        }));
}

void EnemyAI::start() {
    CharacterMotor* motor = object().get<CharacterMotor>();
    if (!motor) {
        engine().log().warning("EnemyAI: " + object().path() + " has no CharacterMotor to drive");
        removeSelf();
        return;
    }
    motor_ = motor->refAs<CharacterMotor>();
    if (NavAgent* agent = object().get<NavAgent>()) agent_ = agent->refAs<NavAgent>();
    // The baseline for reportHealth: left at 0, a hit landing before the first update would not
    // show as a drop.
    health_ = motor->currentHealth();
    // The floating bar: the first object below carrying one.
    std::vector<SceneObject*> pending(object().children().begin(), object().children().end());
    // Breadth first: children join the back of the queue, so a bar nearer the root wins over a
    // deeper one.
    while (!pending.empty() && !bar_) {
        SceneObject* o = pending.front();
        pending.erase(pending.begin());
        if (o->component("SpriteHealth")) bar_ = o->ref();
        pending.insert(pending.end(), o->children().begin(), o->children().end());
    }
}

float EnemyAI::draw() {
    return engine().random().range(0.f, 1.f);
}

// The loss is read from the motor, not from the damage record, so defence is already counted. If
// the motor has not yet taken the hit, the next update reports it.
void EnemyAI::TakeDamage(const Damage& damage) {
    reportHealth();
    // Struck from where it was not looking: it turns on whoever did it.
    if (SceneObject* from = damage.sender.get(); from && !noticed_ && isAliveCharacter(from))
        noticed_ = from->ref();
}

void EnemyAI::reportHealth() {
    const CharacterMotor* motor = motor_.get();
    if (!motor) return;
    const float now = motor->currentHealth();
    if (now < health_) {
        if (SceneObject* bar = bar_.get()) bar->sendMessage("Damage", health_ - now);
    }
    // Follows rises too, so healing hides no later hit: 50 up to 70 and down to 60 sends 10.
    health_ = now;
}

SceneObject* EnemyAI::findTarget() {
    // A target found by tag is kept here, so the search runs again only when the handle no longer
    // resolves.
    if (SceneObject* t = target.get()) return t;
    if (SceneObject* t = engine().findWithTag(targetTag)) {
        target = t->ref();
        return t;
    }
    return nullptr;
}

// Goes from the cheapest test to the dearest: range, cone, then the ray.
bool EnemyAI::sees(const SceneObject& other, float distance) const {
    if (distance > viewDistance) return false;
    const Vec3 to = flat(other.position() - object().position());
    const Vec3 ahead = flat(object().forward());
    // With either direction near zero there is no angle to measure, so the cone is skipped.
    if (to.length() > 1e-4f && ahead.length() > 1e-4f) {
        const float cosine = to.normalized().dot(ahead.normalized());
        const float half = viewAngle * 0.5f * std::numbers::pi_v<float> / 180.f;
        // A smaller cosine is a wider angle: at 110 degrees the half is 55, with a cosine of about
        // 0.57, so a target 60 degrees off (0.5) is not seen.
        if (cosine < std::cos(half)) return false;
    }
    Physics* physics = engine().subsystem<Physics>();
    if (!physics) return true;
    const Vec3 eye = object().position() + Vec3{0, eyeHeight, 0};
    const Vec3 theirs = other.position() + Vec3{0, eyeHeight, 0};
    const Vec3 line = theirs - eye;
    const float length = line.length();
    if (length < 1e-3f) return true;
    const auto hit = physics->raycast(eye, line / length, length, sightMask);
    if (!hit) return true;
    const SceneObject* o = hit->object.get();
    const SceneObject* body = hit->body.get();
    // The ray runs all the way to their eyes and may end on their own collider, which is the
    // target seen and not an obstacle.
    auto isTheirs = [&](const SceneObject* x) {
        return x && (x == &other || other.isAncestorOf(*x));
    };
    auto isMine = [&](const SceneObject* x) {
        return x && (x == &object() || object().isAncestorOf(*x));
    };
    return isTheirs(o) || isTheirs(body) || isMine(o) || isMine(body);
}

Vec3 EnemyAI::wayTo(const SceneObject& them, Vec3 straight, bool& bends) {
    bends = false;
    NavAgent* agent = agent_.get();
    if (!agent || !agent->isActiveAndEnabled()) return straight;
    const Vec3 goal = them.position();
    // Measured from the last planned goal, not from the last frame, so slow steps add up: 0.4 m
    // keeps the way, 0.6 m plans a new one.
    if (!agent->hasPath() || flat(goal - planned_).length() > kReplan) {
        agent->setDestination(goal);
        planned_ = goal;
    }
    const Vec3 way = agent->desiredDirection();
    if (way == Vec3{}) return straight;  // no way there, or there already
    bends = agent->corners().size() > 1;
    return way;
}

void EnemyAI::update() {
    CharacterMotor* motor = motor_.get();
    if (!motor) return;
    // Only a chase follows a way; any other mode lets it go.
    struct StopAgent {
        // Being a destructor, this runs at every return below and reads the mode_ settled by then.
        EnemyAI& ai;
        ~StopAgent() {
            if (NavAgent* a = ai.agent_.get(); a && ai.mode_ != Mode::Chase && a->hasPath())
                a->stop();
        }
    } stopAgent{*this};
    // Comes before the check for being down, so the blow that fells it still reaches the bar.
    reportHealth();
    const float dt = static_cast<float>(engine().time().deltaTime);
    nextSwing_ = std::max(0.f, nextSwing_ - dt);
    blockLeft_ = std::max(0.f, blockLeft_ - dt);
    if (motor->currentHealth() <= 0 || motor->ragdolled()) {
        mode_ = Mode::Down;
        // Once up again it has to notice someone afresh.
        noticed_ = {};
        motor->move({});
        motor->setDefending(false);
        motor->setStrafeTarget({});
        return;
    }
    auto apart = [&](const SceneObject& o) {
        return flat(o.position() - object().position()).length();
    };
    // Forgetting farther out (20 m) than it sees (12 m) keeps a target at the edge of sight from
    // being dropped and found by turns.
    if (const SceneObject* held = noticed_.get();
        !held || apart(*held) > forgetDistance || !isAliveCharacter(held))
        noticed_ = {};
    // Looks only while nobody is noticed, so an attacker taken up in TakeDamage is not swapped for
    // the tagged target.
    if (SceneObject* them = findTarget(); !noticed_ && them && isAliveCharacter(them)) {
        const float d = apart(*them);
        if (d <= hearDistance || sees(*them, d)) noticed_ = them->ref();
    }
    SceneObject* them = noticed_.get();
    if (!them) {
        mode_ = Mode::Idle;
        motor->move({});
        motor->setDefending(false);
        motor->setStrafeTarget({});
        return;
    }
    const float distance = apart(*them);
    motor->setStrafeTarget(noticed_);
    const Vec3 toward = flat(them->position() - object().position());
    // Standing on the same spot gives no direction, so its own heading stands in.
    const Vec3 dir = toward.length() > 1e-4f ? toward.normalized() : flat(object().forward());

    // The target's swing starting close by: now and then the shield goes up.
    const bool swinging = isSwinging(*them);
    // Only the frame in which the swing begins draws a chance; drawing in each frame of it would
    // make a block almost certain. By default the range is 1.7 + 1.5 = 3.2 m.
    if (swinging && !targetWasSwinging_ && distance <= attackReach + 1.5f && draw() < blockChance)
        blockLeft_ = blockTime;
    targetWasSwinging_ = swinging;

    const bool low = motor->currentHealth() <= lowHealth * motor->startingHealth();
    if (low) {
        mode_ = Mode::BackOff;
        // Steps away at half pace while the strafe target set above stays on them, and holds its
        // ground from backOffDistance on.
        motor->move(distance < backOffDistance ? dir * -0.5f : Vec3{});
        motor->setDefending(true);
        return;
    }
    // Set every frame, so the shield also comes down when the time runs out.
    motor->setDefending(blockLeft_ > 0);
    if (distance > attackReach) {
        mode_ = Mode::Chase;
        bool bends = false;
        const Vec3 way = wayTo(*them, dir, bends);
        // Round a corner it looks where it goes, not at the target behind the wall.
        if (bends) motor->setStrafeTarget({});
        // With the default reach it goes at full pace beyond 4.7 m and at half pace from there in.
        motor->move(distance > attackReach + 3 ? way : way * 0.5f);
        return;
    }
    mode_ = Mode::Fight;
    motor->move({});
    // attack() stands last because it starts the swing and can refuse; a refusal sets no pause, so
    // it tries again next frame. A draw of 0.5 gives 0.6 + 0.8 * 0.5 = 1 second, counted from the
    // start of the swing.
    if (blockLeft_ <= 0 && nextSwing_ <= 0 && motor->currentStamina() > attackStamina &&
        motor->attack())
        nextSwing_ = attackPause + attackPauseSpread * draw();
}

}  // namespace aisle
