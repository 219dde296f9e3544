// The splash hands over to the main menu after its own 5 s, or after what --splash says.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/executable.h"
#include "app/options.h"
#include "app/run.h"
#include "platform/engine.h"

namespace aisle {
namespace {

// The extra command-line words of one run and the moment the menu is due; no words means the
// built-in hold.
struct HoldCase {
    std::vector<std::string> args;
    double menuAt;  // seconds of game time
};

class SplashOptionTest : public ::testing::TestWithParam<HoldCase> {};

TEST_P(SplashOptionTest, TheMenuComesWhenTheHoldIsOver) {
    std::vector<std::string> args{"aisle-service", "--headless"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    // argv points into the strings of args, so args must not grow or change once these pointers
    // are taken.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    app::Options o;
    ASSERT_EQ(app::parseOptions(static_cast<int>(argv.size()), argv.data(), o), std::nullopt);
    apptest::TempDir dir;
    o.dataDir = dir.path.string();
    std::ostringstream err;
    auto engine = app::makeEngine(o, err);
    ASSERT_NE(engine, nullptr) << err.str();
    ASSERT_TRUE(app::startFirstScene(*engine, o, err)) << err.str();
    constexpr double kFrame = 1.0 / 60.0;
    // The limit of 10 s, twice the longest hold tested, ends the loop if the splash never hands
    // over; the scene check below then fails instead of hanging.
    while (engine->currentScene() == "Splash" && engine->time().unscaledTime < 10)
        engine->frame(kFrame);
    EXPECT_EQ(engine->currentScene(), "MainMenu");
    // Scenes change on whole frames, so the menu may come slightly late: 2.5 frames at 60 per
    // second allow about 0.042 s either way.
    EXPECT_NEAR(engine->time().unscaledTime, GetParam().menuAt, 2.5 * kFrame);
}

INSTANTIATE_TEST_SUITE_P(Holds, SplashOptionTest,
                         ::testing::Values(HoldCase{{}, 5.0}, HoldCase{{"--splash", "0.5"}, 0.5},
                                           HoldCase{{"--splash", "0"}, 0.0}));

}  // namespace
}  // namespace aisle
