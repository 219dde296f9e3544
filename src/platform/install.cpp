#include "platform/install.h"

#include "platform/engine.h"
#include "platform/physics/physics.h"

namespace aisle {

void installSubsystems(Engine& engine) {
    // Order matters: input is read before the UI handles it, physics steps before its reports.
    engine.addSubsystem<Physics>(engine);
}

}  // namespace aisle
