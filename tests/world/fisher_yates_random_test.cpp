// The non-repeating shuffle: one index for fewer than two, every index once per pass, no index
// twice across a pass boundary but after ten shuffles in a row, a pass started on a new length,
// and the same seed giving the same sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/random.h"
#include "world/fisher_yates_random.h"

namespace aisle {
namespace {

std::vector<int> draws(FisherYatesRandom& f, Random& r, int len, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(f.Next(len, r));
    return out;
}

TEST(FisherYatesRandom, EveryIndexOncePerPassAndNoRepeatAcrossPasses) {
    for (int len : {2, 3, 5, 8}) {
        SCOPED_TRACE(len);
        FisherYatesRandom f;
        Random r(7);
        const std::vector<int> all = draws(f, r, len, len * 200);
        for (std::size_t pass = 0; pass < all.size(); pass += std::size_t(len)) {
            std::vector<int> one(all.begin() + long(pass), all.begin() + long(pass) + len);
            std::sort(one.begin(), one.end());
            for (int i = 0; i < len; ++i) ASSERT_EQ(one[std::size_t(i)], i) << "pass " << pass;
        }
        int repeats = 0;
        for (std::size_t i = 1; i < all.size(); ++i) repeats += all[i] == all[i - 1];
        EXPECT_EQ(repeats, 0);  // ten shuffles in a row putting it first: (1/len)^10
    }
}

TEST(FisherYatesRandom, TwoClipsAlternateAndOneIsAlwaysTheFirst) {
    FisherYatesRandom f;
    Random r(3);
    const std::vector<int> two = draws(f, r, 2, 40);
    for (std::size_t i = 1; i < two.size(); ++i) EXPECT_NE(two[i], two[i - 1]) << i;
    FisherYatesRandom one;
    const Random before = r;
    EXPECT_EQ(draws(one, r, 1, 5), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(one.Next(0, r), 0);
    Random after = r, untouched = before;
    EXPECT_EQ(after.next(), untouched.next());  // fewer than two draws nothing
}

// Two clips: a pass boundary repeats the last clip only when ten shuffles in a row put it first,
// one boundary in 1024; never reshuffling would repeat at half of them, reshuffling without end
// at none.
TEST(FisherYatesRandom, TenShufflesAtMostAtAPassBoundary) {
    FisherYatesRandom f;
    Random r(2024);
    const int passes = 20000;
    const std::vector<int> all = draws(f, r, 2, 2 * passes);
    int repeats = 0;
    for (std::size_t i = 1; i < all.size(); ++i) repeats += all[i] == all[i - 1];
    EXPECT_GE(repeats, 5);
    EXPECT_LE(repeats, 45);  // about 19.5 expected
}

TEST(FisherYatesRandom, ANewLengthStartsFromItsOwnPermutationAndTheSameSeedRepeats) {
    FisherYatesRandom a, b;
    Random ra(5), rb(5);
    EXPECT_EQ(draws(a, ra, 4, 12), draws(b, rb, 4, 12));
    // Mid-pass onto a shorter list: the position past its end starts a new pass.
    FisherYatesRandom c;
    Random rc(9);
    draws(c, rc, 6, 5);
    const std::vector<int> three = draws(c, rc, 3, 3);
    std::vector<int> sorted = three;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace aisle
