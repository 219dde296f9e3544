/*
 * Swings the object's scale along a sine around the scale it had when enabled, and restores that
 * scale when disabled.
 */
#include "platform/animator.h"

#include <cmath>

#include "platform/engine.h"

namespace aisle {

void Animator::onEnable() {
    base_ = object().localScale();
}

void Animator::update() {
    t_ += engine().time().deltaTime;
    float s = 1 + amplitude * static_cast<float>(std::sin(t_ * 6.2831853 / period));
    object().setLocalScale(base_ * s);
}

void Animator::onDisable() {
    object().setLocalScale(base_);
}

}  // namespace aisle
