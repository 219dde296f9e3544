#pragma once
// The scenes' camera views by place: a nearer state for a room on the player's camera, and the
// trigger volumes that ask for it where she walks in and hand the camera back where she leaves.
#include <string>

#include "platform/math.h"

namespace aisle {
class Engine;
class SceneObject;
class ThirdPersonCamera;
}  // namespace aisle

namespace aisle::content {

// Adds to (a copy of) the camera's list a copy of its first state named `name`, `distance` away
// and no nearer or further, aiming `height` above the feet (0: where the first aims), eased into
// quickly so the view has settled by the time she turns round.
void addNearerView(ThirdPersonCamera& camera, const std::string& name, float distance,
                   float height = 0);

// A camera trigger over the box from `from` to `to` asking for `state` (empty: the camera's own).
SceneObject& cameraVolume(Engine& e, SceneObject& parent, std::string name, Vec3 from, Vec3 to,
                          std::string state);

}  // namespace aisle::content
