#pragma once
// Scenario steps that drive the game the way a player does, through the input model:
//   pointer down|move|up X Y   one pointer event at screen pixels from the bottom-left corner
//   key NAME [down|up]         press and release a key (or only press / only release it)
//   press PATH                 a press and a release at the centre of the element
//   drag PATH PATH             press on the first, move in steps to the second's centre, release
namespace aisle::app {

class StepRegistry;
void registerInputSteps(StepRegistry& registry);

}  // namespace aisle::app
