/*
 * Each update mirrors the door's shut state onto the obstacle looked up at start, and a missing
 * door or obstacle leaves everything as it is.
 */
#include "world/shut_door_obstacle.h"

#include "platform/engine.h"
#include "platform/nav/navigation.h"
#include "world/simple_door.h"

namespace aisle {

void ShutDoorObstacle::start() {
    if (NavObstacle* o = object().get<NavObstacle>()) obstacle_ = o->refAs<NavObstacle>();
    update();
}

void ShutDoorObstacle::update() {
    NavObstacle* o = obstacle_.get();
    const SimpleDoor* d = door.get();
    if (!o || !d) return;
    const bool shut = !d->isOpen && !d->isInTransition;
    if (o->enabled() != shut) o->setEnabled(shut);
}

}  // namespace aisle
