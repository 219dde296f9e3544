/*
 * Moves or turns an object from its target's current position each frame, and leaves it as it is
 * when there is no target.
 */
#include "world/followers.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace aisle {

void cameraFollow::bind(Ops<cameraFollow>& ops) {
    // The three fields are computed from the object when read, as the component stores no position
    // of its own.
    ops.field("x", std::function<FieldValue(const cameraFollow&)>([](const cameraFollow& f) {
                  return FieldValue(double(f.object().position().x));
              }));
    ops.field("y", std::function<FieldValue(const cameraFollow&)>([](const cameraFollow& f) {
                  return FieldValue(double(f.object().position().y));
              }));
    ops.field("z", std::function<FieldValue(const cameraFollow&)>([](const cameraFollow& f) {
                  return FieldValue(double(f.object().position().z));
              }));
}

void cameraFollow::update() {
    const SceneObject* t = target.get();
    if (!t) return;
    const Vec3 goal = t->position() + offset;
    // The share of the remaining gap closed this frame: 0.125 per second over a 0.02 second frame
    // gives 0.0025. The upper clamp keeps a long frame from carrying the object past the goal.
    const float k =
        std::clamp(smoothSpeed * static_cast<float>(engine().time().deltaTime), 0.f, 1.f);
    const Vec3 at = object().position();
    object().setPosition(
        {at.x + (goal.x - at.x) * k, at.y + (goal.y - at.y) * k, at.z + (goal.z - at.z) * k});
}

void LookAt::update() {
    const SceneObject* t = Target.get();
    if (!t) return;
    const Vec3 at = object().position(), there = t->position();
    const float dx = there.x - at.x, dz = there.z - at.z;
    // At zero distance atan2 would return 0 and snap the object round to +Z, so the last rotation
    // is kept.
    if (dx * dx + dz * dz < 1e-12f) return;  // straight above or below: no heading to take
    // Forward is +Z: a yaw of atan2(x, z) about the world's up.
    object().setRotation(Quat::axisAngle({0, 1, 0}, std::atan2(dx, dz)));
}

}  // namespace aisle
