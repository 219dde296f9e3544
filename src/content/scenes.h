#pragma once
// Registers the game's component types and scenes with an engine.
namespace aisle {
class Engine;
}

namespace aisle::content {

void registerTypes(Engine& engine);
void registerScenes(Engine& engine);
// Both, for the executable and for tests that want the real game.
inline void install(Engine& engine) {
    registerTypes(engine);
    registerScenes(engine);
}

}  // namespace aisle::content
