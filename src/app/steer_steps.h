#pragma once
// The scenario step that steers the fighting player (tag "Player") with the stick, as a thumb
// would, straight at an object until it stands within a distance of it:
//   steer-to PATH [within METRES] [timeout S]
// The stick is pushed the way the object lies as the camera sees it; when the camera has swung
// round meanwhile it is let go for a frame, so the push is taken in the camera's new view. No
// path-finding: the training ground's goals lie in the open. Defaults: within 1 m, 20 s.
namespace aisle::app {

class StepRegistry;
void registerSteerSteps(StepRegistry& registry);

}  // namespace aisle::app
