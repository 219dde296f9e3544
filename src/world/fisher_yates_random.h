#pragma once
// A non-repeating shuffle of 0 .. len-1: each pass gives every index once, and a new pass does not
// start with the index the last one ended on (unless ten shuffles in a row put it first). The
// permutation is made once per length and reused, so a draw allocates nothing.
#include <cstdint>
#include <vector>

namespace aisle {

class Random;

class FisherYatesRandom {
  public:
    // An index in 0 .. len-1 (0 when len < 2), drawing from `random` at a pass's start.
    std::int32_t Next(std::int32_t len, Random& random);

  private:
    void shuffle(Random& random);
    std::vector<std::int32_t> randomIndices;
    std::int32_t randomIndex = 0;
    std::int32_t prevValue = -1;
};

}  // namespace aisle
