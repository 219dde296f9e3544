#pragma once
// Every sound and picture the game names, with how each is made: the flow's and serving's own,
// and those of the screens built here (the button click, the passenger's face, the food bag).
#include <string_view>

namespace aisle {
struct Assets;
class Engine;
}  // namespace aisle

namespace aisle::sounds {
inline constexpr std::string_view Button = "button";  // any button clicked
}  // namespace aisle::sounds

namespace aisle::content {

void registerAssets(Assets& assets);
// The same into an engine's assets, and the click its buttons make.
void registerAssets(Engine& engine);

}  // namespace aisle::content
