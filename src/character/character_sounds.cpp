#include "character/character_sounds.h"

#include <string>

#include "platform/assets.h"

namespace aisle {

void registerCharacterSounds(Assets& assets) {
    // A low, dull thud that sags: a body on the floor, not a bell.
    assets.sounds.add(std::string(sounds::RagdollImpact),
                      SoundRecipe::chime({{0, 0.12, 95, 55, 0.55, 0.3},  //
                                          {0, 0.05, 180, 120, 0.25, 1.0}},
                                         0.8f));
}

}  // namespace aisle
