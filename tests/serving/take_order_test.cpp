// The order controller on one cabin, without the rest of the gameplay scene.
#include <gtest/gtest.h>

#include <sstream>

#include "cabin_fixture.h"

namespace aisle {
namespace {

using test::Cabin;
using test::runFor;
using test::shown;

// A gtest fixture is built afresh for each test, so every test gets its own engine and cabin. A
// test calls build() first, because takeOrder() and the touches work on the cab it fills in; from
// then on time moves only as the test runs frames.
class OneCabin : public ::testing::Test {
  protected:
    // The two frames run before any touch. The result refers to the fixture's own cab, so tests
    // can ignore it and read cab directly.
    const Cabin& build(int level) {
        registerServingTypes(e);
        registerFlowTypes(e);
        SceneObject& root = e.createObject("Level" + std::to_string(level));
        SceneObject& player = e.createObject("Player", &root);
        cab = test::buildCabin(e, level, root, player);
        runFor(e, 2 * test::kFrame);
        return cab;
    }
    // Takes order k the normal way: touch, reply, order placed.
    void takeOrder(int k) {
        // k counts from 1 and the passengers from 0: takeOrder(1) touches passengers[0]. A k of 0
        // would wrap round to a huge index.
        test::touch(cab, cab.passengers[static_cast<std::size_t>(k - 1)]);
        // The extra 0.05 s is three frames at 60 a second, so the order is in even if rounding
        // makes a delay end a frame late.
        runFor(e, serving::kReplyDelay + serving::kOrderDelay + 0.05);
    }

