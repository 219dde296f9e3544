#pragma once
// Builders for the plain 3D props the scenes are made of.
#include <string>

#include "platform/math.h"
#include "platform/ui/graphic.h"

namespace aisle {
class Engine;
class SceneObject;
}  // namespace aisle

namespace aisle::content {

// A box drawn at a place, with a box collider of the same size unless `collides` is false.
SceneObject& solid(Engine& e, std::string name, SceneObject* parent, Vec3 at, Vec3 size, Color c,
                   std::string material, bool collides = true);

}  // namespace aisle::content
