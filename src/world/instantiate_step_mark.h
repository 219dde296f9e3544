#pragma once
// On a surface's particle template: when a copy of it is told "StepMark" with the foot that
// stepped, it casts down from itself (along the foot's down) and lays `stepMark` on the ground
// it finds, turned so the mark's up follows the ground's slope; the mark goes after
// `timeToDestroy` seconds. Without a mark it removes itself after that time instead.
#include <cstdint>

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace aisle {

// The turn that carries direction `from` onto direction `to` by the shortest way.
Quat rotationFromTo(Vec3 from, Vec3 to);

class InstantiateStepMark : public Component {
  public:
    ObjectTemplate stepMark;      // none: no mark
    std::uint32_t stepLayer = 0;  // the ground's layers; none by default
    float timeToDestroy = 5;      // seconds

    void StepMark(ObjectRef foot);

    static void bind(Ops<InstantiateStepMark>& ops);
};

}  // namespace aisle
