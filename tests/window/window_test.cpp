// A player's first minutes, in the real window: the menu's play button, walking to the first
// passenger with the keys or the on-screen stick, serving the juice with the mouse, and a window
// that changes size.
#include "window/window_fixture.h"

namespace aisle::windowtest {
namespace {

TEST_F(WindowTest, PlayOnTheMainMenuLeadsToLevelSelection) {
    start({"--start-scene", "MainMenu"});
    ASSERT_TRUE(waitForScene("MainMenu"));
    std::this_thread::sleep_for(500ms);
    const Blob play = find(screenshot("menu"), orangeButton);
    ASSERT_GT(play.count, 5000u) << "no play button on the menu";
    click(play.centre());
    ASSERT_TRUE(waitForScene("LevelSelection", 15s));
}

TEST_F(WindowTest, LevelOneWalkedWithKeysAndServedWithTheMouse) {
    start({"--start-scene", "GamePlay"});
    ASSERT_TRUE(waitForScene("GamePlay"));
    std::this_thread::sleep_for(500ms);
    // Where the demand bubble shows the food picture, at the top of the screen.
    const int px = 290, py = 40, size = 100;
    const Blob before = find(screenshot("before"), juiceGreen, px, py, size, size);
    EXPECT_LT(before.count, 200u);

    // Up the aisle to the third row (4.3 m at 3 m/s), then a step right to the passenger.
    hold({"Up"}, 1450ms);
    keyDown("Right");
    const bool touched = waitForShown("GamePlay/Level1/Canvas/BackGround", 3s);
    keyUp("Right");
    ASSERT_TRUE(touched) << "walking up the aisle never reached the passenger";
    std::this_thread::sleep_for(400ms);
    const Blob juice = find(screenshot("demand"), juiceGreen, px, py, size, size);
    EXPECT_GT(juice.count, 800u) << "the demand bubble shows no juice picture";

    // The order goes in; fetch the food at the galley, then walk to the trolley by the seat.
    ASSERT_TRUE(waitForShown("GamePlay/Level1/Cabin/PickFood", 15s));
    keyDown("Down");
    const bool fetched = waitForShown("GamePlay/Level1/Cabin/Trolley1", 8s);
    keyUp("Down");
    ASSERT_TRUE(fetched) << "walking back never reached the galley";
    keyDown("Up");
    const bool atTrolley = waitForShown("GamePlay/Level1/Canvas/ServePanel", 8s);
    keyUp("Up");
    ASSERT_TRUE(atTrolley) << "walking up never reached the trolley";
    std::this_thread::sleep_for(400ms);

    // The juice lies in the tray; drag it onto the passenger.
    const Image panel = screenshot("panel");
    const Blob item = find(panel, juiceGreen, 0, panel.height / 2, panel.width, panel.height / 2);
    ASSERT_GT(item.count, 800u) << "no juice in the tray";
    const Point to{panel.width / 2, panel.height / 2 - 90};
    drag({item.centre().x, item.centre().y + item.centre().y / 100}, to);
    EXPECT_TRUE(waitForScene("GameComplete", 10s));
}

TEST_F(WindowTest, TheOnScreenStickWalksToThePassenger) {
    start({"--start-scene", "GamePlay"});
    ASSERT_TRUE(waitForScene("GamePlay"));
    std::this_thread::sleep_for(500ms);
    // The stick's base sits in the bottom-left corner, 180 px wide; pushed to its rim it walks
    // at full speed: up the aisle as with the Up key, then right to the passenger.
    const Point base{130, 720 - 130};
    const Point up{base.x, base.y - 100}, right{base.x + 100, base.y};
    mouseDown(base);
    glide(base, up);
    std::this_thread::sleep_for(1100ms);  // the glide itself took about 0.35 s
    glide(up, right);
    const bool touched = waitForShown("GamePlay/Level1/Canvas/BackGround", 3s);
    mouseUp();
    ASSERT_TRUE(touched) << "pushing the stick never reached the passenger";
}

TEST_F(WindowTest, AResizedWindowKeepsTheMenuInside) {
    start({"--start-scene", "MainMenu"});
    ASSERT_TRUE(waitForScene("MainMenu"));
    ASSERT_EQ(run({"xdotool", "windowsize", "--sync", window, "800", "600"}), 0);
    std::this_thread::sleep_for(800ms);
    const Image small = screenshot("resized");
    ASSERT_EQ(small.width, 800);
    ASSERT_EQ(small.height, 600);
    const Blob play = find(small, orangeButton);
    ASSERT_GT(play.count, 1000u);
    EXPECT_GT(play.minX, 0);
    EXPECT_LT(play.maxX, small.width - 1);
    EXPECT_NEAR(play.centre().x, small.width / 2, 20);
    // The bottom row (privacy, more games, rate us) stays on screen too.
    const Blob navyBottom = find(
        small, [](int r, int g, int b) { return r < 40 && g < 60 && b > 70 && b < 110; }, 0,
        small.height * 3 / 4, small.width, small.height / 4);
    EXPECT_GT(navyBottom.count, 2000u);
    EXPECT_LT(navyBottom.maxY, small.height - 1);
    // And the smaller window still clicks through to level selection.
    click(play.centre());
    EXPECT_TRUE(waitForScene("LevelSelection", 15s));
}

}  // namespace
}  // namespace aisle::windowtest
