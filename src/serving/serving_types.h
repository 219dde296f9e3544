#pragma once
// Registers the serving components under every name the scenes use.
namespace aisle {
class Engine;
// "TakeOrder" ... "TakeOrder15", "CheckOrder" ... "CheckOrder15e", "Dragging", "Level1".
void registerServingTypes(Engine& engine);
}  // namespace aisle
