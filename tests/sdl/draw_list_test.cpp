// The draw list, built without a GPU: which shapes and elements it holds, in which order, and
// where the elements land on windows of two sizes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "platform/anim/figure_look.h"
#include "platform/anim/skeleton.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/install.h"
#include "platform/render.h"
#include "platform/sdl/draw_list.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace aisle::sdl {
namespace {

// Each test puts a few objects into an Engine, runs a frame and calls buildDrawList, then checks
// which shapes and interface elements came out, in what order, and with what pixels and colours.
// The scene lives in e and the result in list, which a later build fills anew. Pointers got from
// first() therefore serve only until the next build, and tests that build more than once look the
// element up again or keep a copy. The helpers make a mesh or an interface element in one call,
// and resize() repeats the screen, frame and build steps for another window.
class DrawListTest : public ::testing::Test {
  protected:
    // The subsystems must be in place before a test asks e.subsystem for Ui or Input.
    DrawListTest() { installSubsystems(e); }

    // Meshes made here are {1, 2, 1} before scaling, so a side lies 0.5 from the centre in x and
    // z, and 1 in y; the expected extents and the view tests rest on this.
    SceneObject& shape(const char* name, ShapeKind kind, Vec3 at, SceneObject* parent = nullptr) {
        SceneObject& o = e.createObject(name, parent);
        o.setLocalPosition(at);
        o.add<MeshShape>(kind, Vec3{1, 2, 1}, Color{0.5f, 0.5f, 0.5f, 1}, "metal");
        return o;
    }
    // The anchor names both a point of the parent and the point of the element that is set there,
    // with y going up. Anchor {1, 1} with at {-100, -50} puts the element's top-right corner 100
    // in and 50 down from the parent's top-right corner.
    SceneObject& element(SceneObject& parent, const char* name, Vec2 anchor, Vec2 at, Vec2 size) {
        SceneObject& o = e.createObject(name, &parent);
        addRect(o, anchor, at, size);
        return o;
    }
    std::vector<std::string> names(const std::vector<UiDraw>& ui) const {
        std::vector<std::string> out;
        // An entry whose object is gone becomes "?", so the comparison fails with a readable list
        // and no null is followed.
        for (const UiDraw& d : ui) out.push_back(d.object.get() ? d.object.get()->name() : "?");
        return out;
    }
    // The kind matters as well as the name, because one object can give several entries, such as a
    // track, a fill and a knob. The result points into list.ui.
    const UiDraw* first(UiKind kind, const char* name) const {
        for (const UiDraw& d : list.ui)
            if (d.kind == kind && d.object.get() && d.object.get()->name() == name) return &d;
        return nullptr;
    }
    void resize(int w, int h) {
        // The new size goes to the Ui before the frame, and the same numbers go to buildDrawList
        // after it, so that layout and pixels are worked out for one window.
        e.subsystem<Ui>()->setScreen({w, h});
        e.frame(1.0 / 60);
        buildDrawList(e, w, h, list);
    }

