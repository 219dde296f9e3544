#pragma once
// Registers the in-level flow components under the names the scenes use.
namespace aisle {
class Engine;
// "Ingamelevel", "CountDownTimer".
void registerFlowTypes(Engine& engine);
}  // namespace aisle
