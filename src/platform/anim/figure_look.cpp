/*
 * Builds a person from an outfit as a flat list of shapes, each placed in the space of one bone.
 * The dress() method works through small local helpers that append to `pieces`, and some of them
 * then set the viewing distance of the piece just appended. Lengths are written for the unscaled
 * standard skeleton and multiplied by `scale` as each piece is stored.
 */
#include "platform/anim/figure_look.h"

namespace aisle {

// Replaces any earlier list, so it can be called again for a new outfit. `scale` should match the
// one given to Skeleton::build, or the pieces no longer reach from joint to joint.
void FigureLook::dress(const Outfit& o, float scale) {
    using B = HumanBone;
    pieces.clear();
    const float w = o.build;
    auto add = [&](B bone, ShapeKind kind, Vec3 at, Vec3 size, Color c, const char* material) {
        pieces.push_back({bone, kind, at * scale, size * scale, c, material, {}, 0});
    };
    auto detail = [&](B bone, ShapeKind kind, Vec3 at, Vec3 size, Color c, const char* material) {
        add(bone, kind, at, size, c, material);
        pieces.back().within = kDetailDistance;
    };
    // Changes only the last piece, so it must directly follow the add it is meant for.
    auto second = [&]() { pieces.back().within = kSecondDistance; };
    // A limb piece hanging from its bone down to the next joint: the upper ones rounded at both
    // ends, the lower ones plain (the joint above is the upper piece's end, the hand or the foot
    // covers the one below), which keeps a person to few shapes.
    auto limb = [&](B bone, float length, float thick, Color c, const char* material) {
        // The added thickness puts the round ends beyond the joints: an upper arm 0.28 long and
        // 0.095 thick is 0.375 high, centred 0.14 below the shoulder.
        add(bone, ShapeKind::Capsule, {0, -length / 2, 0}, {thick, length + thick, thick}, c,
            material);
    };
    auto shin = [&](B bone, float length, float thick, Color c, const char* material) {
        add(bone, ShapeKind::Cylinder, {0, -length / 2, 0}, {thick, length, thick}, c, material);
        second();
    };
    const char* cloth = "fabric";

    add(B::Hips, ShapeKind::Sphere, {0, -0.01f, 0}, {0.32f * w, 0.2f, 0.21f * w}, o.bottom, cloth);
    add(B::Spine, ShapeKind::Cylinder, {0, 0.09f, 0}, {0.29f * w, 0.2f, 0.19f * w}, o.top, cloth);
    second();
    add(B::Chest, ShapeKind::Capsule, {0, 0.1f, 0}, {0.36f * w, 0.3f, 0.21f * w}, o.top, cloth);
    add(B::Chest, ShapeKind::Capsule, {0, 0.2f, 0}, {0.42f * w, 0.11f, 0.16f * w}, o.top, cloth);
    second();
    // The box's centre moves with `build` to stay at the chest's front: at 1 it spans 0.08 to 0.12
    // in depth, while the chest reaches 0.105.
    if (o.accent.a > 0)
        detail(B::Chest, ShapeKind::Box, {0, 0.17f, 0.1f * w}, {0.12f, 0.1f, 0.04f}, o.accent,
               cloth);
    detail(B::Neck, ShapeKind::Cylinder, {0, 0.04f, 0}, {0.09f, 0.1f, 0.09f}, o.skin, "skin");
    add(B::Head, ShapeKind::Sphere, {0, 0.11f, 0.01f}, {0.19f, 0.24f, 0.21f}, o.skin, "skin");
    detail(B::Head, ShapeKind::Sphere, {0, 0.1f, 0.1f}, {0.04f, 0.05f, 0.05f}, o.skin,
           "skin");  // nose
    // Hair is a little wider than the head and set back, which leaves the face clear. Short hair
    // spans heights 0.08 to 0.24, just over the head's top at 0.23.
    switch (o.hairStyle) {
        case HairStyle::Short:
            add(B::Head, ShapeKind::Sphere, {0, 0.16f, -0.012f}, {0.205f, 0.16f, 0.215f}, o.hair,
                cloth);
            break;
        case HairStyle::Long:
            add(B::Head, ShapeKind::Sphere, {0, 0.15f, -0.02f}, {0.215f, 0.19f, 0.22f}, o.hair,
                cloth);
            add(B::Head, ShapeKind::Capsule, {0, 0.03f, -0.07f}, {0.2f, 0.26f, 0.09f}, o.hair,
                cloth);
            break;
        case HairStyle::Bun:
            add(B::Head, ShapeKind::Sphere, {0, 0.16f, -0.012f}, {0.205f, 0.16f, 0.215f}, o.hair,
                cloth);
            add(B::Head, ShapeKind::Sphere, {0, 0.17f, -0.12f}, {0.1f, 0.1f, 0.1f}, o.hair, cloth);
            break;
        case HairStyle::Bald:
            break;
    }
    if (o.cap)
        add(B::Head, ShapeKind::Cylinder, {0, 0.225f, 0.0f}, {0.17f, 0.05f, 0.19f}, o.top, cloth);
    // Both sides share their numbers because no offset here has a sideways part. The limb lengths
    // repeat the rest offsets in skeleton.cpp (0.28, 0.25, 0.41, 0.41) and must change with them.
    for (bool left : {true, false}) {
        const B upper = left ? B::LeftUpperArm : B::RightUpperArm;
        const B lower = left ? B::LeftLowerArm : B::RightLowerArm;
        const B hand = left ? B::LeftHand : B::RightHand;
        limb(upper, 0.28f, 0.095f * w, o.top, cloth);
        shin(lower, 0.25f, 0.078f, o.shortSleeves ? o.skin : o.top,
             o.shortSleeves ? "skin" : cloth);
        detail(hand, ShapeKind::Sphere, {0, -0.05f, 0.005f}, {0.065f, 0.1f, 0.045f}, o.skin,
               "skin");
        const B thigh = left ? B::LeftUpperLeg : B::RightUpperLeg;
        const B lowerLeg = left ? B::LeftLowerLeg : B::RightLowerLeg;
        const B foot = left ? B::LeftFoot : B::RightFoot;
        limb(thigh, 0.41f, 0.145f * w, o.bottom, cloth);
        shin(lowerLeg, 0.41f, 0.11f, o.skirt ? o.skin : o.bottom, o.skirt ? "skin" : cloth);
        // The sole lies 0.07 below the ankle, which is ground level at rest: 0.95 - 0.06 - 0.41 -
        // 0.41 = 0.07.
        detail(foot, ShapeKind::Box, {0, -0.035f, 0.05f}, {0.095f, 0.07f, 0.23f}, o.shoes,
               "plastic");
    }
    if (o.skirt)
        add(B::Hips, ShapeKind::Cylinder, {0, -0.12f, 0}, {0.36f * w, 0.26f, 0.26f * w}, o.bottom,
            cloth);
}

}  // namespace aisle
