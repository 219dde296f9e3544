// The training ground in the real window, played as a phone or a console player would: a game
// controller plugged in through SDL's virtual joystick, and two fingers on the screen at once
// through SDL's touch events, both handed to the game through its injected-input file and read
// by the same window back end as a player's.
#include "window/window_fixture.h"

namespace aisle::windowtest {
namespace {

bool pauseCream(int r, int g, int b) {  // the pause panel's box
    return r > 240 && g > 235 && b > 210 && b < 235;
}

bool playerAnim(const nlohmann::json& j, const std::string& state) {
    return j["ev"] == "anim" && j["path"] == "Player" && j["state"] == state;
}

bool equipped(const nlohmann::json& j, const std::string& slot) {
    return j["ev"] == "equip" && j["who"] == "Player" && j["slot"] == slot;
}

bool pauseShown(const nlohmann::json& j, bool shown) {
    return j["ev"] == "active" && j["path"] == "Training/PauseCanvas/PauseScreen" &&
           j["value"] == shown;
}

constexpr const char* kPrompt = "Training/HUD/Prompt";

TEST_F(WindowTest, APadWalksPicksUpAttacksLocksOnAndPausesOnTheTrainingGround) {
    start({"--start-scene", "Training"}, true);
    ASSERT_TRUE(waitForScene("Training"));
    send("pad attach");
    ASSERT_TRUE(waitForEvent(
        [](const nlohmann::json& j) {
            return j["ev"] == "log" &&
                   j["line"].get<std::string>().starts_with("game controller connected");
        },
        10s))
        << "the game never took up the pad";

    // The left stick to the left: past the shields to the sword by the rack.
    send("pad stick left -1 0");
    const bool atSword = waitForText(kPrompt, "Pick up Weapon (25 ATK)", 40s);
    send("pad stick left 0 0");
    ASSERT_TRUE(atSword) << "the left stick never walked her to the sword";
    send("pad press A");
    ASSERT_TRUE(waitForEvent([](const nlohmann::json& j) { return equipped(j, "weapon"); }, 10s))
        << "the pad's A did not pick up the sword";
    send("pad release A");

    send("pad press RB");
    ASSERT_TRUE(waitForEvent(
        [](const nlohmann::json& j) {
            return j["ev"] == "anim" && j["path"] == "Player" && j["state"] != "Move";
        },
        10s))
        << "RB did not swing the sword";
    send("pad release RB");

    // Back towards the hangar's middle, where the dummies come into view; the lock-on button
    // locks on the nearest one it can see (a press with nothing in view locks nothing, and the
    // next looks again).
    send("pad stick left 0 -1");
    bool locked = false;
    for (int attempt = 0; attempt < 10 && !locked; ++attempt) {
        send("pad press RightStickClick");
        locked = waitForEvent(
            [](const nlohmann::json& j) { return j["ev"] == "lockon" && !j["target"].is_null(); },
            1s);
        send("pad release RightStickClick");
    }
    send("pad stick left 0 0");
    ASSERT_TRUE(locked) << "the lock-on button locked on nothing";

    send("pad press Start");
    ASSERT_TRUE(waitForEvent([](const nlohmann::json& j) { return pauseShown(j, true); }, 10s))
        << "Start did not pause";
    const Image paused = screenshotShowing("paused", pauseCream, 20000);
    EXPECT_GT(find(paused, pauseCream).count, 20000u) << "no pause panel on the screen";
    send("pad release Start");
    send("pad press Start");
    EXPECT_TRUE(waitForEvent([](const nlohmann::json& j) { return pauseShown(j, false); }, 10s))
        << "Start on the pause panel did not resume";
    send("pad release Start");
}

// One thumb holds the on-screen stick (bottom left) while a finger of the other hand presses the
// jump button (bottom right) and lets go: she jumps at once, and walks on by the stick alone, a
// good few seconds, out through the doorway to the lever in the yard.
TEST_F(WindowTest, OneThumbHoldsTheStickWhileAnotherFingerPressesAButton) {
    start({"--start-scene", "Training"}, true);
    ASSERT_TRUE(waitForScene("Training"));
    // At 1280x720 canvas units are window pixels: the stick's centre is 130 in and 130 up, the
    // jump button's 275 in from the right and 270 up, the use button's 435 and 245.
    const Point stick{130, 720 - 130}, jump{1280 - 275, 720 - 270}, use{1280 - 435, 720 - 245};
    auto at = [](Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
    send("finger down 1 " + at(stick));
    send("finger move 1 " + at({stick.x, stick.y - 90}));  // pushed all the way up
    send("finger down 2 " + at(jump));
    ASSERT_TRUE(waitForEvent([](const nlohmann::json& j) { return playerAnim(j, "Jump"); }, 10s))
        << "the second finger's jump button did nothing while the stick was held";
    send("finger up 2 " + at(jump));

    const bool reached = waitForText(kPrompt, "Pull the lever", 40s);
    send("finger up 1 " + at({stick.x, stick.y - 90}));
    ASSERT_TRUE(reached) << "the stick let go when the other finger lifted";
    send("finger down 3 " + at(use));
    ASSERT_TRUE(waitForEvent(
        [](const nlohmann::json& j) {
            return j["ev"] == "action" && j["trigger"] == "Training/Gate/LeverSpot";
        },
        10s))
        << "the use button did not pull the lever";
    send("finger up 3 " + at(use));
}

}  // namespace
}  // namespace aisle::windowtest
