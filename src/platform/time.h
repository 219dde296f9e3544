#pragma once
#include <cstdint>

namespace aisle {

// Frame time as the runtime sees it. Scaled time drives every wait of the game; unscaled time
// is what the trace reports.
struct Time {
    double time = 0;          // scaled seconds since start
    double deltaTime = 0;     // scaled seconds of this frame
    double unscaledTime = 0;  // real (or simulated) seconds since start
    double unscaledDeltaTime = 0;
    double fixedDeltaTime = 1.0 / 60.0;
    double timeScale = 1;
    std::uint64_t frameCount = 0;
};

}  // namespace aisle
