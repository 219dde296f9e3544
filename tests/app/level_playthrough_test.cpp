// Every level of the real gameplay scene played through the player's own inputs: walk to each
// passenger and read the demand, fetch the food in the galley, walk to each trolley and drag the
// right item onto the passenger. The script is made of the same steps the scenario files use.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/run.h"
#include "app/scenario.h"
#include "content/scenes.h"
#include "flow/keys.h"
#include "platform/engine.h"
#include "platform/install.h"
#include "serving/level_expectations.h"
#include "serving/level_roster.h"

namespace aisle {
namespace {

using app::StepOutcome;
using serving::LevelEntry;
using serving::OrderEntry;

constexpr double kFrame = 1.0 / 60;
// Far beyond the longest level; a stuck walk or wait fails long before this.
constexpr double kWatchdogSeconds = 900;
// Written out rather than taken from the roster, so a typo there shows.
constexpr std::string_view kReply = "Air Hostes : Sure";

std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

std::string panelOf(const OrderEntry& o) {
    return "GamePlay/Level" + std::to_string(o.level) + "/Canvas/ServePanel" +
           (o.order == 1 ? std::string() : std::to_string(o.order));
}

// The demand stays 5 s, the reply 3 s more, then the order is placed;
// an order without a reply is placed at 5 s and never shows it.
void takeOrder(std::vector<std::string>& s, const OrderEntry& o, bool replies) {
    const std::string demand = "GamePlay/Level" + std::to_string(o.level) + "/Canvas/Demand";
    s.push_back("walk-to tag:" + o.passengerTag + " timeout 30");
    s.push_back("expect text " + demand + " " + inQuotes(o.demandText));
    s.push_back("wait 4.9");
    s.push_back("expect text " + demand + " " + inQuotes(o.demandText));
    if (replies) {
        s.push_back("wait-until text " + demand + " " + inQuotes(kReply) + " timeout 0.3");
        s.push_back("wait 2.8");
        s.push_back("expect text " + demand + " " + inQuotes(kReply));
    }
    s.push_back("wait-until text " + demand + " \"\" timeout 0.3");
}

// The right item shows its sign and the score (written out per level in level_expectations.h).
void serve(std::vector<std::string>& s, const OrderEntry& o, char banner, char score) {
    const std::string panel = panelOf(o);
    s.push_back("walk-to tag:" + o.servingTag + " timeout 30");
    s.push_back("expect active " + panel + " true");
    // The items are named after their tags in the panel.
    s.push_back("drag " + panel + "/" + std::string(serving::foodTag(o.food)) + " " + panel +
                "/Passenger");
    s.push_back("expect setting Score " + std::to_string(o.order));
    s.push_back("expect text " + panel + "/ScoreText " + inQuotes(std::string(1, score)));
    s.push_back("expect active " + panel + "/CorrectItem " + (banner == 'C' ? "true" : "false"));
    s.push_back("expect active " + panel + "/ServeotherOrders " +
                (banner == 'S' ? "true" : "false"));
    // The panel closes a second later and the player walks on.
    if (!o.last) s.push_back("wait-until active " + panel + " false timeout 1.2");
}

std::vector<std::string> levelScript(const LevelEntry& level, const test::LevelCase& want) {
    const int n = level.number;
    const std::string root = "GamePlay/Level" + std::to_string(n);
    std::vector<std::string> s;
    s.push_back("wait 0.1");  // the level set-up has run
    s.push_back("expect active " + root + " true");
    s.push_back("expect log " + inQuotes("Level" + std::to_string(n)));
    for (const OrderEntry& o : level.orders) takeOrder(s, o, want.replies[o.order - 1] == 'r');
    s.push_back("expect active " + root + "/Canvas/Timer true");
    s.push_back("walk-to tag:" + std::string(serving::kPickFoodTag) + " timeout 30");
    for (const OrderEntry& o : level.orders)
        serve(s, o, want.banners[o.order - 1], want.scores[o.order - 1]);
    s.push_back("wait-until scene GameComplete timeout 1.2");
    s.push_back("wait 0.05");  // the screen starts: it copies the score
    s.push_back("expect setting " + levels::unlockKeyWonBy(n) + " " + std::to_string(n + 1));
    s.push_back("expect setting TotalScore " + std::to_string(level.orderCount()));
    s.push_back("expect text GameComplete/Canvas/ScoreText " +
                inQuotes(std::to_string(level.orderCount())));
    return s;
}

class LevelPlaythrough : public ::testing::TestWithParam<test::LevelCase> {};

TEST_P(LevelPlaythrough, EveryOrderTakenAndServedWinsTheLevel) {
    const LevelEntry level = serving::levelEntry(GetParam().level);
    ASSERT_EQ(level.orderCount(), static_cast<int>(std::string_view(GetParam().banners).size()));
    Engine engine;
    installSubsystems(engine);
    content::install(engine);
    engine.writeSetting(keys::Levelnumber, levels::indexOf(level.number));
    engine.writeSetting(keys::Score, 99);  // left from another level: the first serve resets it
    engine.startWith(scenes::GamePlay);

    app::StepRegistry steps;
    app::registerSteps(steps);
    app::ScenarioPlayer player(steps, "level " + std::to_string(level.number),
                               levelScript(level, GetParam()));
    StepOutcome out = player.poll(engine);
    while (out.kind == StepOutcome::Running && engine.time().unscaledTime < kWatchdogSeconds) {
        engine.frame(kFrame);
        out = player.poll(engine);
    }
    EXPECT_EQ(out.kind, StepOutcome::Done)
        << player.currentStep() << "\n  expected: " << out.expected << "\n  seen:     " << out.seen
        << "\n  at " << engine.time().unscaledTime << " s, scene " << engine.currentScene();
}

INSTANTIATE_TEST_SUITE_P(AllLevels, LevelPlaythrough, ::testing::ValuesIn(test::kLevels),
                         [](const ::testing::TestParamInfo<test::LevelCase>& level) {
                             return "Level" + std::to_string(level.param.level);
                         });

}  // namespace
}  // namespace aisle
