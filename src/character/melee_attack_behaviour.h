#pragma once
// The state hook on a figure's attack states: opens the character's attack window between
// startDamage and endDamage of the state's normalized time, and tells the motor when an attack
// starts and ends. Sends to the animated figure's object: on entering "OnAttackEnter" then
// "SetRecoilLevel" (recoilLevel); every step "SetInAttack" (inside the window or not); on leaving
// "SetInAttack" false then "OnAttackExit". A looping state keeps counting past 1, so the window
// opens only in its first play-through.
#include "character/damage.h"
#include "platform/anim/animation_controller.h"

namespace aisle {

class MeleeAttackBehaviour : public StateHook {
  public:
    float startDamage = 0.05f;
    float endDamage = 0.9f;
    Recoil_ID recoilLevel = Recoil_ID::low;

    void onStateEnter(AnimationController& controller, const AnimStateInfo& state) override;
    void onStateUpdate(AnimationController& controller, const AnimStateInfo& state) override;
    void onStateExit(AnimationController& controller, const AnimStateInfo& state) override;
};

}  // namespace aisle
