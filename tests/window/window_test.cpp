// A player's first minutes, in the real window: the menu's play button, walking to the first
// passenger with the keys or the on-screen stick, serving the juice with the mouse, and a window
// that changes size.
#include "window/window_fixture.h"

namespace aisle::windowtest {
namespace {

TEST_F(WindowTest, PlayOnTheMainMenuLeadsToLevelSelection) {
    start({"--start-scene", "MainMenu"});
    ASSERT_TRUE(waitForScene("MainMenu"));
    const Blob play = find(screenshotShowing("menu", orangeButton, 5000), orangeButton);
    ASSERT_GT(play.count, 5000u) << "no play button on the menu";
    click(play.centre());
    ASSERT_TRUE(waitForScene("LevelSelection", 30s));
}

TEST_F(WindowTest, LevelOneWalkedWithKeysAndServedWithTheMouse) {
    start({"--start-scene", "GamePlay"});
    ASSERT_TRUE(waitForScene("GamePlay"));
    std::this_thread::sleep_for(500ms);
    // Where the demand bubble shows the food picture, at the top of the screen.
    const int px = 130, py = 40, size = 100;
    const Blob before = find(screenshot("before"), juiceGreen, px, py, size, size);
    EXPECT_LT(before.count, 200u);

    // Up the aisle to the passenger: the demand bubble shows the juice.
    walkToFlightOnesPassenger();
    if (HasFatalFailure()) return;
    const Blob juice = find(screenshotShowing("demand", juiceGreen, 800, px, py, size, size),
                            juiceGreen, px, py, size, size);
    EXPECT_GT(juice.count, 800u) << "the demand bubble shows no juice picture";
    fetchFlightOnesFoodAndWalkToTheTrolley();
    if (HasFatalFailure()) return;

    // The juice lies in the tray; drag it onto the passenger.
    const Image panel =
        screenshotWhen("panel", [](const Image& img) { return juiceInTheTray(img).count > 800; });
    const Blob item = juiceInTheTray(panel);
    ASSERT_GT(item.count, 800u) << "no juice in the tray";
    const Point to{panel.width / 2, panel.height / 2 - 90};
    drag({item.centre().x, item.centre().y + item.centre().y / 100}, to);
    ASSERT_TRUE(waitForScene("GameComplete", 25s));
    // Served at once: three gold stars count up, and the next flight is offered.
    const Image complete = screenshotWhen("complete", [](const Image& img) {
        return find(img, starGold).count > 1500 && find(img, goodGreen).count > 5000;
    });
    EXPECT_GT(find(complete, starGold).count, 1500u) << "no stars on the level-complete screen";
    EXPECT_GT(find(complete, goodGreen).count, 5000u) << "no Next flight button";
}

TEST_F(WindowTest, AWrongItemEndsTheFlightAndOffersARetry) {
    start({"--start-scene", "GamePlay"});
    ASSERT_TRUE(waitForScene("GamePlay"));
    std::this_thread::sleep_for(500ms);
    walkFlightOneToItsServePanel();
    if (HasFatalFailure()) return;
    // The cookie, first in the tray (its centre 140 px from the left, 205 up from the bottom),
    // instead of the juice.
    const Image panel =
        screenshotWhen("panel", [](const Image& img) { return juiceInTheTray(img).count > 800; });
    ASSERT_GT(juiceInTheTray(panel).count, 800u) << "no serve panel";
    drag({140, panel.height - 205}, {panel.width / 2, panel.height / 2 - 90});
    ASSERT_TRUE(waitForScene("GameOver", 25s));
    ASSERT_TRUE(waitForEvent(
        [](const nlohmann::json& j) {
            return j["ev"] == "text" && j["path"] == "GameOver/Canvas/Background/Subtitle" &&
                   j["text"] == "Wrong item: passenger 1 asked for juice, not biscuits.";
        },
        10s));
    const Blob retry = find(screenshotShowing("gameover", goodGreen, 5000), goodGreen);
    ASSERT_GT(retry.count, 5000u) << "no Retry button";
    click(retry.centre());
    EXPECT_TRUE(waitForScene("GamePlay", 30s));
}

TEST_F(WindowTest, TheSoundChoiceShowsWhichIsOn) {
    start({"--start-scene", "MainMenu"});
    ASSERT_TRUE(waitForScene("MainMenu"));
    screenshotShowing("menu", orangeButton, 5000);  // drawn, so clicks land on it
    // At 1280x720 the design's units are pixels: Options 120 below the middle, and in its
    // pop-up "Sound off" 140 right of and 80 above the middle.
    click({640, 360 + 120});
    ASSERT_TRUE(waitForShown("MainMenu/Canvas/PopUp", 5s));
    auto red = [](int r, int g, int b) { return r > 195 && g < 70 && b < 70; };
    const Image on = screenshotShowing("sound-on", goodGreen, 2000);
    EXPECT_GT(find(on, goodGreen).count, 2000u) << "sound on is not marked";
    EXPECT_LT(find(on, red).count, 100u);
    click({640 + 140, 360 - 80});
    ASSERT_TRUE(waitForEvent(
        [](const nlohmann::json& j) { return j["ev"] == "setting" && j["key"] == "SoundMuted"; },
        3s));
    const Image off = screenshotWhen("options", [&](const Image& img) {
        return find(img, red, 0, 0, img.width, 340).count > 2000;
    });
    const Blob frame = find(off, red, 0, 0, off.width, 340);  // the row of the two buttons
    EXPECT_GT(frame.count, 2000u) << "sound off is not marked";
    EXPECT_GT(frame.minX, 640) << "the mark is not on the sound-off button";
    EXPECT_LT(find(off, goodGreen).count, 2000u) << "both choices look chosen";
}

TEST_F(WindowTest, ALockedFlightAsksBeforeAnAd) {
    start({"--start-scene", "LevelSelection"});
    ASSERT_TRUE(waitForScene("LevelSelection"));
    const Image levels = screenshotShowing("levels", orangeButton, 5000);
    EXPECT_EQ(find(levels, goodGreen).count, 0u);
    // Flight 2's lock, right of flight 1.
    const Blob first = find(levels, orangeButton);
    ASSERT_GT(first.count, 5000u);
    click({first.maxX + (first.maxX - first.minX) * 2 / 3, first.centre().y});
    ASSERT_TRUE(waitForShown("LevelSelection/Canvas/Unlock2", 5s));
    EXPECT_GT(find(screenshotShowing("unlock", goodGreen, 5000), goodGreen).count, 5000u)
        << "no Watch ad button";
}

TEST_F(WindowTest, TheOnScreenStickWalksToThePassenger) {
    start({"--start-scene", "GamePlay"});
    ASSERT_TRUE(waitForScene("GamePlay"));
    screenshotShowing(
        "cabin", [](int, int, int) { return true; }, 1);
    // The stick's base sits in the bottom-left corner, 180 px wide; pushed to its rim it walks
    // at full speed, up the aisle as with the Up key, to the passenger's side.
    const Point base{130, 720 - 130};
    const Point up{base.x, base.y - 100};
    mouseDown(base);
    glide(base, up);
    const bool touched = waitForShown("GamePlay/Level1/Canvas/BackGround", 12s);
    mouseUp();
    ASSERT_TRUE(touched) << "pushing the stick never reached the passenger";
}

TEST_F(WindowTest, AResizedWindowKeepsTheMenuInside) {
    start({"--start-scene", "MainMenu"});
    ASSERT_TRUE(waitForScene("MainMenu"));
    ASSERT_EQ(run({"xdotool", "windowsize", "--sync", window, "800", "600"}), 0);
    const Image small = screenshotWhen("resized", [](const Image& img) {
        return img.width == 800 && find(img, orangeButton).count > 1000 &&
               std::abs(find(img, orangeButton).centre().x - 400) <= 20;
    });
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
    EXPECT_TRUE(waitForScene("LevelSelection", 30s));
}

}  // namespace
}  // namespace aisle::windowtest
