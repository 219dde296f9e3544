#pragma once
// Key-framed clips of a humanoid: per bone, local rotations relative to the bone's rest pose,
// and the hips' offset from their rest place. Sampled with interpolation between keys (slerp
// for rotations, straight lines for the hips), and poses mix by weight for cross-fades and
// blends.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/skeleton.h"
#include "platform/math.h"

namespace aisle {

struct RotationKey {
    float time = 0;  // seconds from the clip's start
    Quat rotation;
};

struct PositionKey {
    float time = 0;
    Vec3 position;
};

struct BoneTrack {
    HumanBone bone = HumanBone::Hips;
    std::vector<RotationKey> keys;  // by time
};

struct Clip {
    std::string name;
    float length = 1;  // seconds of one play-through
    std::vector<BoneTrack> tracks;
    std::vector<PositionKey> hips;  // empty: the hips stay in place
};
using ClipPtr = std::shared_ptr<const Clip>;

// Every bone's local rotation relative to rest, and the hips' offset. Bones a clip has no track
// for stay at rest.
struct Pose {
    std::array<Quat, kHumanBoneCount> rotation{};
    Vec3 hips{};
};

Quat slerp(Quat a, Quat b, float t);
// Normalised straight mix along the shorter way round: cheap, and fine for weights.
Quat nlerp(Quat a, Quat b, float t);

Quat sampleRotation(const std::vector<RotationKey>& keys, float time);
Vec3 samplePosition(const std::vector<PositionKey>& keys, float time);
// The clip at `time` seconds (held at its ends outside 0 .. length).
void sampleClip(const Clip& clip, float time, Pose& out);
// Moves `into` towards `other` by weight (0: unchanged, 1: other).
void mixPose(Pose& into, const Pose& other, float weight);

}  // namespace aisle
