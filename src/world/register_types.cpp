#include "world/register_types.h"

#include "platform/engine.h"
#include "world/audio_surface.h"
#include "world/followers.h"
#include "world/simple_door.h"
#include "world/trigger_change_camera_state.h"

namespace aisle::world {

void registerTypes(Engine& engine) {
    engine.registerType<AudioSurfaceControl>("AudioSurfaceControl");
    engine.registerType<SimpleDoor>("SimpleDoor");
    engine.registerType<cameraFollow>("cameraFollow");
    engine.registerType<LookAt>("LookAt");
    engine.registerType<csAnimationPlay>("csAnimationPlay");
    engine.registerType<TriggerChangeCameraState>("TriggerChangeCameraState");
}

}  // namespace aisle::world
