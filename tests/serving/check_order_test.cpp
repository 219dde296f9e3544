// The item checks in their serve panels, opened directly.
#include <gtest/gtest.h>

#include <sstream>

#include "cabin_fixture.h"

namespace aisle {
namespace {

using test::Cabin;
using test::runFor;
using test::shown;

// Works on one cabin without walking through a level: a test builds it, opens a panel by hand and
// drops bodies into it, then reads the signs, the stored settings and the current scene.
class ServePanel : public ::testing::Test {
  protected:
    const Cabin& build(int level) {
        test::installGame(e, game);
        events = test::addDispatcher(e);
        SceneObject& root = e.createObject("Level" + std::to_string(level));
        SceneObject& player = e.createObject("Player", &root);
        cab = test::buildCabin(e, level, root, player);
        runFor(e, 2 * test::kFrame);
        // The trace is attached after the two start-up frames, so writes() leaves out whatever
        // building the cabin stored.
        e.trace().setOutput(&trace);
        return cab;
    }
    // Orders count from 1 but the checks vector from 0, so panel(k) goes with checks[k - 1]. The
    // player is hidden by hand, as it is when a serving point is touched in a played level; this
    // lets a test see `complete` bring it back.
    void open(int k) {
        cab.panel(k)->setActive(true);
        cab.player->setActive(false);
    }
    // How often a stored key was written since the panel was built.
    int writes(std::string_view key) const {
        // The closing quote is part of the needle, so a search for "lev2" does not also count a
        // key such as "lev20".
        const std::string needle = "\"key\":\"" + std::string(key) + "\"";
        int count = 0;
        for (std::size_t at = trace.str().find(needle); at != std::string::npos;
             at = trace.str().find(needle, at + 1))
            ++count;
        return count;
    }

