/*
 * Passes a joint's switching and destruction on to the physics subsystem and answers queries from
 * the world by constraint id; without that subsystem the hooks do nothing and the queries give
 * false or none.
 */
#include "platform/physics/joint.h"

#include "platform/engine.h"
#include "platform/physics/physics.h"

namespace aisle {

bool Joint::inWorld() const {
    const Physics* p = engine().subsystem<Physics>();
    return p && p->world().contains(id_);
}

std::optional<float> Joint::angle() const {
    const Physics* p = engine().subsystem<Physics>();
    if (!p) return std::nullopt;
    return p->world().hingeAngle(id_);
}

void Joint::onEnable() {
    if (Physics* p = engine().subsystem<Physics>()) p->track(*this);
}

void Joint::onDisable() {
    if (Physics* p = engine().subsystem<Physics>()) p->changed();
}

void Joint::onDestroy() {
    if (Physics* p = engine().subsystem<Physics>()) p->release(*this);
}

}  // namespace aisle
