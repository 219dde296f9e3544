#include "platform/install.h"

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui_system.h"

namespace aisle {

void installSubsystems(Engine& engine) {
    // Order matters: input is read before the UI handles it, physics steps before its reports.
    // Audio takes no part in the frame; the window back end gives it a device.
    engine.addSubsystem<Input>();
    engine.addSubsystem<Ui>(engine);
    engine.addSubsystem<Physics>(engine);
    engine.addSubsystem<Audio>(engine);
}

}  // namespace aisle
