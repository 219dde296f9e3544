#include "character/register_types.h"

#include "character/follow_camera.h"
#include "character/goal_arrow.h"
#include "character/player_body.h"
#include "character/ragdoll.h"
#include "platform/engine.h"

namespace aisle::character {

void registerTypes(Engine& engine) {
    engine.registerType<PlayerBody>("PlayerBody");
    engine.registerType<FollowCamera>("FollowCamera");
    engine.registerType<GoalArrow>("GoalArrow");
    engine.registerType<Ragdoll>("Ragdoll");
}

}  // namespace aisle::character
