#pragma once
// What physics and 2D trigger reports hand to components.
#include "platform/handle.h"
#include "platform/math.h"

namespace aisle {

struct Collision {
    ObjectRef other;      // the touched scene object (the one carrying the touched collider)
    ObjectRef otherBody;  // the scene object carrying the other rigid body, when it has one
    Vec3 point{};
    Vec3 normal{};
    Vec3 relativeVelocity{};  // this body's velocity minus the other's
};

}  // namespace aisle
