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
// `shading` is how it is lit ("metal", "fabric" ...).
SceneObject& solid(Engine& e, std::string name, SceneObject* parent, Vec3 at, Vec3 size, Color c,
                   std::string shading, bool collides = true);

// Names what a drawn prop is made of ("Concrete", "Carpet_Aisle" ...), with the picture on it
// when `texture` is given: what walks on it tells surfaces apart by these.
SceneObject& madeOf(SceneObject& prop, std::string material, std::string texture = {});

// A piece of the floor at (x, z) of `centre` (its y is not used): drawn with its top `raise`
// above y = 0 and size.y thick, while its collider's top lies at y = 0 like every other floor
// piece's, so nothing walking from one onto the next feels an edge. Pieces meet, never overlap:
// a foot on the floor touches the one piece it stands on.
SceneObject& floorPiece(Engine& e, std::string name, SceneObject* parent, Vec3 centre, Vec3 size,
                        Color c, std::string shading, float raise = 0);

}  // namespace aisle::content
