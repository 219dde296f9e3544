#pragma once
// "GamePlay": one scene that holds all 15 levels, each under its own root, the player with the
// 15 order controllers, the shared cabin shell, the on-screen buttons and the pause screen.
namespace aisle {
class Engine;
}

namespace aisle::content {

void buildGamePlay(Engine& engine);

// Seconds on each level's countdown (index 0 for level 1).
float countdownSeconds(int level);

}  // namespace aisle::content
