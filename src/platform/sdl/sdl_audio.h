#pragma once
// The audio device through SDL2_mixer: every sound of the engine's assets synthesised once at
// start, then played by name on a free channel, the background loop on a channel of its own.
#include <memory>
#include <string>

#include "platform/assets.h"
#include "platform/audio.h"

namespace aisle::sdl {

// Opens the device and makes the sounds. Null when there is no usable device; `why` then says
// what went wrong, for the one line the game prints before running silent.
std::unique_ptr<AudioOutput> openMixerAudio(const Registry<SoundRecipe>& sounds, std::string& why);

}  // namespace aisle::sdl
