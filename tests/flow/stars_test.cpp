#include "flow/stars.h"

#include <gtest/gtest.h>

#include "platform/engine.h"

namespace aisle {
namespace {

TEST(Stars, ByTimeLeftAtTheLastServe) {
    struct Case {
        int level;
        float secondsLeft;
        int stars;
    };
    for (Case c : {Case{1, 55, 3}, Case{1, 42, 3}, Case{1, 41.9f, 2}, Case{1, 22, 2},
                   Case{1, 21.9f, 1}, Case{1, 0, 1}, Case{15, 55, 3}, Case{15, 54.5f, 2},
                   Case{15, 28, 1}, Case{0, 60, 0}, Case{16, 60, 0}})
        EXPECT_EQ(stars::forWin(c.level, c.secondsLeft), c.stars)
            << "flight " << c.level << " with " << c.secondsLeft << " s left";
    // Three stars always ask for more time left than two.
    for (const stars::Thresholds& t : stars::kThresholds) EXPECT_GT(t.three, t.two);
}

TEST(Stars, TheBestOnlyGoesUpAndReadsSafely) {
    Engine e;
    EXPECT_EQ(stars::best(e, 4), 0);
    stars::recordBest(e, 4, 2);
    EXPECT_EQ(e.readSetting("Stars4"), 2);
    stars::recordBest(e, 4, 1);
    EXPECT_EQ(stars::best(e, 4), 2);
    stars::recordBest(e, 4, 3);
    EXPECT_EQ(stars::best(e, 4), 3);
    stars::recordBest(e, 4, 0);  // no win: nothing to keep
    EXPECT_EQ(stars::best(e, 4), 3);
    // A damaged store shows what a value can mean, and a real win mends it.
    e.writeSetting("Stars5", 9);
    EXPECT_EQ(stars::best(e, 5), 3);
    e.writeSetting("Stars6", -4);
    EXPECT_EQ(stars::best(e, 6), 0);
    stars::recordBest(e, 6, 1);
    EXPECT_EQ(e.readSetting("Stars6"), 1);
    EXPECT_EQ(stars::row(2), "★★☆");
    EXPECT_EQ(stars::row(0), "☆☆☆");
}

}  // namespace
}  // namespace aisle
