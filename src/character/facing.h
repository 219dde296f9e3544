#pragma once
// Turning a standing body about the vertical, shared by everyone who walks.
#include "platform/math.h"

namespace aisle {

class SceneObject;

// Angle in radians wrapped into -pi .. pi.
float wrapAngle(float radians);
// Turns `o` towards the flat direction `dir` by at most `degreesPerSecond` * `dt`.
void turnToward(SceneObject& o, Vec3 dir, float degreesPerSecond, float dt);

}  // namespace aisle
