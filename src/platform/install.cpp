#include "platform/install.h"

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui_system.h"

namespace aisle {

void installSubsystems(Engine& engine) {
    // Order matters: input is read before the UI handles it, physics steps before its reports.
    engine.addSubsystem<Input>();
    engine.addSubsystem<Ui>(engine);
    engine.addSubsystem<Physics>(engine);
}

}  // namespace aisle
