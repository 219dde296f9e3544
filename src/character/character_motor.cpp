/*
 * Turns requests into movement, animation parameters and stamina costs. The request methods check
 * the current state and either refuse or store what is wanted; fixedUpdate() then turns the stored
 * direction, roll or jump into the rigidbody's velocity, while update() runs the stamina and stun
 * timers. Damage enters through TakeDamage(), which may stun, break a guard or lead through die()
 * to the ragdoll. The flags and timers are shared by all of these, so a new action has to fit in
 * with canAct() and with the order of the branches in fixedUpdate().
 */
#include "character/character_motor.h"

#include <algorithm>
#include <cmath>

#include "character/facing.h"
#include "character/melee_equipment_manager.h"
#include "character/melee_items.h"
#include "platform/anim/animation_controller.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace aisle {

namespace {

constexpr float kMoving = 0.05f;  // a wanted direction shorter than this stands still
constexpr int kSwings = 3;        // swings of a combination (the graph's Swing 0 .. 2)

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

// Levels run 0 to 2; sums and differences of recoil levels can fall outside and are brought back
// here.
int clampLevel(int level) {
    return std::clamp(level, 0, 2);
}

}  // namespace

void CharacterMotor::bind(Ops<CharacterMotor>& ops) {
    // The names are the contract with the senders: TakeDamage() itself sends "TriggerRecoil" by
    // name to an attacker.
    ops.add("TakeDamage", &CharacterMotor::TakeDamage);
    ops.add("TriggerRecoil", &CharacterMotor::TriggerRecoil);
    ops.add("OnAttackEnter", &CharacterMotor::OnAttackEnter);
    ops.add("OnAttackExit", &CharacterMotor::OnAttackExit);
    // What scenarios and the autoplay check.
    ops.field("currentHealth", &CharacterMotor::currentHealth);
    ops.field("currentStamina", &CharacterMotor::currentStamina);
    ops.field("ragdolled", &CharacterMotor::ragdolled);
    ops.field("gettingUp", &CharacterMotor::gettingUp);
    ops.field("defending", &CharacterMotor::isDefending);
    ops.field("attacking", &CharacterMotor::isAttacking);
    ops.field("rolling", &CharacterMotor::isRolling);
    ops.field("strafing", &CharacterMotor::isStrafing);
}

void CharacterMotor::awake() {
    // Health given through setCurrentHealth() before this runs is kept instead of being refilled.
    if (!healthSet_) health_ = maxHealth;
    stamina_ = maxStamina;
}

void CharacterMotor::start() {
    SceneObject& o = object();
    Rigidbody* rb = o.get<Rigidbody>();
    if (!rb) {
        rb = &o.add<Rigidbody>();
        rb->mass = mass;
        rb->friction = 0;  // slides along walls instead of sticking to them
    }
    // Keeps collisions from tipping the body over; turning is done by setting the object's
    // rotation. This applies to a rigidbody that was already there too, unlike the mass and
    // friction above.
    rb->freezeRotation = true;
    // Centred half its height up, so that the capsule's bottom is at the object's origin, where
    // the ground probe expects the feet.
    if (!o.get<Collider>()) o.add<CapsuleCollider>(radius, height, Vec3{0, height / 2, 0});
    body_ = rb->refAs<Rigidbody>();
    if (AnimationController* a = o.getInChildren<AnimationController>())
        anim_ = a->refAs<AnimationController>();
}

AnimationController* CharacterMotor::animator() const {
    return anim_.get();
}

void CharacterMotor::setParam(std::string_view name, bool value) {
    // Without an animation controller the parameter is dropped and the motor works on unanimated.
    if (AnimationController* a = animator()) a->setBool(name, value);
}

void CharacterMotor::setParam(std::string_view name, int value) {
    if (AnimationController* a = animator()) a->setInt(name, value);
}

void CharacterMotor::trigger(std::string_view name) {
    if (AnimationController* a = animator()) a->setTrigger(name);
}

