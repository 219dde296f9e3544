#include "world/register_types.h"

#include "platform/engine.h"
#include "world/followers.h"
#include "world/simple_door.h"

namespace aisle::world {

void registerTypes(Engine& engine) {
    engine.registerType<SimpleDoor>("SimpleDoor");
    engine.registerType<cameraFollow>("cameraFollow");
    engine.registerType<LookAt>("LookAt");
    engine.registerType<csAnimationPlay>("csAnimationPlay");
}

}  // namespace aisle::world
