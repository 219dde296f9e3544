#pragma once
// Naming an object in a scenario: a path of names from a scene root ("GamePlay/Level3/Canvas/
// Demand", '*' for any one name), "tag:TAG" or "component:NAME". Active objects only, unless
// includeInactive.
#include <string_view>

namespace aisle {
class Engine;
class SceneObject;
}  // namespace aisle

namespace aisle::app {

SceneObject* resolveSelector(Engine& engine, std::string_view selector, bool includeInactive);

}  // namespace aisle::app