// Read afresh from the equipment on each call, so a weapon or shield changed in the hand counts at
// once. With no equipment manager or an empty hand, the defaults of Gear stand.
CharacterMotor::Gear CharacterMotor::gear() const {
    Gear g;
    const auto* equipment = object().get<MeleeEquipmentManager>();
    if (!equipment) return g;
    if (const MeleeWeapon* w = equipment->currentMeleeWeapon.get()) {
        g.weapon = true;
        g.attackSet = w->ATK_ID;
        g.weaponMoveSet = w->MoveSet_ID;
        g.attackCost = w->staminaCost;
        g.attackDelay = w->staminaRecoveryDelay;
    }
    if (const MeleeShield* s = equipment->currentMeleeShield.get()) {
        g.shield = true;
        g.shieldMoveSet = s->MoveSet_ID;
        g.shieldRecoil = static_cast<int>(s->Recoil_ID);
        g.defenseRate = s->defenseRate;
        g.blockDelay = s->staminaRecoveryDelay;
        g.breakAttack = s->breakAttack;
    }
    return g;
}

bool CharacterMotor::shieldCovers(const ObjectRef& sender) const {
    const auto* equipment = object().get<MeleeEquipmentManager>();
    const MeleeShield* s = equipment ? equipment->currentMeleeShield.get() : nullptr;
    return s && s->AttackInDefenseRange(sender);
}

int CharacterMotor::moveSet() const {
    const Gear g = gear();
    // The shield's set applies only while blocking; a shield merely carried leaves the weapon's
    // set in place.
    if (defending_ && g.shield) return g.shieldMoveSet;
    return g.weapon ? g.weaponMoveSet : 0;
}

int CharacterMotor::attackSet() const {
    const Gear g = gear();
    return g.weapon ? g.attackSet : -1;
}

bool CharacterMotor::canAct() const {
    // An attack under way is not in this list, so a swing can chain into the next or be left by a
    // roll. Jumping and crouching test attacking_ themselves.
    return !isDead() && !ragdolled_ && !gettingUp_ && !isStunned() && !isRolling();
}

void CharacterMotor::setCurrentHealth(float value) {
    // Changes the number only: reaching 0 this way makes isDead() true but doesn't run die(), so
    // nothing is dropped and no ragdoll starts.
    health_ = std::clamp(value, 0.f, maxHealth);
    healthSet_ = true;
}

void CharacterMotor::setCurrentStamina(float value) {
    stamina_ = std::clamp(value, 0.f, maxStamina);
}

void CharacterMotor::spend(float cost, float delay) {
    // Stops at 0 rather than going negative. Blocking relies on this: a blow that costs more than
    // is left empties the stamina, and TakeDamage() then drops the guard.
    stamina_ = std::max(0.f, stamina_ - cost);
    recoverIn_ = std::max(recoverIn_, delay);
}

void CharacterMotor::move(Vec3 direction) {
    Vec3 d = flat(direction);
    // Only longer input is shortened, so a half-pushed stick keeps its length and fixedUpdate()
    // can walk instead of run.
    if (d.length() > 1) d = d.normalized();
    // A direction that isn't finite becomes standing still, so it can't reach the rigidbody's
    // velocity.
    wanted_ = finite(d) ? d : Vec3{};
}

void CharacterMotor::setStrafeTarget(ObjectRef target) {
    strafe_ = target;
}

bool CharacterMotor::setCrouch(bool on) {
    // Already in the wanted state counts as success, even at a time when a change would be
    // refused.
    if (on == crouching_) return true;
    // Only going down is refused; standing up is allowed in any state.
    if (on && (!canAct() || !grounded_ || attacking_)) return false;
    crouching_ = on;
    if (on) sprinting_ = false;
    setParam("Crouch", crouching_);
    return true;
}

void CharacterMotor::setSprint(bool on, const Sprint& settings) {
    // Stored even when the sprint is refused; update() charges from this copy on later frames.
    sprintSettings_ = settings;
    sprinting_ = on && !crouching_ && !defending_ && stamina_ > 0;
}

void CharacterMotor::setDefending(bool held) {
    // Worked out again on each call, so losing the shield, running dry or starting a roll lowers
    // the guard at the next call even with the button held. Stun doesn't lower it.
    const bool can = held && gear().shield && stamina_ > 0 && !isDead() && !ragdolled_ &&
                     !gettingUp_ && !isRolling();
    if (can == defending_) return;
    defending_ = can;
    if (can) sprinting_ = false;
    setParam("Block", defending_);
}

