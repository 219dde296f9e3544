#pragma once
// The scenario step that walks the player, the way a player would, through the movement axis:
//   walk-to PATH [timeout S]
// It steers the first active object with a PlayerBody until that body touches PATH's object (a
// contact report between them) or S seconds of game time pass (20 by default). No path-finding:
// the cabins are one straight aisle along Z through where the player started, so the walk goes
// back onto that line, along it to the target's row, then sideways to the target.
namespace aisle::app {

class StepRegistry;
void registerWalkSteps(StepRegistry& registry);

}  // namespace aisle::app
