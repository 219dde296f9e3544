#pragma once
// The audio device through SDL2_mixer: each sound of the engine's assets synthesised the first
// time it plays, then played on a free channel at its group's volume (positional ones through
// the mixer's position effect), the background loop on a channel of its own.
#include <memory>
#include <string>

#include "platform/assets.h"
#include "platform/audio.h"

namespace aisle::sdl {

// Opens the device; the sounds are made as they are first wanted, so `sounds` must outlive the
// output (the engine's do). Null when there is no usable device; `why` then says
// what went wrong, for the one line the game prints before running silent.
std::unique_ptr<AudioOutput> openMixerAudio(const Registry<SoundRecipe>& sounds, std::string& why);

}  // namespace aisle::sdl
