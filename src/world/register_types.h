#pragma once
// Registers the world's components under the names scenes use.
namespace aisle {
class Engine;
}

namespace aisle::world {

void registerTypes(Engine& engine);

}  // namespace aisle::world
