#pragma once
// The grounds the game's people walk on, as step surfaces: which names pick each, the step
// sounds it plays (through the "Footsteps" group) and, for sand, the footprint it leaves.
// Made once per scene build and shared by every foot in it.
#include <memory>
#include <vector>

namespace aisle {
class AudioSurface;
class Engine;
}  // namespace aisle

namespace aisle::content {

struct StepSurfaces {
    std::shared_ptr<AudioSurface> fallback;  // played when nothing else matches
    std::vector<std::shared_ptr<AudioSurface>> custom;
};

// The cabin: carpet in the aisle, the galley's metal floor, the vinyl under the seats; carpet
// otherwise.
StepSurfaces cabinSteps(Engine& e);
// The training ground: the yard's grass, gravel and sand (footprints in the sand), the hangar's
// concrete, wood and metal floors; concrete otherwise.
StepSurfaces trainingSteps(Engine& e);

// Seconds a footprint in the sand stays.
inline constexpr float kFootprintSeconds = 8;

}  // namespace aisle::content
