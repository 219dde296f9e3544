/*
 * Adds messages, an aim marker and tracing to the base class's choice of target. Each update
 * replaces a dead target before placing the marker, so the marker already follows the replacement.
 * inTarget remembers that a lock was announced, and comparing it with currentTarget() tells the
 * camera of a gain or loss once rather than on every request.
 */
#include "character/lock_on_target_control.h"

#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace aisle {

void LockOnTargetControl::bind(Ops<LockOnTargetControl>& ops) {
    bindLockOn(ops);
    ops.add("StopLockOn", &LockOnTargetControl::StopLockOn);
}

void LockOnTargetControl::update() {
    CheckForCharacterAlive();
    UpdateAimImage();
}

void LockOnTargetControl::UpdateLockOn(bool value) {
    LockOnTargetBase::UpdateLockOn(value);
    if (!inTarget && currentTarget()) {
        inTarget = true;
        SetTarget();
    } else if (inTarget && !currentTarget()) {
        inTarget = false;
        object().sendMessage("ClearTargetLockOn");
        traceTarget();
    }
}

void LockOnTargetControl::SetTarget() {
    if (SceneObject* t = currentTarget()) object().sendMessage("SetTargetLockOn", t->ref());
    traceTarget();
}

void LockOnTargetControl::StopLockOn() {
    inTarget = false;
    ResetLockOn();
    traceTarget();
}

void LockOnTargetControl::CheckForCharacterAlive() {
    if (!inTarget || isCharacterAlive(currentTarget())) return;
    // Both flags must be down before the new search: the base ignores a request equal to its lock
    // state, and a raised inTarget would keep UpdateLockOn() from calling SetTarget().
    ResetLockOn();
    inTarget = false;
    UpdateLockOn(true);
    if (!currentTarget()) {
        object().sendMessage("ClearTargetLockOn");
        traceTarget();
    }
}

void LockOnTargetControl::UpdateAimImage() {
    RectTransform* image = aimImage.get();
    SceneObject* target = currentTarget();
    if (hideSprite && image) {
        SceneObject& marker = image->object();
        const bool alive = isCharacterAlive(target);
        if (target && !marker.activeSelf() && alive) {
            marker.setActive(true);
        } else if (marker.activeSelf() && (!target || !alive)) {
            marker.setActive(false);
        }
    }
    const Canvas* canvas = aimCanvas.get();
    const Camera* cam = camera.get();
    if (!image || !canvas) return;
    if (target && cam) {
        image->setAnchoredPosition(lockOnScreenPoint(*target, *canvas, *cam, spriteHeight));
    } else {
        image->setAnchoredPosition({0, 0});
    }
}

void LockOnTargetControl::traceTarget() {
    SceneObject* t = inTarget ? currentTarget() : nullptr;
    if (!t) {
        // The flag, not traced_, tells whether a loss is still to be written, since traced_ may no
        // longer resolve to an object.
        if (!tracedAny_) return;
        tracedAny_ = false;
        traced_ = {};
        engine().trace().event("lockon", {{"target", nullptr}});
        return;
    }
    if (tracedAny_ && traced_.get() == t) return;
    tracedAny_ = true;
    traced_ = t->ref();
    engine().trace().event("lockon", {{"target", t->path()}});
}

}  // namespace aisle
