/*
 * Deals indices from a stored permutation and reshuffles it whenever the cursor is back at 0.
 */
#include "world/fisher_yates_random.h"

#include <utility>

#include "platform/random.h"

namespace aisle {

void FisherYatesRandom::shuffle(Random& random) {
    const auto len = static_cast<std::int32_t>(randomIndices.size());
    for (std::int32_t k = 0; k + 1 < len; ++k) {
        const std::int32_t r = random.range(k, len);
        if (r != k) std::swap(randomIndices[std::size_t(k)], randomIndices[std::size_t(r)]);
    }
}

std::int32_t FisherYatesRandom::Next(std::int32_t len, Random& random) {
    // Returning here keeps front() below from being called on an empty vector.
    if (len < 2) return 0;
    if (randomIndices.size() != std::size_t(len)) {
        randomIndices.resize(std::size_t(len));
        for (std::int32_t i = 0; i < len; ++i) randomIndices[std::size_t(i)] = i;
        if (randomIndex >= len) randomIndex = 0;
    }
    if (randomIndex == 0) {
        shuffle(random);
        // After a pass that ended on 2, the order 2, 0, 1 is shuffled again; before the first draw
        // prevValue is -1, which matches no index.
        for (int again = 1; again < 10 && randomIndices.front() == prevValue; ++again)
            shuffle(random);
    }
    const std::int32_t value = randomIndices[std::size_t(randomIndex)];
    randomIndex = randomIndex + 1 == len ? 0 : randomIndex + 1;
    prevValue = value;
    return value;
}

}  // namespace aisle
