/*
 * Turns a body about the vertical at a limited rate, taking the shorter way round by wrapping the
 * difference.
 */
#include "character/facing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/scene_object.h"

namespace aisle {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

float wrapAngle(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

void turnToward(SceneObject& o, Vec3 dir, float degreesPerSecond, float dt) {
    const Vec3 f = o.forward();
    const float current = std::atan2(f.x, f.z);
    // Unwrapped, going from 170 to -170 degrees would turn 340 back instead of 20 on.
    const float delta = wrapAngle(std::atan2(dir.x, dir.z) - current);
    if (std::fabs(delta) < 1e-4f) return;
    const float most = degreesPerSecond * kPi / 180 * dt;
    o.setRotation(Quat::axisAngle({0, 1, 0}, current + std::clamp(delta, -most, most)));
}

}  // namespace aisle
