#include "world/register_types.h"

#include "platform/engine.h"
#include "world/simple_door.h"

namespace aisle::world {

void registerTypes(Engine& engine) {
    engine.registerType<SimpleDoor>("SimpleDoor");
}

}  // namespace aisle::world