    Engine e;
    DrawList list;
};

TEST_F(DrawListTest, ShapesInSceneOrderWithWorldPlacementAndOnlyWhatIsShown) {
    SceneObject& a = shape("A", ShapeKind::Box, {1, 0, 0});
    a.setLocalScale({2, 2, 2});
    shape("Child", ShapeKind::Sphere, {0, 1, 0}, &a);
    // Two ways of not being shown: here the whole object is inactive, on the next line only its
    // mesh is disabled.
    shape("Hidden", ShapeKind::Box, {0, 0, 0}).setActive(false);
    shape("Off", ShapeKind::Cylinder, {0, 0, 0}).get<MeshShape>()->setEnabled(false);
    shape("B", ShapeKind::Capsule, {0, 0, 5});
    e.frame(1.0 / 60);

    buildDrawList(e, 1280, 720, list);
    ASSERT_EQ(list.shapes.size(), 3u);
    EXPECT_EQ(list.shapes[0].object.get()->name(), "A");
    EXPECT_EQ(list.shapes[1].object.get()->name(), "Child");
    EXPECT_EQ(list.shapes[2].object.get()->name(), "B");
    EXPECT_EQ(list.shapes[1].kind, ShapeKind::Sphere);
    // The child sits 1 up in a parent scaled by 2: 2 up in the world, twice the size.
    EXPECT_EQ(list.shapes[1].position, (Vec3{1, 2, 0}));
    // The mesh size {1, 2, 1} times the parent's scale of 2; the child has no scale of its own.
    EXPECT_EQ(list.shapes[1].extents, (Vec3{2, 4, 2}));
    EXPECT_EQ(list.shapes[0].shading, shadingFor("metal"));
    EXPECT_FALSE(list.view.hasCamera);  // no camera: only the interface is drawn
}

TEST_F(DrawListTest, TheFirstShownCameraAndLightSetTheView) {
    // The inactive camera is made first, so taking simply the first one would give 90. The right
    // answer is 50, and 70 would mean that a later camera had replaced it.
    SceneObject& off = e.createObject("OffCamera");
    off.add<Camera>().fieldOfView = 90;
    off.setActive(false);
    SceneObject& cam = e.createObject("Camera");
    cam.add<Camera>().fieldOfView = 50;
    cam.setPosition({0, 2, -3});
    e.createObject("Second").add<Camera>().fieldOfView = 70;
    SceneObject& sun = e.createObject("Sun");
    sun.add<Light>().ambient = 0.5f;
    e.frame(1.0 / 60);

    buildDrawList(e, 800, 600, list);
    EXPECT_TRUE(list.view.hasCamera);
    EXPECT_EQ(list.view.fieldOfView, 50);
    EXPECT_EQ(list.view.eye, (Vec3{0, 2, -3}));
    EXPECT_EQ(list.view.ambient, 0.5f);
    EXPECT_EQ(list.width, 800);
    EXPECT_EQ(list.height, 600);
}

// What the camera cannot see, and small scenery right beside it, is left out; people are drawn
// wherever their hips are in view.
TEST_F(DrawListTest, OnlyWhatTheCameraSeesIsDrawn) {
    SceneObject& cam = e.createObject("Camera");
    cam.add<Camera>().clearRadius = 2.5f;  // 60 degrees up and down, looking along +Z
    shape("Ahead", ShapeKind::Box, {0, 0, 10});
    shape("Behind", ShapeKind::Box, {0, 0, -10});
    shape("FarLeft", ShapeKind::Box, {-30, 0, 10});
    // At depth 10 the view is 10 * tan(30) * 1280 / 720 = 10.26 wide to each side, less than 10.9.
    // The box's back face, at depth 10.5, has 10.78, and its near side at x 10.4 falls within
    // that.
    shape("EdgeOfView", ShapeKind::Box, {10.9f, 0, 10});  // its centre just outside, a side in
    shape("Overhead", ShapeKind::Box, {0, 9, 10});
    // A corner of this box is in view: at depth 1 the view reaches x 1.03 and the box begins at
    // 0.7. What leaves it out is clearRadius, as its centre is only 1.3 from the eye.
    shape("BesideTheEye", ShapeKind::Box, {1.2f, 0, 0.5f});
    SceneObject& wall = shape("Wall", ShapeKind::Box, {1.2f, 0, 5});
    // It runs from z -5 to 15 and passes 1.1 from the eye, well inside the 2.5 of clearRadius.
    wall.get<MeshShape>()->size = {0.2f, 3, 20};  // near too, but big: stays
    for (auto [name, z] : {std::pair{"Seen", 6.f}, std::pair{"Unseen", -6.f}}) {
        SceneObject& person = e.createObject(name);
        person.setPosition({0, 0, z});
        Skeleton::build(person);
        person.add<FigureLook>().dress(Outfit{});
    }
    e.frame(1.0 / 60);

    buildDrawList(e, 1280, 720, list);
    // A figure is drawn as many shapes, so they are gathered under its one name; the set also
    // leaves the order out of this test.
    std::set<std::string> drawn;
    for (const ShapeDraw& d : list.shapes) {
        const SceneObject* o = d.object.get();
        while (o && o->parent()) o = o->parent();  // a figure's piece: its figure
        if (o) drawn.insert(o->name());
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"Ahead", "EdgeOfView", "Seen", "Wall"}));
}

