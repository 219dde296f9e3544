#pragma once
// Registers the monetization components under the names scenes use.
namespace aisle {
class Engine;
}

namespace aisle::monetization {

void registerTypes(Engine& engine);

}  // namespace aisle::monetization
