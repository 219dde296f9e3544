#include "flow/flow_sounds.h"

#include <string>

#include "platform/assets.h"

namespace aisle {

void registerFlowSounds(Assets& assets) {
    // A dry, high click.
    assets.sounds.add(std::string(sounds::Tick),
                      SoundRecipe::chime({{0, 0.045, 1800, 1500, 0.45, 0.0},  //
                                          {0, 0.03, 900, 900, 0.25, 1.0}}));
    // C5, E5, G5, then C6 over G5: a little fanfare.
    assets.sounds.add(std::string(sounds::LevelComplete),
                      SoundRecipe::chime({{0, 0.2, 523.25, 523.25, 0.4, 0.6},
                                          {0.14, 0.2, 659.25, 659.25, 0.4, 0.6},
                                          {0.28, 0.2, 783.99, 783.99, 0.4, 0.6},
                                          {0.42, 0.6, 1046.5, 1046.5, 0.45, 0.6},
                                          {0.42, 0.6, 783.99, 783.99, 0.2, 0.3}}));
    // G4, E flat 4, then C4 sagging: falling, a little sad.
    assets.sounds.add(std::string(sounds::GameOver),
                      SoundRecipe::chime({{0, 0.35, 392.0, 392.0, 0.4, 0.8},
                                          {0.3, 0.35, 311.13, 311.13, 0.4, 0.8},
                                          {0.6, 0.8, 261.63, 246.94, 0.45, 0.8}}));
    // Cabin air: low engine tones (whole cycles of the 4-s loop), the third one slowly
    // swelling, over the rumble; it sits well under the effects.
    Hum cabin;
    cabin.seconds = 4.0;
    cabin.tones = {{55, 0.5, 0, 0}, {110, 0.3, 0, 0}, {165.25, 0.12, 0.25, 0.4}};
    cabin.tonesGain = 0.16;
    cabin.rumbleGain = 0.5;
    assets.sounds.add(std::string(sounds::CabinHum), SoundRecipe::loop(cabin, 0.35f));
}

}  // namespace aisle