bool CharacterMotor::attack() {
    const Gear g = gear();
    // The cost is only checked here; OnAttackEnter() spends it when the animation enters the
    // attack state.
    if (!g.weapon || !canAct() || !grounded_ || stamina_ < g.attackCost) return false;
    // A combination steps on only once the swing under way has opened its window.
    if (AnimationController* a = animator(); a && a->getBool("Attack")) return false;
    setParam("AttackSet", g.attackSet);
    setParam("Swing", swing_);
    // Accepted attacks step through 0, 1, 2 and back to 0; a refused one returned earlier and
    // keeps its place.
    swing_ = (swing_ + 1) % kSwings;
    trigger("Attack");
    return true;
}

bool CharacterMotor::roll(const Roll& settings) {
    if (!canAct() || !grounded_ || stamina_ < settings.staminaCost) return false;
    spend(settings.staminaCost, settings.recoveryDelay);
    // Rolls where the character is being steered, or straight ahead when it stands still. The
    // fixed direction below covers a forward that points straight up or down and is flattened to
    // nothing.
    Vec3 dir = wanted_.length() >= kMoving ? wanted_.normalized() : flat(object().forward());
    if (dir.length() < 1e-4f) dir = {0, 0, 1};
    rollDirection_ = dir.normalized();
    rollLeft_ = rollTime;
    // A roll ends crouching and blocking, and the animation parameters are cleared with the flags
    // so the graph doesn't return to either afterwards.
    crouching_ = false;
    setParam("Crouch", false);
    defending_ = false;
    setParam("Block", false);
    object().setRotation(
        Quat::axisAngle({0, 1, 0}, std::atan2(rollDirection_.x, rollDirection_.z)));
    trigger("Roll");
    return true;
}

bool CharacterMotor::jump(const Jump& settings) {
    if (!canAct() || !grounded_ || crouching_ || attacking_ || stamina_ < settings.staminaCost)
        return false;
    Rigidbody* rb = body_.get();
    // Checked before spending, so a jump that can't happen costs nothing.
    if (!rb) return false;
    spend(settings.staminaCost, settings.recoveryDelay);
    airControl_ = settings.jumpAirControl;
    const Vec3 ahead = wanted_ * settings.jumpForward;
    // The take-off velocity is kept because fixedUpdate() reapplies its x and z in the air when
    // steering is off.
    airVelocity_ = {ahead.x, settings.jumpForce, ahead.z};
    rb->setVelocity(airVelocity_);
    // Set at once rather than by the next ground probe, so a second jump in the same frame is
    // refused.
    grounded_ = false;
    setParam("Grounded", false);
    trigger("Jump");
    return true;
}

void CharacterMotor::faceRotation(Quat rotation) {
    // Only the heading is taken, so the character stays upright; a rotation that looks straight up
    // or down has no heading and is ignored.
    const Vec3 f = flat(rotation.rotate({0, 0, 1}));
    if (f.length() < 1e-4f) return;
    object().setRotation(Quat::axisAngle({0, 1, 0}, std::atan2(f.x, f.z)));
}

void CharacterMotor::OnAttackEnter() {
    // Counted as well as flagged, because two attack states overlap while one swing fades into the
    // next.
    ++attackStates_;
    attacking_ = true;
    const Gear g = gear();
    if (g.weapon) spend(g.attackCost, g.attackDelay);
}

// A chained swing starts while the one before it fades out, so the old state's exit comes after
// the new one's entry: it ends the attack only when no attack state is left.
void CharacterMotor::OnAttackExit() {
    // An exit with no matching entry must not push the count below zero, or the next attack would
    // not end properly.
    if (attackStates_ > 0) --attackStates_;
    if (attackStates_ == 0) attacking_ = false;
}

void CharacterMotor::stun(int level) {
    // The longer stun wins; they don't add up. With hitStun 0.4, level 0 holds for 0.4 s and level
    // 2 for 1.2 s, and a light hit during the latter doesn't shorten it.
    stunLeft_ = std::max(stunLeft_, hitStun * static_cast<float>(clampLevel(level) + 1));
    sprinting_ = false;
}

void CharacterMotor::TriggerRecoil(int level) {
    if (isDead() || ragdolled_) return;
    attacking_ = false;
    setParam("HitLevel", clampLevel(level));
    trigger("Recoil");
    stun(level);
}

