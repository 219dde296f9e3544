#pragma once
// The scenario step that walks the player, the way a player would, through the movement axis:
//   walk-to PATH [timeout S]
// It steers the first active object with a PlayerBody until that body touches PATH's object (a
// contact report between them) or S seconds of game time pass (20 by default). No path-finding:
// the cabins are one straight aisle along Z through where the player started, so the walk goes
// back onto that line, along it to the target's row, then sideways to the target.
#include "platform/math.h"

namespace aisle {
class Engine;
class PlayerBody;
class SceneObject;
}  // namespace aisle

namespace aisle::app {

class StepRegistry;
void registerWalkSteps(StepRegistry& registry);

// The first active object's enabled PlayerBody, or null.
PlayerBody* findPlayer(Engine& e);
// Where a walk to the object aims.
Vec3 targetPoint(const SceneObject& o);
// The stick push that takes the player one step further on the walk to `goal`; `leg` names
// the stretch it is on.
Vec2 stickToward(const PlayerBody& p, Vec3 goal, const char*& leg);

}  // namespace aisle::app
