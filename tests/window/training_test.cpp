// The training ground in the real window: reached from the menu with the mouse, walked with the
// keys out through the hangar's doorway to the lever in the yard and pulling it, paused and
// resumed with Escape; the yard's painted ground; the health bars floating over the dummies.
#include "window/window_fixture.h"

namespace aisle::windowtest {
namespace {

bool pauseCream(int r, int g, int b) {  // the pause panel's box
    return r > 240 && g > 235 && b > 210 && b < 235;
}

// Holds the Up key until the lever's prompt shows: straight ahead from the hangar, through its
// doorway, into the yard.
class TrainingTest : public WindowTest {
  protected:
    bool walkAheadToTheLever() {
        keyDown("Up");
        const bool reached = waitForEvent(
            [](const nlohmann::json& j) {
                return j["ev"] == "text" && j["path"] == "Training/HUD/Prompt" &&
                       j["text"] == "Pull the lever";
            },
            40s);
        keyUp("Up");
        return reached;
    }
};

TEST_F(TrainingTest, TrainingGroundFromTheMenuWalkedWithKeysAndPausedWithEscape) {
    start({"--start-scene", "MainMenu"});
    ASSERT_TRUE(waitForScene("MainMenu"));
    // The Training button sits beside Privacy at the bottom-left: 260 to 480 across, 24 to 88 up.
    screenshotShowing("menu", orangeButton, 5000);
    click({370, 720 - 56});
    ASSERT_TRUE(waitForScene("Training", 30s)) << "the menu's Training button led nowhere";

    // Straight ahead from the hangar, through its doorway, to the lever in the yard, whose
    // prompt shows as she reaches it; the interact key (E) pulls it.
    ASSERT_TRUE(walkAheadToTheLever()) << "walking ahead with the Up key never reached the lever";
    run({"xdotool", "key", "e"});
    ASSERT_TRUE(waitForEvent(
        [](const nlohmann::json& j) {
            return j["ev"] == "action" && j["trigger"] == "Training/Gate/LeverSpot";
        },
        10s))
        << "the interact key did not pull the lever";

    run({"xdotool", "key", "Escape"});
    ASSERT_TRUE(waitForShown("Training/PauseCanvas/PauseScreen", 10s));
    const Image paused = screenshotShowing("paused", pauseCream, 20000);
    EXPECT_GT(find(paused, pauseCream).count, 20000u) << "no pause panel on the screen";
    run({"xdotool", "key", "Escape"});
    ASSERT_TRUE(waitForEvent(
        [](const nlohmann::json& j) {
            return j["ev"] == "active" && j["path"] == "Training/PauseCanvas/PauseScreen" &&
                   j["value"] == false;
        },
        10s))
        << "Escape on the pause panel did not resume";
}

// The yard's painted ground as lit on screen: grass, the gravel path, the sand.
bool grass(int r, int g, int b) {
    return g > r + 25 && g > b + 35;
}
bool gravel(int r, int g, int b) {
    return r > 110 && r < 210 && std::abs(r - g) < 10 && r >= b + 3 && r < b + 30;
}
bool sand(int r, int g, int b) {
    return r > 170 && r > g + 8 && g > b + 35;
}

TEST_F(TrainingTest, TheYardShowsGrassGravelAndSandOutsideTheDoorway) {
    start({"--start-scene", "Training"});
    ASSERT_TRUE(waitForScene("Training"));
    // Out through the doorway to the lever: the path ahead, grass round it, the sand on the left.
    ASSERT_TRUE(walkAheadToTheLever()) << "walking ahead with the Up key never reached the lever";
    const Image shot = screenshotShowing("yard", sand, 200);
    // The ground between the health bars and the buttons: no part of the interface is green.
    const int x0 = shot.width / 10, y0 = shot.height / 5, w = shot.width / 2, h = shot.height / 2;
    EXPECT_GT(find(shot, grass, x0, y0, w, h).count, 2000u) << "no grass in the yard";
    EXPECT_GT(find(shot, gravel, x0, y0, w, h).count, 2000u) << "no gravel path";
    EXPECT_GT(find(shot, sand, x0, y0, w, h).count, 200u) << "no sandy patch";
}

// The floating health bars: drawn by the interface in the bars' own red, no light on them.
bool barRed(int r, int g, int b) {
    return std::abs(r - 219) <= 3 && std::abs(g - 59) <= 3 && std::abs(b - 56) <= 3;
}

TEST_F(TrainingTest, FloatingBarsHangOverTheDummiesAndNotBehindTheCamera) {
    start({"--start-scene", "Training"});
    ASSERT_TRUE(waitForScene("Training"));
    // The dummies stand ahead on the right: a bar over each, below the buttons' top row and
    // clear of the player's own bars at the top-left.
    const int x0 = 680, y0 = 90, w = 600, h = 410;
    const Image ahead = screenshotShowing("dummies", barRed, 300, x0, y0, w, h);
    const Blob bars = find(ahead, barRed, x0, y0, w, h);
    EXPECT_GT(bars.count, 300u) << "no floating bars over the dummies";
    EXPECT_LT(bars.maxY, 200) << "the bars hang over their heads, not at their feet";

    // Walking towards the camera turns it round: the dummies are behind it now, and so are
    // their bars, which must not be drawn mirrored onto the screen.
    keyDown("Down");
    ASSERT_TRUE(waitGameSeconds(2.5));
    keyUp("Down");
    std::this_thread::sleep_for(1s);  // standing: nothing is traced, so the wall clock it is
    const Image back = screenshot("turned");
    EXPECT_LT(find(back, barRed, 0, 80, back.width, 420).count, 20u)
        << "bars of characters behind the camera were drawn";
}

}  // namespace
}  // namespace aisle::windowtest
