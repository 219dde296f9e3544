// People in the draw list: each piece on its bone where the bone is now, none for a bone the
// figure lacks, the small ones left out far from the eye, all as low-poly shapes.
#include <gtest/gtest.h>

#include "platform/anim/figure_look.h"
#include "platform/anim/skeleton.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/sdl/draw_list.h"

namespace aisle::sdl {
namespace {

TEST(FigureDraw, PiecesRideTheirBonesAndThinOutWithDistance) {
    Engine e;
    e.registerScene("S", [](Engine& en) {
        SceneObject& root = en.createObject("S");
        en.createObject("Camera", &root).add<Camera>();
        for (int i = 0; i < 2; ++i) {
            SceneObject& f = en.createObject(i == 0 ? "Whole" : "OneArmed", &root);
            f.setLocalPosition({0, 0, 3});
            Skeleton::build(f, 1, i == 0 ? BoneSet{} : BoneSet{HumanBone::LeftUpperArm});
            f.add<FigureLook>().dress(Outfit{});
        }
    });
    e.startWith("S");
    e.frame(1.0 / 60);
    SceneObject& whole = *e.find("Whole");
    const std::size_t pieces = whole.get<FigureLook>()->pieces.size();
    auto drawnOf = [](const DrawList& list, const SceneObject& figure) {
        std::size_t n = 0;
        for (const ShapeDraw& d : list.shapes)
            if (const SceneObject* o = d.object.get(); o && figure.isAncestorOf(*o)) {
                EXPECT_TRUE(d.lowPoly);
                ++n;
            }
        return n;
    };
    DrawList list;
    buildDrawList(e, 640, 360, list);
    EXPECT_EQ(drawnOf(list, whole), pieces);
    // Upper arm, forearm, hand of the left side are not there to draw.
    EXPECT_EQ(drawnOf(list, *e.find("OneArmed")), pieces - 3);

    // A raised right arm carries its hand piece up with it.
    SceneObject& hand = *whole.get<Skeleton>()->bone(HumanBone::RightHand);
    whole.get<Skeleton>()
        ->bone(HumanBone::RightUpperArm)
        ->setLocalRotation(Quat::axisAngle({0, 0, 1}, 3.14159265f));
    buildDrawList(e, 640, 360, list);
    bool handUp = false;
    for (const ShapeDraw& d : list.shapes)
        if (d.object.get() == &hand) handUp = d.position.y > 1.9f;
    EXPECT_TRUE(handUp);

    // Far down the cabin the smallest pieces go first, then the secondary ones.
    struct Case {
        float z;
        bool all;
    };
    for (Case c :
         {Case{3, true}, Case{kDetailDistance + 1, false}, Case{kSecondDistance + 1, false}}) {
        whole.setLocalPosition({0, 0, c.z});
        buildDrawList(e, 640, 360, list);
        const std::size_t n = drawnOf(list, whole);
        EXPECT_EQ(n == pieces, c.all) << c.z;
        EXPECT_GE(n, 8u) << c.z;  // head, hair, trunk, upper limbs stay
    }
    whole.setLocalPosition({0, 0, kDetailDistance + 1});
    buildDrawList(e, 640, 360, list);
    const std::size_t mid = drawnOf(list, whole);
    whole.setLocalPosition({0, 0, kSecondDistance + 1});
    buildDrawList(e, 640, 360, list);
    EXPECT_LT(drawnOf(list, whole), mid);
}

}  // namespace
}  // namespace aisle::sdl
