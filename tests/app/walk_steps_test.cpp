// The walk-to scenario step: the player walks itself to an object along the aisle, and fails
// clearly where it cannot get there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/scenario.h"
#include "app/walk_steps.h"
#include "character/walk_fixture.h"

namespace aisle {
namespace {

using test::kFrame;
using test::Walk;
using ::testing::HasSubstr;

// --- walk-to
// ---------------------------------------------------------------------------------------

class WalkTo : public Walk {
  protected:
    app::StepRegistry steps;
    WalkTo() {
        app::registerWalkSteps(steps);
        buildCabin();
    }
    std::unique_ptr<app::Step> step(const app::Words& args) {
        const app::StepFactory* make = steps.find("walk-to");
        if (!make) throw std::logic_error("walk-to is not registered");
        return (*make)(args);
    }
    // Polls the step before each frame, as the scenario player does; notes the largest move of
    // the player in one frame.
    app::StepOutcome walk(app::Step& s, double limit = 40) {
        for (double t = 0; t < limit; t += kFrame) {
            app::StepOutcome out = s.poll(e);
            if (out.kind != app::StepOutcome::Running) return out;
            const Vec3 before = player.position();
            e.frame(kFrame);
            largestStep = std::max(largestStep, (player.position() - before).length());
            if (player.position().z < 7.2f && player.position().z > 0.5f)
                widest = std::max(widest, std::fabs(player.position().x));
        }
        return app::StepOutcome::failed("the walk to end", "it ran past the test's limit");
    }
    float largestStep = 0;
    float widest = 0;  // off the aisle's line before the passenger's row
};

TEST_F(WalkTo, WalksDownTheAisleToThePassengerThenToTheGalley) {
    auto toPassenger = step({"tag:Passanger"});
    app::StepOutcome out = walk(*toPassenger);
    ASSERT_EQ(out.kind, app::StepOutcome::Done) << out.expected << " / " << out.seen;
    EXPECT_EQ(enters("Passenger"), 1);
    EXPECT_EQ(contactsWith("Cabin/Passenger").size(), 1u);
    EXPECT_LT(widest, 0.2f);  // along the aisle first, not through the seats
    EXPECT_LT(e.time().unscaledTime, 20);
    // Back onto the aisle, past the last rows, and into the counter.
    auto toGalley = step({"Cabin/Galley", "timeout", "15"});
    out = walk(*toGalley);
    ASSERT_EQ(out.kind, app::StepOutcome::Done) << out.expected << " / " << out.seen;
    EXPECT_EQ(enters("Galley"), 1);
    // Steered by the stick, never put anywhere: no frame moves it further than a stride.
    EXPECT_LT(largestStep, 3.f * kFrame * 1.2f);
    EXPECT_EQ(input.stick(), (Vec2{0, 0}));  // let go at the end
    EXPECT_THAT(heard.log, ::testing::Not(::testing::Contains("enter Seat")));
}

TEST_F(WalkTo, AnObjectTouchedAlreadyIsReachedAtOnce) {
    player.setPosition({0, 0, 13.405f});  // against the counter
    run(0.2);
    auto s = step({"tag:pickfood"});
    EXPECT_EQ(s->poll(e).kind, app::StepOutcome::Done);
}

TEST_F(WalkTo, FailsSayingWhereThePlayerGotStuck) {
    box("Bulkhead", {0, 1.2f, 11}, {3.6f, 2.4f, 0.2f});
    auto s = step({"Cabin/Galley", "timeout", "4"});
    const app::StepOutcome out = walk(*s);
    ASSERT_EQ(out.kind, app::StepOutcome::Failed);
    EXPECT_THAT(out.expected, HasSubstr("touching Cabin/Galley within 4 s"));
    EXPECT_THAT(out.seen, HasSubstr("stuck at (0.00, 0.00, 10.6"));
    EXPECT_THAT(out.seen, HasSubstr("going along the aisle"));
    EXPECT_NEAR(e.time().unscaledTime, 4, 0.1);
    EXPECT_EQ(input.stick(), (Vec2{0, 0}));
}

TEST_F(WalkTo, MissingTargetsAndPlayersFailClearly) {
    auto none = step({"tag:Nobody"});
    app::StepOutcome out = none->poll(e);
    ASSERT_EQ(out.kind, app::StepOutcome::Failed);
    EXPECT_EQ(out.seen, "no object tag:Nobody");
    e.find("Passenger")->setActive(false);
    out = step({"tag:Passanger"})->poll(e);
    EXPECT_EQ(out.seen, "tag:Passanger hidden");
    player.setActive(false);
    out = step({"Cabin/Galley"})->poll(e);
    EXPECT_EQ(out.expected, "an active object with a PlayerBody");
}

TEST_F(WalkTo, BadArgumentsAreScenarioErrors) {
    for (const app::Words& args : std::vector<app::Words>{
             {}, {"a", "b"}, {"a", "timeout"}, {"a", "timeout", "-1"}, {"a", "timeout", "soon"}})
        EXPECT_THROW(step(args), app::ScenarioError) << ::testing::PrintToString(args);
    EXPECT_NO_THROW(step({"a", "timeout", "2.5"}));
}

}  // namespace
}  // namespace aisle