void CharacterMotor::TakeDamage(Damage damage) {
    // Null when the sender is gone or was never given; the trace then has an empty name and no
    // recoil is sent back.
    SceneObject* from = damage.sender.get();
    auto traceIt = [&](int taken, const char* result) {
        engine().trace().event("damage", {{"to", object().path()},
                                          {"value", damage.value},
                                          {"from", from ? from->path() : std::string()},
                                          {"taken", taken},
                                          {"result", result}});
    };
    // Comes first, so a body already dead isn't killed again and doesn't drop its items twice.
    if (isDead()) {
        traceIt(0, "dead");
        return;
    }
    if (isRolling() && !damage.ignoreDefense) {
        traceIt(0, "rolled");
        return;
    }
    int level = static_cast<int>(damage.recoil_id);
    // A negative value counts as 0, so damage can't heal.
    int taken = std::max(0, damage.value);
    const char* result = "hit";
    if (defending_ && !damage.ignoreDefense && shieldCovers(damage.sender)) {
        const Gear g = gear();
        result = "blocked";
        // The shield takes its share; what it stops tires the arm.
        const float stopped = static_cast<float>(taken) * g.defenseRate / 100.f;
        taken = std::max(0, static_cast<int>(static_cast<float>(taken) - stopped));
        spend(stopped, g.blockDelay);
        // The attacker's recoil grows with the shield's: level 1 against shield recoil 1 throws it
        // back at level 2.
        if (g.breakAttack && from)
            from->sendMessage("TriggerRecoil", clampLevel(level + g.shieldRecoil));
        level -= g.shieldRecoil;
        // The result stays "blocked", so the blow that breaks the guard doesn't play the hit
        // animation.
        if (stamina_ <= 0) setDefending(false);  // the guard is broken
    }
    health_ = std::max(0.f, health_ - static_cast<float>(taken));
    // Traced before die(), so the damage event precedes whatever dying sets off.
    traceIt(taken, result);
    if (health_ <= 0) {
        die();
        return;
    }
    attacking_ = false;
    // Compared as a string_view to match the text, not the pointer.
    if (result == std::string_view("hit")) {
        setParam("HitLevel", clampLevel(level));
        trigger("Hit");
        stun(level);
    } else if (level > 0) {
        // Level 2 against shield recoil 1 leaves 1, which stuns as level 0; a shield recoil of 2
        // would leave no stun at all.
        stun(level - 1);  // a hard blow pushes the guard back
    }
    if (damage.activeRagdoll) EnableRagdoll();
}

void CharacterMotor::die() {
    health_ = 0;
    // Everything under way is cleared, since the early returns for a dead character would leave
    // these flags standing.
    attacking_ = defending_ = sprinting_ = crouching_ = false;
    rollLeft_ = 0;
    setParam("Block", false);
    setParam("Crouch", false);
    setParam("Dead", true);
    SceneObject& o = object();
    o.sendMessage("DropWeapon");
    o.sendMessage("DropShield");
    // Does nothing if the body is already limp; the items were dropped above in either case.
    EnableRagdoll();
}

void CharacterMotor::EnableRagdoll() {
    if (ragdolled_) return;
    // Raised before the message goes out, so a call back into this method while the message is
    // handled returns at once.
    ragdolled_ = true;
    gettingUp_ = false;
    wanted_ = {};
    object().sendMessage("ActivateRagdoll");
}

void CharacterMotor::RagdollGettingUp() {
    // The ragdoll plays the getting-up clip; the body waits for it.
    gettingUp_ = true;
}

void CharacterMotor::ResetRagdoll() {
    ragdolled_ = false;
    gettingUp_ = false;
    stunLeft_ = 0;
    rollLeft_ = 0;
    // A corpse whose ragdoll is reset keeps its Dead parameter.
    if (!isDead()) setParam("Dead", false);
}

void CharacterMotor::update() {
    const float dt = static_cast<float>(engine().time().deltaTime);
    // Charged only on frames when the character really can sprint, and before the recovery step,
    // so the new delay already holds back this frame's refill.
    if (sprinting_ && wanted_.length() >= kMoving && grounded_ && canAct()) {
        spend(sprintSettings_.staminaCost, sprintSettings_.recoveryDelay);
        if (stamina_ <= 0) sprinting_ = false;
    }
    // The frame that finishes the delay doesn't refill yet; recovery starts with the next one.
    if (recoverIn_ > 0) {
        recoverIn_ = std::max(0.f, recoverIn_ - dt);
    } else if (!isDead()) {
        stamina_ = std::min(maxStamina, stamina_ + staminaRecovery * dt);
    }
    stunLeft_ = std::max(0.f, stunLeft_ - dt);
    // The movement set follows what is in hand, and the shield while it blocks.
    if (const int set = moveSet(); set != moveSetShown_) {
        moveSetShown_ = set;
        setParam("MoveSet", set);
    }
}

