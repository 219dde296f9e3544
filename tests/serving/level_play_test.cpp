// Whole levels played through the gameplay scene: the in-level controller picks the level, its
// order controller takes every order, the item checks serve them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "cabin_fixture.h"
#include "serving/level_expectations.h"

namespace aisle {
namespace {

using test::Cabin;
using test::runFor;
using test::shown;

// Installs the gameplay scene with its cabins and an event recorder. A test then calls start(),
// which hands back the cabin of the level being played.
class LevelPlay : public ::testing::TestWithParam<test::LevelCase> {
  protected:
    void SetUp() override {
        test::installGame(e, game);
        events = test::addDispatcher(e);
    }
    // Starts the gameplay scene on `level` and runs until its controller has started.
    const Cabin& start(int level) {
        // The level is stored as an index, and before the scene starts, because the in-level
        // controller uses it to pick the cabin. The three frames after that let the controller
        // start.
        e.writeSetting(keys::Levelnumber, levels::indexOf(level));
        e.startWith(scenes::GamePlay);
        runFor(e, 3 * test::kFrame);
        return game.cabin(level);
    }

    Engine e;
    test::GamePlay game;
    std::shared_ptr<std::vector<std::string>> events;
};

// Plays a level in three stages: take the orders one by one, pick up the food, then serve each
// order. Each stage opens the next, so the tests check both what has appeared and what has gone
// away.
TEST_P(LevelPlay, EveryOrderTakenAndServedWinsTheLevel) {
    const test::LevelCase& want = GetParam();
    const int level = want.level;
    // The order count comes from the expectation string, one letter per order, and not from the
    // roster, so the assertion on orderCount() below is a real comparison.
    const int n = static_cast<int>(std::string_view(want.banners).size());
    // If this value survived the start of the level, the first serving would store 43 instead of
    // 1.
    e.writeSetting(keys::Score, 42);  // left over from another level
    const Cabin& cab = start(level);
    const serving::LevelEntry& r = cab.roster;
    ASSERT_EQ(r.orderCount(), n);
    ASSERT_TRUE(shown(cab.root));
    ASSERT_TRUE(shown(cab.field("Instruction1")));
    for (const Cabin& other : game.cabins)
        if (other.level != level) {
            EXPECT_FALSE(shown(other.root)) << other.level;
        }

    for (int k = 1; k <= n; ++k) {
        SCOPED_TRACE("order " + std::to_string(k));
        // Orders count from 1, while the strings and vectors are indexed from 0.
        const auto at = static_cast<std::size_t>(k - 1);
        const serving::OrderEntry& o = r.order(k);
        ASSERT_TRUE(shown(cab.passengers[at]));
        ASSERT_TRUE(shown(cab.pointerOf(k)));
        test::touch(cab, cab.passengers[at]);
        EXPECT_EQ(cab.demandText(), o.demandText);
        EXPECT_TRUE(shown(cab.picture(k)));
        EXPECT_TRUE(shown(cab.field("BackGround")));
        EXPECT_FALSE(shown(cab.pointerOf(k)));
        EXPECT_FALSE(shown(cab.buttons[0]));
        EXPECT_FALSE(cab.buttons[1]->get<Image>()->enabled());
        EXPECT_FALSE(cab.passengers[at]->get<Collider>()->enabled());

        // The extra 0.05 s carries over into the next wait, so adding exactly kOrderDelay still
        // ends just after the order is placed.
        runFor(e, serving::kReplyDelay + 0.05);
        const bool replies = want.replies[at] == 'r';
        // In level 3 ("r-") the first passenger gets the reply text. The second order is placed at
        // this same moment, so the demand text is already empty.
        EXPECT_EQ(cab.demandText(), replies ? serving::kReplyText : "");
        if (replies) runFor(e, serving::kOrderDelay);
        // The order is placed.
        EXPECT_EQ(cab.demandText(), "");
        EXPECT_FALSE(shown(cab.field("BackGround")));
        EXPECT_FALSE(shown(cab.picture(k)));
        EXPECT_TRUE(shown(cab.buttons[0]));
        EXPECT_TRUE(cab.buttons[2]->get<Image>()->enabled());
        EXPECT_TRUE(shown(cab.field("Timer")));
        EXPECT_EQ(shown(cab.field("Instructions2")), want.instructions2[at] == 'I');
        // The pick-up point appears with the last order, so the food cannot be fetched while
        // passengers are still waiting.
        EXPECT_EQ(shown(cab.field("PickFoodCheckpoint")), k == n);
        // The digit is a running total, not a list index. In level 6 ("1122") two prompts are up
        // after order 3: "TakeMoreOrders" and "TakeMoreOrders2", as the first has no number in its
        // name.
        const int prompts = want.prompts[at] - '0';
        for (int p = 0; p < r.promptCount; ++p) {
            const std::string name =
                p == 0 ? "TakeMoreOrders" : "TakeMoreOrders" + std::to_string(p + 1);
            EXPECT_EQ(shown(cab.field(name)), p < prompts) << name;
        }
    }

    // The countdown runs from the first order on.
    EXPECT_NE(cab.field("Timer")->get<Text>()->text(), "");

    test::touch(cab, cab.field("PickFoodCheckpoint"));
    EXPECT_FALSE(shown(cab.field("PickFoodCheckpoint")));
    EXPECT_TRUE(shown(cab.field("gotfood")));
    EXPECT_TRUE(shown(cab.field("Bag")));
    ASSERT_TRUE(shown(cab.servingPoint(1)));

    for (int k = 1; k <= n; ++k) {
        SCOPED_TRACE("serving " + std::to_string(k));
        const auto at = static_cast<std::size_t>(k - 1);
        ASSERT_TRUE(shown(cab.servingPoint(k)));
        test::touch(cab, cab.servingPoint(k));
        EXPECT_TRUE(shown(cab.panel(k)));
        EXPECT_FALSE(shown(cab.player));
        EXPECT_FALSE(shown(cab.plane));
        // Some points stay: level 3 has "h-", so its first serving point disappears when touched
        // and its second remains.
        EXPECT_EQ(cab.servingPoint(k)->activeSelf(), want.hides[at] != 'h');
        // The next serving point is already up while this panel is open, before the item has been
        // dropped.
        if (k < n) {
            EXPECT_TRUE(shown(cab.servingPoint(k + 1)));
        }

        test::drop(cab, k, cab.rightItem(k));
        const Ref<CheckOrder>& check = cab.checks[at];
        EXPECT_EQ(shown(check->CorrectItem), want.banners[at] == 'C');
        EXPECT_EQ(shown(check->ServeotherOrders), want.banners[at] == 'S');
        EXPECT_FALSE(shown(check->WrongItem));
        // The panel text and the stored score are checked apart because they can differ: level 4
        // shows "1" for its three orders while the stored score reaches 3.
        EXPECT_EQ(cab.scoreText(), std::string(1, want.scores[at]));
        EXPECT_EQ(e.readSetting(keys::Score), k);
        runFor(e, serving::kCheckDelay + 0.05);
        // After the last order the win scene follows instead of a return to the cabin, so these
        // checks apply to the earlier orders.
        if (k < n) {
            EXPECT_FALSE(shown(cab.panel(k)));
            EXPECT_TRUE(shown(cab.player));
            EXPECT_TRUE(shown(cab.plane));
        }
    }
    EXPECT_EQ(e.currentScene(), scenes::GameComplete);
    // The key belongs to the level being unlocked: winning level 1 stores 2 under "lev2".
    EXPECT_EQ(e.readSetting(levels::unlockKeyWonBy(level)), level + 1);
    EXPECT_EQ(e.readSetting(keys::Score), n);
    // Only the first level's win is reported (event 2 would be a pause).
    EXPECT_EQ(*events,
              want.reportsWin ? std::vector<std::string>{"event3"} : std::vector<std::string>{});
}

// Names each case after its level number, so a failure reads as "Level6" instead of a position in
// the table.
INSTANTIATE_TEST_SUITE_P(AllLevels, LevelPlay, ::testing::ValuesIn(test::kLevels),
                         [](const ::testing::TestParamInfo<test::LevelCase>& p) {
                             return "Level" + std::to_string(p.param.level);
                         });

// The focused cases that need the whole scene.
class GamePlayScene : public LevelPlay {};

// Only running time counts: 2 s before the pause and 2.9 s after it make 4.9 s, still short of the
// reply, and 0.2 s more takes it past. The 10 s spent paused add nothing.
TEST_F(GamePlayScene, PauseDuringADemandDelaysTheReplyByThePausedTime) {
    const Cabin& cab = start(2);
    test::touch(cab, cab.passengers[0]);
    runFor(e, 2);
    game.controller->pause();
    EXPECT_TRUE(shown(game.pausescreen));
    EXPECT_EQ(e.time().timeScale, 0);
    EXPECT_FALSE(cab.field("Timer")->get<CountDownTimer>()->enabled());
    EXPECT_EQ(*events, std::vector<std::string>{"event2"});
    runFor(e, 10);
    EXPECT_EQ(cab.demandText(), cab.roster.order(1).demandText);
    game.controller->resume();
    EXPECT_FALSE(shown(game.pausescreen));
    runFor(e, 2.9);
    EXPECT_EQ(cab.demandText(), cab.roster.order(1).demandText);
    runFor(e, 0.2);
    EXPECT_EQ(cab.demandText(), serving::kReplyText);
}

// Restart sets the time scale back to 1 straight away, which the delayed reload needs in order to
// run. At 3.9 s the old scene still stands with its pause screen; at 4.1 s plus two frames the new
// one has been built.
TEST_F(GamePlayScene, RestartReloadsTheSameLevelAfterTheLoadingOverlay) {
    const Cabin& cab = start(6);
    test::touch(cab, cab.passengers[0]);
    game.controller->pause();
    game.controller->restart();
    EXPECT_EQ(e.time().timeScale, 1);
    EXPECT_TRUE(shown(game.loading));
    EXPECT_TRUE(cab.field("Timer")->get<CountDownTimer>()->enabled());
    runFor(e, 3.9);
    EXPECT_EQ(game.builds, 1);
    EXPECT_TRUE(shown(game.pausescreen));
    runFor(e, 0.2 + 2 * test::kFrame);
    ASSERT_EQ(game.builds, 2);
    EXPECT_EQ(e.currentScene(), scenes::GamePlay);
    runFor(e, 3 * test::kFrame);
    // The reload builds the scene anew, so the cabin is looked up again instead of using the
    // earlier reference.
    const Cabin& again = game.cabin(6);
    EXPECT_TRUE(shown(again.root));
    EXPECT_TRUE(again.controller->enabled());
    EXPECT_EQ(again.demandText(), "");  // the old demand went with the old scene
    EXPECT_FALSE(shown(game.loading));
    EXPECT_FALSE(shown(game.pausescreen));
}

TEST_F(GamePlayScene, CountdownRunningOutLosesTheLevel) {
    // This has to be set before start(), which builds the scene.
    game.countdown = 3;
    const Cabin& cab = start(1);
    test::touch(cab, cab.passengers[0]);
    // Long enough for both the reply and the order delay, after which the timer is showing.
    runFor(e, 8.05);  // the first order starts the countdown
    ASSERT_TRUE(shown(cab.field("Timer")));
    runFor(e, 3);
    EXPECT_EQ(cab.field("Timer")->get<Text>()->text(), "00:00");
    EXPECT_EQ(e.currentScene(), scenes::GamePlay);
    // Reaching "00:00" does not end the level at once; the game-over scene follows about a second
    // later.
    runFor(e, 1.05);
    EXPECT_EQ(e.currentScene(), scenes::GameOver);
}

// The player of level 5 touches the pick-up point that stands in level 7's cabin. The tag is what
// counts, so level 5 reacts; level 7 stays as it was because its cabin is not in play.
TEST_F(GamePlayScene, APickUpTouchReachesOnlyThePlayedLevel) {
    const Cabin& cab = start(5);
    const Cabin& other = game.cabin(7);
    test::touch(cab, other.field("PickFoodCheckpoint"));  // same tag in every cabin
    EXPECT_TRUE(shown(cab.servingPoint(1)));
    // Level 7's cabin is hidden as a whole, so the point's own switch is read to show that it was
    // not turned on.
    EXPECT_FALSE(other.servingPoint(1)->activeSelf());
}

}  // namespace
}  // namespace aisle
