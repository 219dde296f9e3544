#include "flow/flight_report.h"

#include <gtest/gtest.h>

#include "flow/keys.h"

namespace aisle {
namespace {

using Outcome = FlightReport::Outcome;

class Report : public ::testing::Test {
  protected:
    Engine e;
    FlightReport& report = e.addSubsystem<FlightReport>(e);
};

TEST_F(Report, AWinKeepsTheTimeLeftAndStoresABetterBest) {
    report.countdownAt(50);
    report.countdownAt(44.5f);  // the countdown's last word before the last serve
    report.won(1);
    EXPECT_EQ(report.last().outcome, Outcome::Won);
    EXPECT_FLOAT_EQ(report.last().secondsLeft, 44.5f);
    EXPECT_EQ(report.last().stars, 3);
    EXPECT_EQ(e.readSetting("Stars1"), 3);
}

TEST_F(Report, TheFirstLossIsTheOneTold) {
    // A wrong item, then the countdown running out in the second before the game-over screen,
    // then a right item for the last order: the wrong item ended the flight.
    report.wrongItem(3, 2, "wine", "pizza");
    report.timedOut(3);
    report.countdownAt(30);
    report.won(3);
    EXPECT_EQ(report.last().outcome, Outcome::WrongItem);
    EXPECT_EQ(lossLine(report.last()), "Wrong item: passenger 2 asked for wine, not pizza.");
    EXPECT_EQ(e.readSetting("Stars3"), 0);
}

TEST_F(Report, ANewFlightForgetsTheLastOneButItsResultScreenDoesNot) {
    report.timedOut(2);
    report.sceneLoaded(scenes::GameOver);
    EXPECT_EQ(lossLine(report.last()),
              "Time ran out: a passenger did not get their order in time.");
    report.sceneLoaded(scenes::GamePlay);
    EXPECT_EQ(report.last().outcome, Outcome::None);
    EXPECT_EQ(lossLine(report.last()), "The flight is over.");
    // The restarted flight's countdown has not spoken yet: a win now has no time left to show.
    report.won(2);
    EXPECT_FLOAT_EQ(report.last().secondsLeft, 0);
    EXPECT_EQ(report.last().stars, 1);
}

}  // namespace
}  // namespace aisle
