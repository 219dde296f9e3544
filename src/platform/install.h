#pragma once
// Adds the runtime's standard subsystems (input, UI, physics, audio ...) to an engine, in the
// order they take part in the frame. Tests that want a bare engine simply skip it.
namespace aisle {
class Engine;
void installSubsystems(Engine& engine);
}  // namespace aisle
