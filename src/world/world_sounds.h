#pragma once
// The sounds of the world: footsteps, four of each for every kind of ground so a walk does not
// repeat itself ("step_carpet_1" ... "step_carpet_4"), and the creak of a swinging door; and the
// mixer groups the game's sounds go through.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace aisle {
struct Assets;
class Audio;
}  // namespace aisle

namespace aisle::sounds {
inline constexpr std::string_view DoorCreak = "door_creak";
// The kinds of ground that have step sounds of their own.
inline constexpr std::array<std::string_view, 8> StepGrounds = {
    "carpet", "metal", "tiles", "grass", "gravel", "sand", "wood", "concrete"};
inline constexpr int StepVariations = 4;
// "step_<ground>_1" ... "step_<ground>_4" for one of StepGrounds; any other ground is a
// programming error (std::logic_error).
std::vector<std::string> stepClips(std::string_view ground);
}  // namespace aisle::sounds

namespace aisle::mixer {
inline constexpr std::string_view Effects = "Effects";  // the interface, doors, hits: the default
inline constexpr std::string_view Footsteps = "Footsteps";
inline constexpr std::string_view Ambience = "Ambience";  // the background loop
}  // namespace aisle::mixer

namespace aisle {
// Adds the world's sounds, with how they are made, to an engine's assets.
void registerWorldSounds(Assets& assets);
// Adds the mixer groups: "Effects" takes every sound that names no group, "Ambience" the loop.
void addMixerGroups(Audio& audio);
}  // namespace aisle
