/*
 * Samples keyed animation clips into poses and mixes poses. sampleClip() finds, for each track,
 * the keys around a time and interpolates between them: slerp for rotations, a straight line for
 * the hips position. mixPose() then combines two finished poses bone by bone with nlerp.
 */
#include "platform/anim/clip.h"

#include <algorithm>
#include <cmath>

namespace aisle {

namespace {

float dot(Quat a, Quat b) {
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}

// The segment [i, i + 1] holding `time` and how far along it is; keys are sorted by time.
template <class Key>
std::pair<std::size_t, float> locate(const std::vector<Key>& keys, float time) {
    // `keys` must not be empty. Outside their range the end key is held with fraction 0. For keys
    // at 0, 1 and 3, time 2 finds the key at 3 and steps back one: i = 1, fraction 0.5.
    if (time <= keys.front().time) return {0, 0.f};
    if (time >= keys.back().time) return {keys.size() - 1, 0.f};
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Key& k) { return t < k.time; });
    const auto i = static_cast<std::size_t>(it - keys.begin()) - 1;
    const float span = keys[i + 1].time - keys[i].time;
    return {i, span > 0 ? (time - keys[i].time) / span : 0.f};
}

}  // namespace

Quat nlerp(Quat a, Quat b, float t) {
    // q and -q are the same rotation; flipping one keeps the mix on the shorter arc.
    if (dot(a, b) < 0) b = {-b.w, -b.x, -b.y, -b.z};
    const float s = 1 - t;
    return Quat{a.w * s + b.w * t, a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t}
        .normalized();
}

Quat slerp(Quat a, Quat b, float t) {
    float d = dot(a, b);
    if (d < 0) {
        b = {-b.w, -b.x, -b.y, -b.z};
        d = -d;
    }
    if (d > 0.9995f) return nlerp(a, b, t);  // nearly the same: the straight mix is exact enough
    const float theta = std::acos(d);
    const float sa = std::sin((1 - t) * theta), sb = std::sin(t * theta);
    // The near-equal case has returned above, which keeps theta away from 0 and this from dividing
    // by zero.
    const float inv = 1 / std::sin(theta);
    return {(a.w * sa + b.w * sb) * inv, (a.x * sa + b.x * sb) * inv, (a.y * sa + b.y * sb) * inv,
            (a.z * sa + b.z * sb) * inv};
}

Quat sampleRotation(const std::vector<RotationKey>& keys, float time) {
    if (keys.empty()) return {};
    const auto [i, f] = locate(keys, time);
    // Fraction 0 may mean the last key, where keys[i + 1] would be past the end.
    if (f <= 0) return keys[i].rotation;
    return slerp(keys[i].rotation, keys[i + 1].rotation, f);
}

Vec3 samplePosition(const std::vector<PositionKey>& keys, float time) {
    if (keys.empty()) return {};
    const auto [i, f] = locate(keys, time);
    if (f <= 0) return keys[i].position;
    return keys[i].position + (keys[i + 1].position - keys[i].position) * f;
}

void sampleClip(const Clip& clip, float time, Pose& out) {
    // `out` is reused between steps, so bones without a track in this clip must not keep an
    // earlier rotation.
    out.rotation.fill(Quat{});
    for (const BoneTrack& track : clip.tracks)
        out.rotation[boneIndex(track.bone)] = sampleRotation(track.keys, time);
    out.hips = samplePosition(clip.hips, time);
}

void mixPose(Pose& into, const Pose& other, float weight) {
    if (weight <= 0) return;
    if (weight >= 1) {
        into = other;
        return;
    }
    for (std::size_t i = 0; i < kHumanBoneCount; ++i)
        into.rotation[i] = nlerp(into.rotation[i], other.rotation[i], weight);
    into.hips = into.hips + (other.hips - into.hips) * weight;
}

}  // namespace aisle
