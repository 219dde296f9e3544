/*
 * Makes the components of the world folder known to the engine, each under a string name that
 * matches its class.
 */
#include "world/register_types.h"

#include "platform/engine.h"
#include "world/audio_surface.h"
#include "world/fade_away.h"
#include "world/followers.h"
#include "world/foot_step_from_texture.h"
#include "world/foot_step_handler.h"
#include "world/foot_step_trigger.h"
#include "world/head_turn.h"
#include "world/instantiate_step_mark.h"
#include "world/shut_door_obstacle.h"
#include "world/simple_door.h"
#include "world/trigger_change_camera_state.h"

namespace aisle::world {

// The names are plain literals, so renaming a class does not change the name it is registered
// under.
void registerTypes(Engine& engine) {
    // Only the control is registered: AudioSurface is not a component but a plain object that
    // choosers share by pointer.
    engine.registerType<AudioSurfaceControl>("AudioSurfaceControl");
    engine.registerType<SimpleDoor>("SimpleDoor");
    engine.registerType<cameraFollow>("cameraFollow");
    engine.registerType<LookAt>("LookAt");
    engine.registerType<csAnimationPlay>("csAnimationPlay");
    engine.registerType<TriggerChangeCameraState>("TriggerChangeCameraState");
    engine.registerType<FootStepHandler>("FootStepHandler");
    engine.registerType<FootStepTrigger>("FootStepTrigger");
    // Its base, FootPlantingPlayer, has no entry of its own, as its protected constructor keeps it
    // from being created except as part of a derived chooser.
    engine.registerType<FootStepFromTexture>("FootStepFromTexture");
    engine.registerType<InstantiateStepMark>("InstantiateStepMark");
    engine.registerType<FadeAway>("FadeAway");
    engine.registerType<HeadTurn>("HeadTurn");
    engine.registerType<ShutDoorObstacle>("ShutDoorObstacle");
}

}  // namespace aisle::world
