/*
 * Turns an animation state's enter, update and exit callbacks into messages to the animated
 * object, keeping nothing between calls.
 */
#include "character/melee_attack_behaviour.h"

#include "platform/engine.h"

namespace aisle {

void MeleeAttackBehaviour::onStateEnter(AnimationController& controller, const AnimStateInfo&) {
    SceneObject& figure = controller.object();
    figure.sendMessage("OnAttackEnter");
    figure.sendMessage("SetRecoilLevel", recoilLevel);
}

void MeleeAttackBehaviour::onStateUpdate(AnimationController& controller,
                                         const AnimStateInfo& state) {
    const float t = state.normalizedTime;
    controller.object().sendMessage("SetInAttack", startDamage <= t && t <= endDamage);
}

void MeleeAttackBehaviour::onStateExit(AnimationController& controller, const AnimStateInfo&) {
    SceneObject& figure = controller.object();
    // Closes the window even when the state is left early: at time 0.5 with the default bounds,
    // the last update sent true.
    figure.sendMessage("SetInAttack", false);
    figure.sendMessage("OnAttackExit");
}

}  // namespace aisle
