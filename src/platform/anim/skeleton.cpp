/*
 * Defines the standard humanoid in one table of names, parents and rest offsets, and ties bones to
 * scene objects. A figure gets its bones either from build(), which creates the objects, or from
 * bindByName(), which finds existing ones. Both go through setBone(), which also records the rest
 * pose.
 */
#include "platform/anim/skeleton.h"

#include <string>

#include "platform/engine.h"

namespace aisle {

namespace {

// One row per bone, looked up by boneIndex(), so the rows must keep the order of HumanBone.
struct BoneInfo {
    std::string_view name;
    std::optional<HumanBone> parent;
    Vec3 rest;
};

using B = HumanBone;
// Parents come before their children, so building in this order always finds the parent.
constexpr std::array<BoneInfo, kHumanBoneCount> kBones{{
    {"Hips", std::nullopt, {0, 0.95f, 0}},
    {"Spine", B::Hips, {0, 0.10f, 0}},
    {"Chest", B::Spine, {0, 0.17f, 0}},
    {"Neck", B::Chest, {0, 0.22f, 0}},
    {"Head", B::Neck, {0, 0.09f, 0}},
    {"LeftUpperArm", B::Chest, {-0.19f, 0.17f, 0}},
    {"LeftLowerArm", B::LeftUpperArm, {0, -0.28f, 0}},
    {"LeftHand", B::LeftLowerArm, {0, -0.25f, 0}},
    {"RightUpperArm", B::Chest, {0.19f, 0.17f, 0}},
    {"RightLowerArm", B::RightUpperArm, {0, -0.28f, 0}},
    {"RightHand", B::RightLowerArm, {0, -0.25f, 0}},
    {"LeftUpperLeg", B::Hips, {-0.10f, -0.06f, 0}},
    {"LeftLowerLeg", B::LeftUpperLeg, {0, -0.41f, 0}},
    {"LeftFoot", B::LeftLowerLeg, {0, -0.41f, 0}},
    {"RightUpperLeg", B::Hips, {0.10f, -0.06f, 0}},
    {"RightLowerLeg", B::RightUpperLeg, {0, -0.41f, 0}},
    {"RightFoot", B::RightLowerLeg, {0, -0.41f, 0}},
}};

}  // namespace

std::string_view boneName(HumanBone b) {
    return kBones[boneIndex(b)].name;
}

std::optional<HumanBone> boneNamed(std::string_view name) {
    for (std::size_t i = 0; i < kHumanBoneCount; ++i)
        if (kBones[i].name == name) return boneAt(i);
    return std::nullopt;
}

std::optional<HumanBone> boneParent(HumanBone b) {
    return kBones[boneIndex(b)].parent;
}

Vec3 restOffset(HumanBone b) {
    return kBones[boneIndex(b)].rest;
}

// The rest pose is read at this moment, so place the object first; moving it later leaves the rest
// pose as it was.
void Skeleton::setBone(HumanBone b, SceneObject& o) {
    bones_[boneIndex(b)] = o.ref();
    rest_[boneIndex(b)] = {o.localPosition(), o.localRotation()};
}

void Skeleton::bindByName() {
    std::vector<SceneObject*> pending{&object()};
    while (!pending.empty()) {
        SceneObject* o = pending.back();
        pending.pop_back();
        // The figure's own object is skipped even if it bears a bone's name. The first match wins,
        // and bones already bound are kept.
        if (o != &object())
            if (auto b = boneNamed(o->name()); b && !has(*b)) setBone(*b, *o);
        // Pushed in reverse so that the first child is popped first, giving a depth-first walk in
        // child order.
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
            pending.push_back(*it);
    }
}

Skeleton& Skeleton::build(SceneObject& figure, float scale, BoneSet without) {
    Engine& e = figure.engine();
    Skeleton& s = figure.add<Skeleton>();
    s.setScale(scale);
    for (std::size_t i = 0; i < kHumanBoneCount; ++i) {
        const HumanBone b = boneAt(i);
        if (without.has(b)) continue;
        const auto parent = boneParent(b);
        // Null when the parent was left out, so leaving out Chest also drops Neck, Head and both
        // arms.
        SceneObject* above = parent ? s.bone(*parent) : &figure;
        if (!above) {  // its parent was left out: so is it
            without.add(b);
            continue;
        }
        SceneObject& o = e.createObject(std::string(boneName(b)), above);
        // Must come before setBone(), which stores this position as the rest pose.
        o.setLocalPosition(kBones[i].rest * scale);
        s.setBone(b, o);
    }
    return s;
}

}  // namespace aisle
