#pragma once
// What serving plays and shows: the right and the wrong item's sounds, and the six food
// pictures (named by their food tags, "Biscuits" ... "Pizza").
#include <string_view>

namespace aisle {
struct Assets;
}

namespace aisle::sounds {
inline constexpr std::string_view ServeRight = "serve-right";  // the right item served
inline constexpr std::string_view ServeWrong = "serve-wrong";  // a wrong item served
}  // namespace aisle::sounds

namespace aisle {
// Adds them, with how they are made, to an engine's assets.
void registerServingAssets(Assets& assets);
}  // namespace aisle
