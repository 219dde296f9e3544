#pragma once
// A humanoid skeleton: a fixed set of bone ids, each bone an ordinary scene object of the
// figure's hierarchy (so parenting, find by name and hanging things under a hand work as for any
// object). A figure may lack bones; asking for one it lacks gives null.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace aisle {

enum class HumanBone : std::uint8_t {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
};
inline constexpr std::size_t kHumanBoneCount = 17;

constexpr std::size_t boneIndex(HumanBone b) {
    return static_cast<std::size_t>(b);
}
constexpr HumanBone boneAt(std::size_t i) {
    return static_cast<HumanBone>(i);
}
// The object name a bone gets ("Hips", "LeftLowerArm" ...).
std::string_view boneName(HumanBone b);
std::optional<HumanBone> boneNamed(std::string_view name);
// The bone above it; none for the hips.
std::optional<HumanBone> boneParent(HumanBone b);
// Where a bone sits in its parent when standing at rest (metres, for a figure 1.75 m tall; the
// hips relative to the figure's own object, at the feet). Arms hang at the sides.
Vec3 restOffset(HumanBone b);

// A set of bones, one bit each.
class BoneSet {
  public:
    constexpr BoneSet() = default;
    constexpr BoneSet(std::initializer_list<HumanBone> bones) {
        for (HumanBone b : bones) bits_ |= bit(b);
    }
    constexpr bool has(HumanBone b) const { return (bits_ & bit(b)) != 0; }
    constexpr void add(HumanBone b) { bits_ |= bit(b); }
    constexpr bool empty() const { return bits_ == 0; }

  private:
    static constexpr std::uint32_t bit(HumanBone b) { return 1u << boneIndex(b); }
    std::uint32_t bits_ = 0;
};

class Skeleton : public Component {
  public:
    // The bone's scene object; null when the figure has none (or it was destroyed).
    SceneObject* bone(HumanBone b) const { return bones_[boneIndex(b)].get(); }
    bool has(HumanBone b) const { return bone(b) != nullptr; }
    // Makes `object` the bone and takes its current local placement as the rest pose.
    void setBone(HumanBone b, SceneObject& object);
    Vec3 restPosition(HumanBone b) const { return rest_[boneIndex(b)].position; }
    Quat restRotation(HumanBone b) const { return rest_[boneIndex(b)].rotation; }
    // Takes as bones the descendants named like them ("Hips", "Spine" ...), wherever they hang.
    void bindByName();
    // The figure's size against the standard 1.75 m: clips' hips offsets are scaled by it.
    float scale() const { return scale_; }
    void setScale(float s) { scale_ = s; }

    // Makes the standard hierarchy of bones under `figure` (scaled by `scale`, 1 for 1.75 m) and
    // a skeleton on it. Bones in `without` are left out together with every bone below them.
    static Skeleton& build(SceneObject& figure, float scale = 1, BoneSet without = {});

  private:
    struct Rest {
        Vec3 position;
        Quat rotation;
    };
    std::array<ObjectRef, kHumanBoneCount> bones_{};
    std::array<Rest, kHumanBoneCount> rest_{};
    float scale_ = 1;
};

}  // namespace aisle
