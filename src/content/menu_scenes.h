#pragma once
// The scenes around the cabin: splash, main menu, level selection and the two result screens.
namespace aisle {
class Engine;
}

namespace aisle::content {

void buildSplash(Engine& engine);
void buildMainMenu(Engine& engine);
void buildLevelSelection(Engine& engine);
void buildGameComplete(Engine& engine);
void buildGameOver(Engine& engine);

// Web pages of the main menu: placeholders under a domain we own until release.
namespace pages {
inline constexpr const char* privacyPolicy = "https://aisle-service.example/privacy";
inline constexpr const char* storePage =
    "https://aisle-service.example/store/aisle-service?hl=en&gl=US";
inline constexpr const char* developerPage = "https://aisle-service.example/store/developer";
inline constexpr const char* game1 = "https://aisle-service.example/store/galley-rush";
inline constexpr const char* game2 = "https://aisle-service.example/store/boarding-call";
}  // namespace pages

}  // namespace aisle::content
