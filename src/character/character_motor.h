#pragma once
// A fighting character's body: health and stamina, walking, running, sprinting, crouching,
// jumping, rolling, attacking and blocking, taking hits and dying into a ragdoll. The player's
// controller and the opponents' behaviour drive the same motor: they say where to go and what to
// do, the motor decides what the body can do now (stamina, weapon, shield, already busy).
//
// It sits on the character's root object beside its Rigidbody (made at start when missing, an
// upright capsule like the cabin's walker) and its MeleeEquipmentManager, and drives the person
// animation graph (figure_graphs.h) of the first AnimationController on the object or below.
//
// Stamina: each action spends its cost at once and holds recovery back for its delay (the longest
// pending delay wins); then it refills at `staminaRecovery` per second. An action whose cost is
// more than what is left is refused.
//
// Messages it takes: "TakeDamage" (Damage), "TriggerRecoil" (recoil level), "OnAttackEnter" /
// "OnAttackExit" (from the attack states). It sends "DropWeapon", "DropShield" and
// "ActivateRagdoll" to its own object on dying, "ActivateRagdoll" on a hit with activeRagdoll,
// and "TriggerRecoil" to an attacker whose hit a breakAttack shield stopped. Each "TakeDamage"
// is traced as `damage` {to, value, from, taken, result}: result is "hit", "blocked", "rolled"
// (a roll let it pass by) or "dead" (it was dead already); taken is the health it removed.
//
// Ragdoll: the ragdoll component (or whoever owns the figure's physics) calls EnableRagdoll when
// it takes the figure over, RagdollGettingUp when the figure starts to get up, ResetRagdoll when
// it stands again. While ragdolled or getting up the motor moves nothing.
#include <cstdint>
#include <string_view>

#include "character/actions.h"
#include "character/character_interface.h"
#include "character/damage.h"
#include "character/humanoid_clips.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace aisle {

class AnimationController;
class Rigidbody;

class CharacterMotor : public Component, public ICharacter, public IStamina {
  public:
    static constexpr unsigned kPhases = kUpdate | kFixedUpdate;
    static void bind(Ops<CharacterMotor>& ops);

    // --- settings -------------------------------------------------------------------------------
    float maxHealth = 100;
    float maxStamina = 100;
    float staminaRecovery = 40;  // per second, once the delays have passed
    float walkSpeed = kWalkSpeed;
    float runSpeed = kRunSpeed;  // a stick pushed all the way
    float sprintSpeed = kSprintSpeed;
    float crouchSpeed = kCrouchSpeed;
    float turnSpeed = 720;  // degrees per second
    float rollSpeed = 5;    // m/s along the roll
    float rollTime = 0.6f;  // seconds a roll lasts (and lets ordinary damage pass by)
    float hitStun = 0.4f;   // seconds a hit or a recoil holds the character still, per level + 1
    // The capsule start() builds when the object has none (origin at the feet).
    float radius = 0.3f;
    float height = 1.8f;
    float mass = 70;
    float groundProbe = 0.2f;  // below the feet: nearer ground counts as standing on it
    std::uint32_t groundMask = 0xffffffffu;

    // --- what drives it (call every frame; the last call of a frame counts) --------------------
    // Where to go: a flat world direction of length 0 .. 1 (1 runs, half or less walks).
    void move(Vec3 direction);
    // While set the character faces the target and steps sideways round it (locked on).
    void setStrafeTarget(ObjectRef target);
    ObjectRef strafeTarget() const { return strafe_; }
    // Crouch while `on`; refused (false) while busy in the air, rolling or dead.
    bool setCrouch(bool on);
    // Sprint while `on` and moving; every frame of it costs the action's stamina. Running out
    // of stamina ends it.
    void setSprint(bool on, const Sprint& settings = Sprint());
    // Block while `held`; needs a shield and some stamina.
    void setDefending(bool held);
    // One try each: false when refused (busy, no stamina, no weapon, in the air ...).
    bool attack();
    bool roll(const Roll& settings = Roll());
    bool jump(const Jump& settings = Jump());
    // Turns the character at once (an action trigger's facing).
    void faceRotation(Quat rotation);

    // --- state ----------------------------------------------------------------------------------
    float currentStamina() const override { return stamina_; }
    float startingStamina() const override { return maxStamina; }
    void setCurrentStamina(float value);
    bool isGrounded() const { return grounded_; }
    bool isCrouching() const { return crouching_; }
    bool isSprinting() const { return sprinting_; }
    bool isDefending() const { return defending_; }
    bool isAttacking() const { return attacking_; }
    bool isRolling() const { return rollLeft_ > 0; }
    bool isStrafing() const { return static_cast<bool>(strafe_); }
    bool isDead() const { return health_ <= 0; }
    bool isStunned() const { return stunLeft_ > 0; }
    // Neither dead, ragdolled, getting up, stunned nor rolling: can act.
    bool canAct() const;
    // The movement animation set: the blocking shield's, else the weapon's, else 0.
    int moveSet() const;
    // The attack set of the weapon in hand; -1 with none.
    int attackSet() const;

    // --- messages -------------------------------------------------------------------------------
    void TakeDamage(Damage damage);
    void TriggerRecoil(int level);
    void OnAttackEnter();
    void OnAttackExit();

    // --- ICharacter -----------------------------------------------------------------------------
    float startingHealth() const override { return maxHealth; }
    float currentHealth() const override { return health_; }
    void setCurrentHealth(float value) override;
    bool ragdolled() const override { return ragdolled_; }
    void setRagdolled(bool value) override { ragdolled_ = value; }
    void ResetRagdoll() override;
    void EnableRagdoll() override;
    void RagdollGettingUp() override;
    bool gettingUp() const { return gettingUp_; }

  protected:
    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;

  private:
    void spend(float cost, float delay);
    void die();
    void stun(int level);
    void setParam(std::string_view name, bool value);
    void setParam(std::string_view name, int value);
    void trigger(std::string_view name);
    // What the equipped items give the motor.
    struct Gear {
        bool weapon = false;
        int attackSet = 0, weaponMoveSet = 0;
        float attackCost = 0, attackDelay = 0;
        bool shield = false;
        int shieldMoveSet = 0, shieldRecoil = 0;
        float defenseRate = 0, blockDelay = 0;
        bool breakAttack = false;
    };
    Gear gear() const;
    // The equipped shield covers an attack from `sender`.
    bool shieldCovers(const ObjectRef& sender) const;
    AnimationController* animator() const;
    void turnTowards(Vec3 direction, float dt);

    Ref<Rigidbody> body_;
    Ref<AnimationController> anim_;
    ObjectRef strafe_;
    float health_ = 100;
    float stamina_ = 100;
    float recoverIn_ = 0;  // seconds until stamina refills again
    Vec3 wanted_{};
    Vec3 rollDirection_{};
    Vec3 airVelocity_{};  // what a jump set off with, kept when it may not steer
    float rollLeft_ = 0;
    float stunLeft_ = 0;
    Sprint sprintSettings_;
    bool airControl_ = true;
    bool grounded_ = true;
    bool crouching_ = false;
    bool sprinting_ = false;
    bool defending_ = false;
    bool attacking_ = false;
    int attackStates_ = 0;  // attack states the animation has entered and not yet left
    bool ragdolled_ = false;
    bool gettingUp_ = false;
    bool healthSet_ = false;  // set before start: keep it
    int swing_ = 0;           // the next swing of a combination
    int moveSetShown_ = 0;    // what the animation was last told
};

}  // namespace aisle
