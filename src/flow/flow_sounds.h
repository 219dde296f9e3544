#pragma once
// The sounds of the game's flow: the countdown's last seconds, the result screens and the cabin
// hum under a running level, by the names the flow components play them.
#include <string_view>

namespace aisle {
struct Assets;
}

namespace aisle::sounds {
inline constexpr std::string_view Tick = "tick";  // each of the last ten seconds
inline constexpr std::string_view LevelComplete = "level-complete";
inline constexpr std::string_view GameOver = "game-over";
inline constexpr std::string_view CabinHum = "cabin-hum";  // background loop
}  // namespace aisle::sounds

namespace aisle {
// Adds them, with how they are made, to an engine's assets.
void registerFlowSounds(Assets& assets);
}  // namespace aisle