    // Declared before cab, so it is destroyed after it.
    Engine e;
    Cabin cab;
};

TEST_F(OneCabin, StartShowsTheFirstInstruction) {
    build(4);
    EXPECT_TRUE(shown(cab.field("Instruction1")));
    EXPECT_FALSE(shown(cab.field("Timer")));
}

TEST_F(OneCabin, LevelThreesSecondPassengerGetsNoReply) {
    build(3);
    takeOrder(1);
    test::touch(cab, cab.passengers[1]);
    EXPECT_EQ(cab.demandText(), "Passanger : I want some Wine");
    // Checked every frame, so a reply that showed only briefly would fail too. The 0.2 s after the
    // loop brings the total to about 5.03 s, so the demand must clear between 4.83 s and then.
    for (int f = 0; f < 290; ++f) {  // 4.83 s
        e.frame(test::kFrame);
        ASSERT_EQ(cab.demandText(), "Passanger : I want some Wine") << f;
    }
    runFor(e, 0.2);
    EXPECT_EQ(cab.demandText(), "");
    EXPECT_TRUE(shown(cab.field("PickFoodCheckpoint")));
    EXPECT_TRUE(shown(cab.field("Instructions2")));
    EXPECT_FALSE(shown(cab.field("wine")));
}

TEST_F(OneCabin, APassengerTouchedTwiceOrdersOnce) {
    build(6);
    test::touch(cab, cab.passengers[0]);
    runFor(e, 1);
    test::touch(cab, cab.passengers[0]);  // a late report: its box is already off
    runFor(e, serving::kReplyDelay + serving::kOrderDelay);
    ASSERT_EQ(cab.demandText(), "");
    runFor(e, 2);  // a second reply would be due now
    EXPECT_EQ(cab.demandText(), "");
    EXPECT_FALSE(cab.controller->isInvoking("placeorder"));
}

// Walking into a passenger's order area in the aisle is a touch like any other; once it has
// taken the order, neither the area nor the passenger's own box orders again.
TEST_F(OneCabin, WalkingIntoAPassengersOrderAreaTakesTheOrderOnce) {
    build(4);
    SceneObject& pax = *cab.passengers[0].get();
    pax.add<Collider>().isTrigger = true;
    // Hands the trigger report straight to the player, with the passenger as the other side;
    // nobody has to walk there.
    auto enterArea = [&] {
        SceneObject& player = *cab.player.get();
        ReportChannel<PhysicsReports>(e.ops()).deliver(
            player, [&](PhysicsReports& r) { r.onTriggerEnter(pax); });
    };
    enterArea();
    EXPECT_EQ(cab.demandText(), "Passanger : I want Chips");
    runFor(e, 1);
    enterArea();
    test::touch(cab, cab.passengers[0]);
    // Half a second after the order went in; a second one would be at its reply now.
    runFor(e, serving::kReplyDelay + serving::kOrderDelay - 0.5);
    EXPECT_EQ(cab.demandText(), "") << "a second order went in";
    EXPECT_TRUE(shown(cab.passengers[1]));
    EXPECT_FALSE(cab.controller->isInvoking("placeorder"));
}

TEST_F(OneCabin, TagsOfOtherLevelsAndStrangersChangeNothing) {
    build(3);
    // Redirected only after build(), so what the cabin traces while starting is not counted.
    std::ostringstream trace;
    e.trace().setOutput(&trace);
    SceneObject& stranger = e.createObject("Stranger");
    for (const char* tag : {"Passanger", "Passanger1", "Passanger4", "servelvl4", "servelvl3b",
                            "Juice", "Player", ""}) {
        stranger.setTag(tag);
        test::touch(*cab.player.get(), stranger);
    }
    // Long enough for a delayed effect of one of the touches to reach the trace as well.
    runFor(e, 10);
    EXPECT_EQ(trace.str(), "") << "something was shown, hidden or said";
}

TEST_F(OneCabin, NoOrderHintAtATouchIsSkipped) {
    build(2);
    // Gone a frame before the touch, so the controller meets a reference whose object no longer
    // exists; the demand and its background must still show.
    e.destroy(*cab.order.get());
    e.frame(test::kFrame);
    test::touch(cab, cab.passengers[0]);
    EXPECT_EQ(cab.demandText(), "Passanger : I want biscuits");
    EXPECT_TRUE(shown(cab.field("BackGround")));
}

TEST_F(OneCabin, TheFifthOrderOfASixOrderLevelPromptsForTheLast) {
    build(10);
    for (int k = 1; k <= 4; ++k) takeOrder(k);
    // Still hidden after four orders, so its showing below is the fifth order's doing.
    // passengers[5] is the sixth and last passenger.
    EXPECT_FALSE(shown(cab.field("TakeMoreOrders4")));
    takeOrder(5);
    EXPECT_TRUE(shown(cab.field("TakeMoreOrders4")));
    EXPECT_TRUE(shown(cab.passengers[5]));
}

struct ReplyCase {
    int level;
    bool biscuitsHidden, juiceHidden;
};
// Joins the cabin fixture to the parameter, so a TEST_P body has build() and cab as well as
// GetParam().
class ReplyPictures : public OneCabin, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyPictures, OnlyTheFirstTwoLevelsHidePicturesAtTheReply) {
    const ReplyCase c = GetParam();
    build(c.level);
    test::touch(cab, cab.passengers[0]);
    // Both are switched on by hand after the touch, so a picture found off later was hidden by the
    // reply, not merely never shown at that level.
    cab.field("Biscuits")->setActive(true);
    cab.field("Juice")->setActive(true);
    runFor(e, serving::kReplyDelay + 0.05);
    ASSERT_EQ(cab.demandText(), serving::kReplyText);
    EXPECT_EQ(!cab.field("Biscuits")->activeSelf(), c.biscuitsHidden);
    EXPECT_EQ(!cab.field("Juice")->activeSelf(), c.juiceHidden);
}

INSTANTIATE_TEST_SUITE_P(Levels, ReplyPictures,
                         ::testing::Values(ReplyCase{1, true, true}, ReplyCase{2, true, false},
                                           ReplyCase{3, false, false}, ReplyCase{9, false, false}));

TEST_F(OneCabin, MiswiredControllersAreRefusedWhereTheSceneIsBuilt) {
    build(3);
    SceneObject& other = e.createObject("Other");
    // EXPECT_THROW also accepts derived types, and out_of_range and invalid_argument both derive
    // from logic_error, so this check is the loosest of the three kinds.
    EXPECT_THROW(other.addAs<TakeOrder>("TakeOrder2", 3), std::logic_error);
    EXPECT_THROW(TakeOrder(16), std::out_of_range);
    TakeOrder& t = *cab.controller.get();
    // The object passed is a live one, so it is the names that are refused; Demand below is
    // refused for the object instead.
    for (const char* name : {"ServePanel3", "ServingCheckpoint3", "Passanger3", "TakeMoreOrders2",
                             "serving", "ServePanel1", "Snacks", "Nothing"})
        EXPECT_THROW(t.setField(name, other), std::invalid_argument) << name;
    EXPECT_THROW(t.setField("Demand", other), std::invalid_argument);  // no text label
}

}  // namespace
}  // namespace aisle