    Engine e;
    test::GamePlay game;
    Cabin cab;
    std::shared_ptr<std::vector<std::string>> events;
    std::ostringstream trace;
};

struct WrongCase {
    int level, order;
};
class WrongItem : public ServePanel, public ::testing::WithParamInterface<WrongCase> {};

// The sign shows at once, but the scene changes later. The two waits end at 0.95 s and 1.05 s, so
// they bracket the one-second delay from both sides.
TEST_P(WrongItem, LosesTheLevelOneSecondLater) {
    const auto [level, order] = GetParam();
    build(level);
    open(order);
    test::drop(cab, order, cab.wrongItem(order));
    EXPECT_TRUE(shown(cab.checks[order - 1]->WrongItem));
    EXPECT_EQ(e.readSetting(keys::Score), 0);
    runFor(e, 0.95);
    EXPECT_EQ(e.currentScene(), "");
    runFor(e, 0.1);
    EXPECT_EQ(e.currentScene(), scenes::GameOver);
}

// The rows cover a level with a single order, the pizza check, and the last order of a six-order
// level.
INSTANTIATE_TEST_SUITE_P(Checks, WrongItem,
                         ::testing::Values(WrongCase{1, 1}, WrongCase{4, 2}, WrongCase{10, 6}));

// The second entry comes at 0.5 s, while `complete` is still pending from the first. The clock
// then runs to 1.55 s, past the moment a second call scheduled at 0.5 s would have fired, and
// isInvoking shows that nothing is left waiting.
TEST_F(ServePanel, TheRightItemEnteringTwiceCountsOnce) {
    build(5);
    open(1);
    test::drop(cab, 1, cab.rightItem(1));
    runFor(e, 0.5);
    test::drop(cab, 1, cab.rightItem(1));
    EXPECT_EQ(cab.checks[0]->ScoreValue, 1);
    EXPECT_EQ(e.readSetting(keys::Score), 1);
    runFor(e, 1.05);
    EXPECT_FALSE(shown(cab.panel(1)));
    EXPECT_TRUE(shown(cab.player));
    EXPECT_FALSE(cab.checks[0]->isInvoking("complete"));
    EXPECT_EQ(writes(keys::Score), 1);
}

// Level 1 has one order, so its right item wins the level. Both drops land before `complete` runs,
// and still the unlock key is written once and the win event is sent once.
TEST_F(ServePanel, TheLastRightItemEnteringTwiceWinsOnce) {
    build(1);
    open(1);
    test::drop(cab, 1, cab.rightItem(1));
    test::drop(cab, 1, cab.rightItem(1));
    EXPECT_TRUE(shown(cab.checks[0]->CorrectItem));
    runFor(e, 1.05);
    EXPECT_EQ(e.currentScene(), scenes::GameComplete);
    EXPECT_EQ(e.readSetting("lev2"), 2);
    EXPECT_EQ(writes("lev2"), 1);
    EXPECT_EQ(*events, std::vector<std::string>{"event3"});
}

// The right item enters at 0 s and the wrong one at 0.5 s. At 1.05 s `complete` has closed the
// panel, yet the loss due at 1.5 s still arrives: hiding the panel does not cancel a call that is
// already scheduled.
TEST_F(ServePanel, AWrongItemAfterTheRightOneStillLoses) {
    build(5);
    open(2);
    test::drop(cab, 2, cab.rightItem(2));
    runFor(e, 0.5);
    test::drop(cab, 2, cab.wrongItem(2));
    runFor(e, 0.55);
    EXPECT_FALSE(shown(cab.panel(2)));  // `complete` ran
    EXPECT_EQ(e.currentScene(), "");
    runFor(e, 0.5);
    EXPECT_EQ(e.currentScene(), scenes::GameOver);
}

TEST_F(ServePanel, ThePizzaCheckSwitchesItsDropAreaOff) {
    build(4);
    // The serving point is switched on first; otherwise finding it hidden at the end would prove
    // nothing.
    cab.servingPoint(2)->setActive(true);
    open(2);
    test::drop(cab, 2, cab.rightItem(2));
    EXPECT_TRUE(e.log().contains("pizza"));
    EXPECT_TRUE(shown(cab.checks[1]->CorrectItem));
    runFor(e, 1.05);
    EXPECT_FALSE(shown(cab.servingPoint(2)));  // its Checkpoint
    EXPECT_FALSE(shown(cab.panel(2)));
    // Shown again, it judges nothing; the first order's check still does.
    open(2);
    test::drop(cab, 2, cab.wrongItem(2));
    EXPECT_FALSE(shown(cab.checks[1]->WrongItem));
    open(1);
    test::drop(cab, 1, cab.wrongItem(1));
    EXPECT_TRUE(shown(cab.checks[0]->WrongItem));
}

// Each check starts its own count at 0, so the panel reads 1 three times while the stored score
// goes 1, 2, 3. The wait in the loop lets one order complete before the next panel opens.
TEST_F(ServePanel, LevelFourShowsEachChecksOwnCountWhileTheStoredScoreGrows) {
    build(4);
    for (int k = 1; k <= 3; ++k) {
        open(k);
        test::drop(cab, k, cab.rightItem(k));
        EXPECT_EQ(cab.scoreText(), "1") << k;
        EXPECT_EQ(e.readSetting(keys::Score), k);
        runFor(e, 1.05);
    }
}

TEST_F(ServePanel, LaterOrdersShowTheStoredTotal) {
    build(6);
    // A stored 4 tells the two ways of counting apart: the stored total gives 5 after this item,
    // the check's own count would give 1.
    e.writeSetting(keys::Score, 4);
    open(2);
    test::drop(cab, 2, cab.rightItem(2));
    EXPECT_EQ(cab.scoreText(), "5");
    EXPECT_TRUE(shown(cab.checks[1]->ServeotherOrders));
    EXPECT_FALSE(shown(cab.checks[1]->CorrectItem));
}

// The lower-case "pizza" is no food, because food tags are matched by exact case. The second half
// drops a real wrong item into a closed panel, then waits 2 s, longer than the delay before a
// loss.
TEST_F(ServePanel, BodiesThatAreNoFoodAndClosedPanelsAreIgnored) {
    build(7);
    open(1);
    for (const char* tag : {"Player", "pizza", "Untagged", ""}) {
        SceneObject& thing = e.createObject(std::string("Thing") + tag);
        thing.setTag(tag);
        test::drop(cab, 1, thing.ref());
    }
    cab.panel(1)->setActive(false);
    test::drop(cab, 1, cab.wrongItem(1));
    runFor(e, 2);
    EXPECT_EQ(e.currentScene(), "");
    // activeSelf reads the sign's own switch, so the result does not depend on the panel around it
    // being closed.
    EXPECT_FALSE(cab.checks[0]->WrongItem->activeSelf());
    EXPECT_EQ(e.readSetting(keys::Score), 0);
}

// The name and the numbers must agree: "CheckOrder3" is the first order of level 3, so pairing it
// with order 2 is a logic error. Level 3 has two orders, so a third is out of range.
TEST_F(ServePanel, MiswiredChecksAreRefused) {
    build(2);
    SceneObject& area = e.createObject("Area");
    EXPECT_THROW(area.addAs<CheckOrder>("CheckOrder3", 3, 2), std::logic_error);
    EXPECT_THROW(CheckOrder(3, 3), std::out_of_range);
}

}  // namespace
}  // namespace aisle
