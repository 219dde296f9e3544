#pragma once
// Registers the menu and result-screen components under the names the scenes use.
namespace aisle {
class Engine;
// "Splash", "MainMenu", "Level", "GameComplete", "GameOver", "LoadingBarController",
// "sliderScripts", "OnEnabledWait", "Animator".
void registerMenuTypes(Engine& engine);
}  // namespace aisle
