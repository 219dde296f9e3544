#pragma once
// The sounds of the fighting figures, by the names their components play them.
#include <string_view>

namespace aisle {
struct Assets;
}

namespace aisle::sounds {
inline constexpr std::string_view RagdollImpact = "ragdoll-impact";  // a limp body hits something
}  // namespace aisle::sounds

namespace aisle {
// Adds them, with how they are made, to an engine's assets.
void registerCharacterSounds(Assets& assets);
}  // namespace aisle
