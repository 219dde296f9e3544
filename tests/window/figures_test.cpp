// The cabin's people in the real window: the attendant walking up the aisle in her navy uniform,
// the passengers sitting in their seats, each a figure of its own colours.
#include "window/window_fixture.h"

namespace aisle::windowtest {
namespace {

bool uniformNavy(int r, int g, int b) {  // the attendant's jacket, skirt and cap (and the seats)
    return b > 60 && b < 150 && r < 50 && g < 75 && b > 2 * r + 20;
}
bool skin(int r, int g, int b) {  // faces, hands, legs under a skirt (and some hair)
    return r > 90 && r - g > 20 && r - g < 75 && g - b > 15 && g - b < 60;
}

TEST_F(WindowTest, TheAttendantWalksTheAisleAndThePassengersSit) {
    start({"--start-scene", "GamePlay"});
    ASSERT_TRUE(waitForScene("GamePlay"));
    keyDown("Up");
    std::this_thread::sleep_for(700ms);
    // Walking by then; on a loaded machine the first frames come late, so look until she is in
    // the aisle (or a few seconds pass).
    const Image img = screenshotShowing("walking", uniformNavy, 1500, 600, 200, 80, 200);
    keyUp("Up");

    // In the aisle, between the seat rows: only the attendant is navy there.
    const Blob attendant = find(img, uniformNavy, 600, 200, 80, 200);
    EXPECT_GT(attendant.count, 1500u) << "no attendant in the aisle";
    // Seated people on both sides: their faces and hands.
    const Blob left = find(img, skin, 300, 150, 280, 300);
    const Blob right = find(img, skin, 700, 150, 280, 300);
    EXPECT_GT(left.count, 300u) << "no passengers to the left of the aisle";
    EXPECT_GT(right.count, 300u) << "no passengers to the right of the aisle";
    // Dressed from their seeds: the nearest rows alone show several colours of clothes.
    int colours = 0;
    for (const PixelTest& top : std::vector<PixelTest>{
             [](int r, int g, int b) { return r > 150 && g < 110 && b < 110; },        // red
             [](int r, int g, int b) { return g > 110 && g > r + 30 && g > b + 20; },  // green
             [](int r, int g, int b) { return r > 170 && g > 140 && b < 90; },         // yellow
             [](int r, int g, int b) { return r > 140 && b > 100 && g < r - 40; },  // pink, purple
             [](int r, int g, int b) { return r > 180 && g > 90 && g < 160 && b < 80; }})  // orange
        colours += find(img, top, 300, 100, 680, 420).count > 150;
    EXPECT_GE(colours, 3) << "the passengers all look alike";

    // The trace saw them: the attendant moving, the first passenger sitting.
    EXPECT_TRUE(waitForEvent(
        [](const nlohmann::json& j) {
            return j["ev"] == "anim" && j["path"] == "GamePlay/Player" && j["state"] == "Move";
        },
        2s));
    EXPECT_TRUE(waitForEvent(
        [](const nlohmann::json& j) {
            return j["ev"] == "anim" && j["path"] == "GamePlay/Level1/Cabin/Passenger1/Figure" &&
                   j["state"] == "Sit";
        },
        2s));
}

}  // namespace
}  // namespace aisle::windowtest
