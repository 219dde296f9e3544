#pragma once
// Sounds made by our own code at start-up from their recipes: mono float samples in -1..1.
// Nothing is loaded from disk, so there is nothing to ship or to go missing.
#include <vector>

#include "platform/assets.h"

namespace aisle::sdl {

// The samples of a recipe at the given rate, its notes over its hum (if any); the recipe's gain
// is left to the mixer. An empty recipe gives no samples.
std::vector<float> synthesize(const SoundRecipe& recipe, int sampleRate);

}  // namespace aisle::sdl