TEST_F(DrawListTest, ElementsBackToFrontByCanvasOrderThenSceneOrder) {
    // The canvas with the higher order is made first, so scene order alone would put Overlay at
    // the back.
    SceneObject& top = e.createObject("Top");
    top.add<Canvas>(5);
    element(top, "Overlay", {0.5f, 0.5f}, {0, 0}, {200, 100}).add<Image>(Color{0, 0, 0, 0.5f});
    SceneObject& bottom = e.createObject("Bottom");
    bottom.add<Canvas>(0);
    // In pixels the panel covers x 340 to 940 and y 210 to 510. Title hangs from its top centre:
    // the top is 210 + 40 = 250 and the left side 640 - 200 = 440.
    SceneObject& panel = element(bottom, "Panel", {0.5f, 0.5f}, {0, 0}, {600, 300});
    panel.add<Image>(Color{1, 1, 1, 1});
    element(panel, "Title", {0.5f, 1}, {0, -40}, {400, 60}).add<Text>("Level 1");
    e.assets().pictures.add("Juice", {0x1F9C3});
    element(panel, "Juice", {0.5f, 0.5f}, {0, 0}, {80, 80}).add<Image>(Color{}, "juice");
    element(panel, "Logo", {0, 0}, {50, 50}, {80, 80}).add<Image>(Color{}, "logo");
    e.frame(1.0 / 60);

    buildDrawList(e, 1280, 720, list);
    EXPECT_EQ(names(list.ui),
              (std::vector<std::string>{"Panel", "Title", "Juice", "Logo", "Overlay"}));
    ASSERT_NE(first(UiKind::Picture, "Juice"), nullptr);  // picture names ignore case
    ASSERT_NE(first(UiKind::Picture, "Juice")->picture, nullptr);
    EXPECT_EQ(first(UiKind::Picture, "Juice")->picture->emoji, 0x1F9C3u);
    EXPECT_NE(first(UiKind::Rect, "Logo"), nullptr);  // no such picture: its colour only
    const UiDraw* title = first(UiKind::Text, "Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, "Level 1");
    // Pixels from the top left: the title's box is 40 below the panel's top edge, centred.
    EXPECT_EQ(title->rect, (PixelRect{440, 250, 400, 60}));
}

TEST_F(DrawListTest, TheCanvasScalesToTheWindow) {
    SceneObject& c = e.createObject("Canvas");
    auto& blended = c.add<Canvas>();
    blended.scale = Canvas::Scale::Blend;
    blended.match = 0.5f;
    auto& t = element(c, "Score", {1, 1}, {-100, -50}, {200, 60}).add<Text>("Score 10");
    t.fontSize = 30;

    resize(1280, 720);
    const UiDraw* at720 = first(UiKind::Text, "Score");
    ASSERT_NE(at720, nullptr);
    EXPECT_EQ(at720->rect, (PixelRect{980, 50, 200, 60}));
    EXPECT_FLOAT_EQ(at720->fontPixels, 30);

    resize(1920, 1080);  // the same shape, 1.5 times bigger
    // The build inside resize() has refilled the list, so the element is looked up again.
    const UiDraw* at1080 = first(UiKind::Text, "Score");
    ASSERT_NE(at1080, nullptr);
    // The numbers of the first window times 1.5: 980 becomes 1470, 50 becomes 75, 200 by 60
    // becomes 300 by 90, and the font goes from 30 to 45.
    EXPECT_NEAR(at1080->rect.x, 1470, 0.01);
    EXPECT_NEAR(at1080->rect.y, 75, 0.01);
    EXPECT_NEAR(at1080->rect.w, 300, 0.01);
    EXPECT_NEAR(at1080->rect.h, 90, 0.01);
    EXPECT_NEAR(at1080->fontPixels, 45, 0.01);

    resize(1000, 900);  // another shape: still the same distance from the top-right corner
    // The factor is asked of the canvas, so what is checked here is that place and font follow it,
    // not how width and height are blended.
    const float k = c.get<Canvas>()->scaleFactor({1000, 900});
    const UiDraw* odd = first(UiKind::Text, "Score");
    ASSERT_NE(odd, nullptr);
    EXPECT_NEAR(odd->rect.x + odd->rect.w, 1000 - 100 * k, 0.01);
    EXPECT_NEAR(odd->rect.y, 50 * k, 0.01);
    EXPECT_NEAR(odd->fontPixels, 30 * k, 0.01);
}

TEST_F(DrawListTest, RoundImagesAndRingsScaleWithTheCanvas) {
    SceneObject& c = e.createObject("Canvas");
    c.add<Canvas>();
    Image& ring = element(c, "Ring", {0, 0}, {40, 40}, {180, 180}).add<Image>(Color{1, 1, 1, 1});
    ring.round = true;
    ring.ring = 8;
    element(c, "Slab", {0, 0}, {300, 40}, {100, 60}).add<Image>(Color{1, 1, 1, 1});
    // Half the window in both directions gives a factor of 0.5: the radius, half of 180, goes from
    // 90 to 45 and the ring from 8 to 4.
    for (auto [w, h, k] : {std::tuple{1280, 720, 1.f}, std::tuple{640, 360, 0.5f}}) {
        resize(w, h);
        const UiDraw* r = first(UiKind::Rect, "Ring");
        ASSERT_NE(r, nullptr);
        EXPECT_NEAR(r->radius, 90 * k, 0.01) << w << "x" << h;
        EXPECT_NEAR(r->ring, 8 * k, 0.01) << w << "x" << h;
        const UiDraw* slab = first(UiKind::Rect, "Slab");
        ASSERT_NE(slab, nullptr);
        EXPECT_EQ(slab->radius, 0);  // plain images keep their corners and their inside
        EXPECT_EQ(slab->ring, 0);
    }
}

TEST_F(DrawListTest, ButtonsLookPressedAndDisabled) {
    SceneObject& c = e.createObject("Canvas");
    c.add<Canvas>();
    const Color face{0.2f, 0.6f, 1.0f, 1};
    SceneObject& play = element(c, "Play", {0.5f, 0.5f}, {0, 0}, {300, 80});
    play.add<Image>(face);
    play.add<Button>();
    // 200 below the centre, clear of Play, so the press in the middle of the window lands on Play
    // alone.
    SceneObject& locked = element(c, "Locked", {0.5f, 0.5f}, {0, -200}, {300, 80});
    locked.add<Image>(face);
    locked.add<Button>().interactable = false;
    element(locked, "Caption", {0.5f, 0.5f}, {0, 0}, {300, 80}).add<Text>("Level 2");
    e.frame(1.0 / 60);

    // Rebuilds the list at each call and returns a copy, so normal can still be compared after the
    // later builds.
    auto faceOf = [&](const char* name) {  // the last rectangle: a shadow may come first
        buildDrawList(e, 1280, 720, list);
        UiDraw last;
        for (const UiDraw& d : list.ui)
            if (d.kind == UiKind::Rect && d.object.get()->name() == name) last = d;
        return last;
    };
    const UiDraw normal = faceOf("Play");
    EXPECT_EQ(normal.color, face);
    EXPECT_GT(normal.radius, 0);

    // The middle of the window, which is the same point whether y is counted from the top or the
    // bottom. The frame that follows lets the button take the press before the list is built.
    e.subsystem<Input>()->pointerDown({640, 360});
    e.frame(1.0 / 60);
    const UiDraw pressed = faceOf("Play");
    EXPECT_LT(pressed.color.b, face.b);        // darker
    EXPECT_LT(pressed.rect.w, normal.rect.w);  // and pushed in

    const UiDraw disabled = faceOf("Locked");
    EXPECT_LT(disabled.color.a, 1);
    // The gap between blue and red tells how strong the colour is: 0.8 on the plain face, and 0
    // would be grey.
    EXPECT_LT(std::abs(disabled.color.b - disabled.color.r), std::abs(face.b - face.r));  // greyer
    // This reads the list that faceOf("Locked") has just built.
    const UiDraw* caption = first(UiKind::Text, "Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_LT(caption->color.a, 1);  // the caption fades with its button
}

TEST_F(DrawListTest, SlidersShowTheirFillAndADraggableOneItsKnob) {
    SceneObject& c = e.createObject("Canvas");
    c.add<Canvas>();
    // Centred in 1280, the bar runs from x 440 to 840. At 0.25 the fill is 100 wide, and the
    // knob's centre belongs at 540.
    SceneObject& bar = element(c, "Bar", {0.5f, 0.5f}, {0, 0}, {400, 20});
    bar.add<Image>(Color{0.2f, 0.2f, 0.2f, 1});
    bar.add<Slider>(0.f, 1.f, 0.25f).interactable = false;
    e.frame(1.0 / 60);

    buildDrawList(e, 1280, 720, list);
    std::vector<PixelRect> rects;
    for (const UiDraw& d : list.ui) rects.push_back(d.rect);
    ASSERT_EQ(rects.size(), 2u);  // track and fill, no knob
    EXPECT_FLOAT_EQ(rects[1].w, 100);

    // No frame runs between the change and the build: the knob depends on what the slider says
    // when the list is built.
    bar.get<Slider>()->interactable = true;
    buildDrawList(e, 1280, 720, list);
    ASSERT_EQ(list.ui.size(), 3u);
    EXPECT_NEAR(list.ui[2].rect.x + list.ui[2].rect.w / 2, 440 + 100, 0.01);  // at the value
}

}  // namespace
}  // namespace aisle::sdl
