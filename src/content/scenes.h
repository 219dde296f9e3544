#pragma once
// Registers the game's component types and scenes with an engine.
namespace aisle {
class Engine;
}

namespace aisle::content {

void registerTypes(Engine& engine);
void registerScenes(Engine& engine);
// What the game keeps beside its scenes for the length of a run (how the last flight ended).
void addGameSubsystems(Engine& engine);
// All three, for the executable and for tests that want the real game.
inline void install(Engine& engine) {
    registerTypes(engine);
    registerScenes(engine);
    addGameSubsystems(engine);
}

}  // namespace aisle::content
