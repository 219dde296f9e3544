// The training ground in the real window: reached from the menu with the mouse, walked with the
// keys out through the hangar's doorway into the yard, paused and resumed with Escape.
#include "window/window_fixture.h"

namespace aisle::windowtest {
namespace {

bool touched(const nlohmann::json& j, const std::string& what) {
    return j["ev"] == "contact" && j["a"] == "Training/Player" && j["b"] == what;
}

bool pauseCream(int r, int g, int b) {  // the pause panel's box
    return r > 240 && g > 235 && b > 210 && b < 235;
}

TEST_F(WindowTest, TrainingGroundFromTheMenuWalkedWithKeysAndPausedWithEscape) {
    start({"--start-scene", "MainMenu"});
    ASSERT_TRUE(waitForScene("MainMenu"));
    // The Training button sits beside Privacy at the bottom-left: 260 to 480 across, 24 to 88 up.
    screenshotShowing("menu", orangeButton, 5000);
    click({370, 720 - 56});
    ASSERT_TRUE(waitForScene("Training", 15s)) << "the menu's Training button led nowhere";

    // Straight ahead from the hangar, through its doorway, to the yard's far fence.
    keyDown("Up");
    const bool reached = waitForEvent(
        [](const nlohmann::json& j) { return touched(j, "Training/Yard/FenceEnd"); }, 40s);
    keyUp("Up");
    ASSERT_TRUE(reached) << "walking ahead with the Up key never reached the yard's far fence";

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

}  // namespace
}  // namespace aisle::windowtest
