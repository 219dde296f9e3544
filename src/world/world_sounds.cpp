#include "world/world_sounds.h"

#include <algorithm>
#include <stdexcept>

#include "platform/assets.h"
#include "platform/audio.h"

namespace aisle {

namespace sounds {
std::vector<std::string> stepClips(std::string_view ground) {
    if (std::find(StepGrounds.begin(), StepGrounds.end(), ground) == StepGrounds.end())
        throw std::logic_error("no step sounds for \"" + std::string(ground) + "\"");
    std::vector<std::string> clips;
    for (int i = 1; i <= StepVariations; ++i)
        clips.push_back("step_" + std::string(ground) + "_" + std::to_string(i));
    return clips;
}
}  // namespace sounds

namespace {

// One step on a kind of ground; `v` (0 ... 3) tilts the pitch, the timing and the noise a little
// so the four of a ground are heard as the same floor, not the same sample.
SoundRecipe step(std::string_view ground, int v) {
    const double p = 1 + (v - 1.5) * 0.05;  // pitch
    const auto seed = static_cast<std::uint32_t>(17 + v * 101);
    SoundRecipe r;
    if (ground == "carpet") {
        // A soft, low thud: the heel into pile, nothing bright.
        r.notes = {{0, 0.12, 95 * p, 55 * p, 0.42, 0}};
        r.noises = {{0, 0.09, 0.22, 40, 500, 0.006, 5, 0, seed}};
    } else if (ground == "metal") {
        // A clank that rings on: a sharp hit over partials that are not in tune with each other.
        r.notes = {{0, 0.5, 620 * p, 612 * p, 0.2, 0.3},
                   {0, 0.42, 1583 * p, 1580 * p, 0.14, 0},
                   {0, 0.3, 2711 * p, 2705 * p, 0.08, 0}};
        r.noises = {{0, 0.035, 0.42, 900, 9000, 0.0008, 6, 0, seed}};
    } else if (ground == "tiles") {
        // A hard, dry click with a short knock under it.
        r.notes = {{0, 0.05, 1900 * p, 1750 * p, 0.16, 0.2}, {0, 0.06, 230 * p, 180 * p, 0.22, 0}};
        r.noises = {{0, 0.045, 0.5, 1500, 10000, 0.0005, 7, 0, seed}};
    } else if (ground == "grass") {
        // A swish of blades with a few snaps in it, no thud.
        r.noises = {{0, 0.2, 0.35, 1400, 7000, 0.03, 3, 0, seed},
                    {0.01, 0.16, 0.18, 2000, 8000, 0.001, 2, 8, seed + 1}};
    } else if (ground == "gravel") {
        // A crunch: many small stones cracking over a dull push.
        r.notes = {{0, 0.08, 80 * p, 50 * p, 0.22, 0}};
        r.noises = {{0, 0.24 * p, 0.6, 300, 6000, 0.001, 2.5, 24, seed}};
    } else if (ground == "sand") {
        // A soft, muffled crunch: fine grains giving way.
        r.noises = {{0, 0.2 * p, 0.4, 150, 2500, 0.002, 3, 14, seed},
                    {0, 0.16, 0.2, 100, 1200, 0.012, 4, 0, seed + 1}};
    } else if (ground == "wood") {
        // A hollow knock: a low body tone with its overtone, and the board's tap.
        r.notes = {{0, 0.14, 210 * p, 188 * p, 0.38, 1}, {0, 0.1, 430 * p, 418 * p, 0.16, 0.5}};
        r.noises = {{0, 0.03, 0.28, 400, 4000, 0.0008, 6, 0, seed}};
    } else {  // concrete
        // A dull, short tap.
        r.notes = {{0, 0.07, 140 * p, 90 * p, 0.28, 0}};
        r.noises = {{0, 0.07, 0.42, 200, 3500, 0.0008, 6, 0, seed}};
    }
    return r;
}

// A hinge creaking: a wavering, rough tone that rises, sags and rises again, over a hiss.
SoundRecipe creak() {
    SoundRecipe r;
    const double path[] = {380, 450, 520, 470, 430, 500, 580, 540, 610, 560, 500};
    const double step = 0.08;
    for (std::size_t i = 0; i + 1 < std::size(path); ++i)
        r.notes.push_back({double(i) * step, step * 1.6, path[i], path[i + 1], 0.16, 1});
    r.noises = {{0, 0.9, 0.06, 600, 3000, 0.05, 1.5, 0, 7}};
    return r;
}

}  // namespace

void registerWorldSounds(Assets& assets) {
    for (std::string_view ground : sounds::StepGrounds) {
        const std::vector<std::string> clips = sounds::stepClips(ground);
        for (int v = 0; v < sounds::StepVariations; ++v)
            assets.sounds.add(clips[std::size_t(v)], step(ground, v));
    }
    assets.sounds.add(std::string(sounds::DoorCreak), creak());
}

void addMixerGroups(Audio& audio) {
    audio.setDefaultGroup(audio.addGroup(std::string(mixer::Effects)));
    audio.addGroup(std::string(mixer::Footsteps));
    audio.setLoopGroup(audio.addGroup(std::string(mixer::Ambience)));
}

}  // namespace aisle
