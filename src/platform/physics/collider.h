#pragma once
// Base of the box, sphere and capsule colliders. Switching the component off removes it from
// the physics world: it neither touches nor is touched.
#include "platform/component.h"

namespace aisle {

class Collider : public Component {
public:
    bool isTrigger = false;
};

}  // namespace aisle
