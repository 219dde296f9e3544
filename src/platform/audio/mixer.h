#pragma once
// The mixer's small value types: a group a sound is routed through, one playing sound (a voice)
// as the output sees it, and where a positional sound is heard from.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/math.h"

namespace aisle {

// A mixer group by its place in the engine's Audio. The default one is none: the route the
// engine gives sounds that name no group of their own.
struct MixerGroupId {
    std::int32_t index = -1;
    explicit operator bool() const { return index >= 0; }
    friend bool operator==(MixerGroupId, MixerGroupId) = default;
};

// Where a sound is heard from, as SDL_mixer's position effect takes it: the angle in whole
// degrees clockwise from straight ahead (90 on the right, 180 behind), and the distance from 0
// (at the ear, full loudness) to 255 (as far as it goes, silent).
struct MixPosition {
    std::int16_t angle = 0;
    std::uint8_t distance = 0;
    friend bool operator==(MixPosition, MixPosition) = default;
};

// The position of a sound at `at` for a listener standing at `ear`, turned by `facing` (its +Z
// ahead, +X on its right). Within `minDistance` it is at full loudness; it fades linearly to
// silence at `maxDistance`.
MixPosition mixPosition(Vec3 ear, Quat facing, Vec3 at, float minDistance, float maxDistance);

using VoiceId = std::uint32_t;  // 0 is no voice

// One sound handed to the output to play.
struct Voice {
    VoiceId id = 0;
    std::string_view name;  // a sound of the engine's assets
    MixerGroupId group;     // its route; none: straight under the global volume
    float volume = 1;       // its own, under its group's
    bool loop = false;
    // Sounds of the scene (played by objects) hold still while the game is paused; the
    // interface's clicks do not.
    bool gameTime = false;
    std::optional<MixPosition> position;  // none: not positional, heard in the middle
};

}  // namespace aisle
