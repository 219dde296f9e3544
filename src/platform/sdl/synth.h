#pragma once
// The game's sounds, made by our own code at start-up: mono float samples in -1..1. Nothing is
// loaded from disk, so there is nothing to ship or to go missing.
#include <string_view>
#include <vector>

namespace aisle::sdl {

// The samples of one of the names in aisle::soundNames(), at the given rate. The cabin hum is
// made to loop without a click at its seam. Unknown names give no samples.
std::vector<float> synthesize(std::string_view name, int sampleRate);

}  // namespace aisle::sdl
