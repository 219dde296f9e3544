// Layout: anchors, pivot, anchored position and size give the screen rectangle; the canvas
// scales the reference resolution to the screen; the object's transform stays the truth, so an
// element moved to a screen point sits at that point.
#include <cmath>

#include "ui_fixture.h"

namespace aisle {
namespace {

using uitest::UiTest;

// Compares edges within a hundredth of a pixel to allow for float rounding. The assertion on a
// missing rectangle leaves only this helper, so the calling test goes on after it fails.
void expectRect(const std::optional<Rect>& got, Rect want) {
    ASSERT_TRUE(got.has_value());
    EXPECT_NEAR(got->min.x, want.min.x, 0.01f);
    EXPECT_NEAR(got->min.y, want.min.y, 0.01f);
    EXPECT_NEAR(got->max.x, want.max.x, 0.01f);
    EXPECT_NEAR(got->max.y, want.max.y, 0.01f);
}

// Anchors are fractions of the parent, the pivot is a fraction of the element itself, and the size
// is added to the span between the anchors. The expected rectangle is in pixels of a 1280 by 720
// screen, counted from the bottom-left.
struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    Rect want;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class Layout : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layout, ScreenRectangleFollowsAnchorsPivotAndSize) {
    const LayoutCase& c = GetParam();
    SceneObject& o = e.createObject("Element", canvas);
    auto& r = o.add<RectTransform>();
    r.setAnchors(c.anchorMin, c.anchorMax);
    r.setPivot(c.pivot);
    r.setSizeDelta(c.sizeDelta);
    r.setAnchoredPosition(c.anchored);
    expectRect(r.screenRect(), c.want);
    // The position must read back as it was set, whatever the anchors and pivot, including when
    // the anchors span the whole parent.
    EXPECT_NEAR(r.anchoredPosition().x, c.anchored.x, 0.01f);
    EXPECT_NEAR(r.anchoredPosition().y, c.anchored.y, 0.01f);
}

// Centred puts the pivot at (640, 360) and takes off half of 200 by 100, giving (540, 310). In
// StretchedWithInset the anchors span 1280 and the size of -20 leaves 1260, so 10 pixels stay free
// on each side. The pivot (0, 1) of OffCentrePivot is the top-left corner, so the element hangs
// right and down from the middle.
INSTANTIATE_TEST_SUITE_P(
    Ui, Layout,
    ::testing::Values(
        LayoutCase{"Centred",
                   {.5f, .5f},
                   {.5f, .5f},
                   {.5f, .5f},
                   {0, 0},
                   {200, 100},
                   {{540, 310}, {740, 410}}},
        LayoutCase{
            "BottomLeftCorner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {{10, 20}, {110, 70}}},
        LayoutCase{"TopRightCorner",
                   {1, 1},
                   {1, 1},
                   {1, 1},
                   {-10, -10},
                   {100, 50},
                   {{1170, 660}, {1270, 710}}},
        LayoutCase{"StretchedWithInset",
                   {0, 0},
                   {1, 1},
                   {.5f, .5f},
                   {0, 0},
                   {-20, -20},
                   {{10, 10}, {1270, 710}}},
        LayoutCase{
            "BarAlongTheBottom", {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 80}, {{0, 0}, {1280, 80}}},
        LayoutCase{"OffCentrePivot",
                   {.5f, .5f},
                   {.5f, .5f},
                   {0, 1},
                   {0, 0},
                   {100, 100},
                   {{640, 260}, {740, 360}}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(UiTest, ChildrenLayOutInTheirParentAndPlainObjectsFillIt) {
    SceneObject& panel = e.createObject("Panel", canvas);
    addRect(panel, {0, 0}, {100, 100}, {400, 200});  // (100,100)-(500,300)
    SceneObject& corner = e.createObject("Corner", &panel);
    // The pivot starts out equal to the anchor, so the element's top-right corner meets the
    // panel's at (500, 300) and its 50 by 50 reaches back to (450, 250).
    addRect(corner, {1, 1}, {0, 0}, {50, 50});
    expectRect(screenRectOf(corner), {{450, 250}, {500, 300}});
    SceneObject& group = e.createObject("Group", &panel);  // no rectangle of its own
    expectRect(screenRectOf(group), {{100, 100}, {500, 300}});
    SceneObject& inGroup = e.createObject("InGroup", &group);
    // Stretches over the group, which passes on the panel's rectangle, so layout works through a
    // plain object in between.
    addStretchedRect(inGroup);
    expectRect(screenRectOf(inGroup), {{100, 100}, {500, 300}});

    SceneObject& loose = e.createObject("Loose");  // on no canvas
    addRect(loose, {0, 0}, {0, 0}, {10, 10});
    EXPECT_FALSE(screenRectOf(loose).has_value());
}

TEST_F(UiTest, ABiggerScreenScalesTheCanvasAndKeepsAnchoredPositions) {
    SceneObject& middle = element("Middle", {640, 360}, {200, 100});
    SceneObject& corner = e.createObject("Corner", canvas);
    addRect(corner, {1, 1}, {-10, -10}, {100, 50});

    ui->setScreen({1920, 1080});
    EXPECT_FLOAT_EQ(canvas->get<Canvas>()->scaleFactor(), 1.5f);
    // At scale 1.5 the centre (640, 360) moves to (960, 540) and the half size grows to 150 by 75.
    expectRect(screenRectOf(middle), {{810, 465}, {1110, 615}});
    expectRect(screenRectOf(corner), {{1755, 990}, {1905, 1065}});
    // Anchored positions stay in the units of the design: the gap to the edge is 15 screen pixels
    // here, yet it still reads as -10.
    EXPECT_NEAR(corner.get<RectTransform>()->anchoredPosition().x, -10, 0.01f);

    // Another shape scales by the tighter side, so the whole design fits; the corner element
    // stays in its corner and a centred one in the middle.
    SceneObject& centred = e.createObject("Centred", canvas);
    addRect(centred, {.5f, .5f}, {0, 0}, {200, 100});
    struct Shape {
        Screen screen;
        float scale;
    };
    // The scale is the smaller of width / 1280 and height / 720. For 720 by 1280 that is 0.5625
    // against about 1.78, so the width decides.
    for (Shape s : {Shape{{2560, 720}, 1}, Shape{{720, 1280}, 0.5625f}, Shape{{640, 360}, 0.5f}}) {
        ui->setScreen(s.screen);
        const float k = s.scale, w = float(s.screen.width), h = float(s.screen.height);
        EXPECT_FLOAT_EQ(canvas->get<Canvas>()->scaleFactor(), k);
        // The corner element is 100 by 50 and sits 10 in from both edges, so its far sides lie 110
        // and 60 design units from the screen's corner.
        expectRect(screenRectOf(corner), {{w - 110 * k, h - 60 * k}, {w - 10 * k, h - 10 * k}});
        expectRect(screenRectOf(centred),
                   {{w / 2 - 100 * k, h / 2 - 50 * k}, {w / 2 + 100 * k, h / 2 + 50 * k}});
    }

    EXPECT_THROW(ui->setScreen({0, 720}), std::invalid_argument);
    // The refused size leaves the last one from the loop in force.
    EXPECT_EQ(ui->screen(), (Screen{640, 360}));
}

TEST_F(UiTest, AnElementMovedToAScreenPointSitsThere) {
    ui->setScreen({1920, 1080});
    SceneObject& item = element("Item", {100, 100}, {80, 80});
    // The position is in screen pixels and is not scaled again, but the size is: 80 becomes 120,
    // so the element reaches 60 to each side of (300, 200).
    item.setPosition({300, 200, 0});  // what a dragged item does with the finger's position
    expectRect(screenRectOf(item), {{240, 140}, {360, 260}});
}

TEST_F(UiTest, ACanvasSitsAtTheScreenCornerWhereverItsParentIs) {
    SceneObject& level = e.createObject("Level3");
    level.setPosition({5, -3, 12});
    // If the parent's offset or scale reached the canvas, the element below would be shifted or
    // doubled in size. It is expected exactly where a canvas without a parent would put it.
    level.setLocalScale({2, 2, 2});
    SceneObject& c = e.createObject("Canvas", &level);
    c.add<Canvas>();
    SceneObject& o = e.createObject("Demand", &c);
    addRect(o, {0, 0}, {10, 20}, {100, 50});
    expectRect(screenRectOf(o), {{10, 20}, {110, 70}});
}

}  // namespace
}  // namespace aisle
