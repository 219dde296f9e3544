#pragma once
// The clips every person of the game shares, as key frames written here: standing, walking,
// running, crouching, jumping and falling, rolling, two melee sets, blocking, being hit, dying
// and getting up, sitting and the attendant's serving gesture. Bone rotations are relative to
// the standing rest pose with the arms at the sides.
#include <array>
#include <vector>

#include "platform/anim/clip.h"

namespace aisle {

// Body speeds the locomotion clips are made for (m/s): played at these speeds the planted foot
// stays where it is on the floor.
inline constexpr float kWalkSpeed = 1.5f;
inline constexpr float kRunSpeed = 3.0f;  // the game's walking pace: a brisk trot
inline constexpr float kSprintSpeed = 5.5f;
inline constexpr float kCrouchSpeed = 1.0f;

struct HumanoidClips {
    ClipPtr idle, walk, run, sprint, crouchIdle, crouchWalk;
    ClipPtr jump, fall, land, roll;
    std::array<ClipPtr, 3> blade;  // slash right, backhand, overhead chop
    std::array<ClipPtr, 3> fists;  // jab, cross, hook
    ClipPtr block, hitLight, hitMedium, hitHeavy, recoil, death, getUpFront, getUpBack;
    ClipPtr sit, sitLookAround, sitStretch, serve;
    std::vector<ClipPtr> all() const;
};

HumanoidClips makeHumanoidClips();

}  // namespace aisle
