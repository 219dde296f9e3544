#pragma once
// The engine's seeded random numbers (PCG32), the same on every platform for a seed.
#include <cstdint>

namespace aisle {

class Random {
  public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed) {
        state_ = 0;
        next();
        state_ += seed;
        next();
    }
    std::uint32_t next() {
        std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
        auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }
    // An integer in [min, maxExclusive); min when the range is empty.
    int range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
        // Lemire's bounded draw without bias.
        std::uint64_t m = static_cast<std::uint64_t>(next()) * span;
        auto low = static_cast<std::uint32_t>(m);
        if (low < span) {
            std::uint32_t threshold = (0u - span) % span;
            while (low < threshold) {
                m = static_cast<std::uint64_t>(next()) * span;
                low = static_cast<std::uint32_t>(m);
            }
        }
        return static_cast<int>(min + static_cast<std::int64_t>(m >> 32));
    }
    // A float in [min, max].
    float range(float min, float max) {
        return min + (max - min) * static_cast<float>(next() >> 8) * (1.0f / 16777215.0f);
    }

  private:
    std::uint64_t state_ = 0;
};

}  // namespace aisle
