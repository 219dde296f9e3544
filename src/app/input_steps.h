#pragma once
// Scenario steps that drive the game the way a player does, through the input model:
//   pointer down|move|up X Y   one pointer event at screen pixels from the bottom-left corner
//   key NAME [down|up]         press and release a key (or only press / only release it)
//   button NAME                hold a game-controller button ("A", "RB" ...) until released
//   release NAME               let go of a held button
//   stick DIR | stick X Y      hold the movement stick (up, down, left, right, up-left ...;
//                              or each axis in -1 .. 1); stick release centres it
//   press PATH                 a press and a release at the centre of the element
//   drag PATH PATH             press on the first, move in steps to the second's centre, release
namespace aisle::app {

class StepRegistry;
void registerInputSteps(StepRegistry& registry);

}  // namespace aisle::app