void CharacterMotor::turnTowards(Vec3 direction, float dt) {
    // Too short a direction gives no reliable heading, so the character keeps facing as it was.
    if (direction.length() < kMoving) return;
    turnToward(object(), direction, turnSpeed, dt);
}

void CharacterMotor::fixedUpdate() {
    Rigidbody* rb = body_.get();
    // A limp body is left to the ragdoll: no velocity is written, and the ground state stays as it
    // was.
    if (!rb || ragdolled_) return;
    const float dt = static_cast<float>(engine().time().fixedDeltaTime);
    SceneObject& o = object();

    // Standing on something: a short ball cast down from just above the feet.
    bool ground = grounded_;
    if (Physics* physics = engine().subsystem<Physics>()) {
        const float r = radius * 0.9f;
        // With radius 0.3 the ball has radius 0.27 and starts with its bottom 0.05 above the feet.
        // The cast of groundProbe + 0.05 therefore reaches 0.2 below them. Passing rb keeps the
        // character's own body out of the result.
        const Vec3 from = o.position() + Vec3{0, r + 0.05f, 0};
        ground = physics
                     ->sphereCast(from, r, {0, -1, 0}, groundProbe + 0.05f, groundMask,
                                  QueryTriggers::Ignore, rb)
                     .has_value();
    }
    const Vec3 v = rb->velocity();
    // Just after take-off the probe still reaches the floor; without this the jump would count as
    // landed on its first step.
    if (!grounded_ && v.y > 0.1f) ground = false;  // still rising from a jump
    if (ground != grounded_) {
        grounded_ = ground;
        setParam("Grounded", grounded_);
    }

    // Tested before the ground and stun branches, so a roll runs its full time even over an edge.
    // The vertical speed is kept here and below so that gravity goes on working.
    if (isRolling()) {
        rollLeft_ = std::max(0.f, rollLeft_ - dt);
        rb->setVelocity({rollDirection_.x * rollSpeed, v.y, rollDirection_.z * rollSpeed});
        return;
    }
    if (!grounded_) {
        if (airControl_) {
            const Vec3 steer = wanted_ * runSpeed;
            rb->setVelocity({steer.x, v.y, steer.z});
        } else {
            rb->setVelocity({airVelocity_.x, v.y, airVelocity_.z});
        }
        turnTowards(wanted_, dt);
        return;
    }
    // Stops sideways movement only on the ground; in the air the branch above has already
    // returned, so a stunned character keeps drifting.
    if (isDead() || gettingUp_ || isStunned() || attacking_) {
        rb->setVelocity({0, v.y, 0});
        return;
    }
    const float amount = wanted_.length();
    // Two straight pieces that meet at walkSpeed: 0.25 gives half of it, 0.5 all of it, 0.75 the
    // middle between walking and running, and 1 runSpeed.
    float speed = amount <= 0.5f ? walkSpeed * amount * 2
                                 : walkSpeed + (runSpeed - walkSpeed) * (amount - 0.5f) * 2;
    if (crouching_) speed = crouchSpeed * amount;
    if (defending_) speed = std::min(speed, walkSpeed);
    // May come last and override the limits above, because the setters don't let sprinting go
    // together with crouching or blocking.
    if (sprinting_ && amount >= kMoving) speed = sprintSpeed;
    // Made unit length because speed already contains the amount; multiplying by wanted_ itself
    // would count it twice.
    const Vec3 dir = amount >= kMoving ? wanted_ / amount : Vec3{};
    rb->setVelocity({dir.x * speed, v.y, dir.z * speed});

    // Only the facing changes with a target; the velocity above still follows the wanted
    // direction, which is what makes the steps go sideways.
    if (const SceneObject* target = strafe_.get()) {
        turnTowards(flat(target->position() - o.position()), dt);
    } else {
        turnTowards(dir, dt);
    }
}

}  // namespace aisle
