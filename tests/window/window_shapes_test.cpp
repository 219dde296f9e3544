// A tall phone-shaped window and the smallest one the game allows: level selection shows every
// flight's card and button inside the window, and flight 1 can be played to its end, the whole
// tray of food on screen.
#include "window/window_fixture.h"

namespace aisle::windowtest {
namespace {

struct Shape {
    int width, height;
};

std::string sizeArg(Shape s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

bool lockedGrey(int r, int g, int b) {  // a locked flight's card
    return r > 100 && r < 130 && g > 105 && g < 135 && b > 120 && b < 145;
}
bool navy(int r, int g, int b) {
    return r < 40 && g < 60 && b > 70 && b < 110;
}

void expectInside(const Blob& blob, const Image& img, const char* what) {
    EXPECT_GT(blob.count, 200u) << what << " not on screen";
    EXPECT_GT(blob.minX, 0) << what << " touches the left edge";
    EXPECT_GT(blob.minY, 0) << what << " touches the top edge";
    EXPECT_LT(blob.maxX, img.width - 1) << what << " touches the right edge";
    EXPECT_LT(blob.maxY, img.height - 1) << what << " touches the bottom edge";
}

class WindowShape : public WindowTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(WindowShape, LevelSelectionShowsEveryFlight) {
    const Shape s = GetParam();
    start({"--start-scene", "LevelSelection", "--window-size", sizeArg(s)});
    ASSERT_TRUE(waitForScene("LevelSelection"));
    const Image img = screenshotWhen("levels", [](const Image& i) {
        return find(i, orangeButton).count > 200 && find(i, lockedGrey).count > 200;
    });
    ASSERT_EQ(img.width, s.width);
    ASSERT_EQ(img.height, s.height);
    const Blob first = find(img, orangeButton);
    expectInside(first, img, "flight 1");
    const Blob locked = find(img, lockedGrey);
    expectInside(locked, img, "the locked flights");
    // Five columns: the cards span far more than one card's width on either side of the middle.
    EXPECT_LT(locked.minX, first.maxX);
    EXPECT_GT(locked.maxX - first.minX, 4 * (first.maxX - first.minX));
    // Back, Menu and How to play along the bottom.
    const Blob bottom = find(img, navy, 0, img.height * 3 / 4, img.width, img.height / 4);
    expectInside(bottom, img, "the bottom buttons");
}

TEST_P(WindowShape, FlightOneIsServedWithTheWholeTrayOnScreen) {
    const Shape s = GetParam();
    start({"--start-scene", "GamePlay", "--window-size", sizeArg(s)});
    ASSERT_TRUE(waitForScene("GamePlay"));
    walkFlightOneToItsServePanel();
    if (HasFatalFailure()) return;
    const Image panel =
        screenshotWhen("panel", [](const Image& img) { return juiceInTheTray(img).count > 150; });
    const Blob tray = find(panel, trayBeige);
    expectInside(tray, panel, "the tray");
    // The juice is the last of six items: it must lie in the window with the rest.
    const Blob juice = juiceInTheTray(panel);
    ASSERT_GT(juice.count, 150u) << "no juice in the tray";
    expectInside(juice, panel, "the juice");
    EXPECT_GT(juice.minX, tray.minX);
    EXPECT_LT(juice.maxX, tray.maxX + 20);
    // The passenger sits 90 design units above the middle of the panel.
    const float k = std::min(s.width / 1280.f, s.height / 720.f);
    const Point to{s.width / 2, s.height / 2 - static_cast<int>(90 * k)};
    drag(juice.centre(), to);
    EXPECT_TRUE(waitForScene("GameComplete", 25s));
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowShape, ::testing::Values(Shape{720, 1280}, Shape{640, 360}),
                         [](const auto& tc) {
                             return std::to_string(tc.param.width) + "x" +
                                    std::to_string(tc.param.height);
                         });

}  // namespace
}  // namespace aisle::windowtest
