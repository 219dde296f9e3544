// The synthesised sounds: every name has one, none clips, each is about as long as its job,
// and the cabin hum loops without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio.h"
#include "platform/sdl/synth.h"

namespace aisle::sdl {
namespace {

constexpr int kRate = 44100;

TEST(Synth, EverySoundIsAudibleUnclippedAndTheRightLength) {
    const struct {
        std::string_view name;
        double minSeconds, maxSeconds;
    } cases[] = {{sounds::Button, 0.03, 0.15},      {sounds::Tick, 0.02, 0.1},
                 {sounds::ServeRight, 0.3, 0.8},    {sounds::ServeWrong, 0.3, 0.8},
                 {sounds::LevelComplete, 0.7, 1.5}, {sounds::GameOver, 0.9, 2.0},
                 {sounds::CabinHum, 2.0, 8.0}};
    ASSERT_EQ(std::size(cases), soundNames().size());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const std::vector<float> s = synthesize(c.name, kRate);
        const double seconds = double(s.size()) / kRate;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.1f);
        EXPECT_LE(peak, 0.95f);  // headroom: several sounds may play at once
        // One-shots fade in and out, so they start and stop without a click.
        if (c.name != sounds::CabinHum) {
            EXPECT_LT(std::abs(s.front()), 0.01f);
            EXPECT_LT(std::abs(s.back()), 0.01f);
        }
    }
    EXPECT_TRUE(synthesize("no-such-sound", kRate).empty());
}

TEST(Synth, TheHumLoopsSeamlessly) {
    const std::vector<float> s = synthesize(sounds::CabinHum, kRate);
    ASSERT_GT(s.size(), 100u);
    // The jump across the seam is no bigger than the biggest step inside the loop.
    float biggest = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        biggest = std::max(biggest, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), biggest * 1.01f);
    // Gentle: well under the effects.
    double energy = 0;
    for (float v : s) energy += double(v) * v;
    EXPECT_LT(std::sqrt(energy / double(s.size())), 0.25);
}

}  // namespace
}  // namespace aisle::sdl
