#pragma once
// Registers the game's component types, sounds, pictures and scenes with an engine.
namespace aisle {
class Engine;
}

namespace aisle::content {

void registerTypes(Engine& engine);
void registerScenes(Engine& engine);
// What the game keeps beside its scenes for the length of a run (how the last flight ended).
void addGameSubsystems(Engine& engine);
// All of it, for the executable and for tests that want the real game (after the subsystems,
// so the buttons get their click).
void install(Engine& engine);

}  // namespace aisle::content
