#pragma once
// Registers the character components under the names scenes use.
namespace aisle {
class Engine;
}

namespace aisle::character {

void registerTypes(Engine& engine);

}  // namespace aisle::character
