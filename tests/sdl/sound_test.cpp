// The game's sounds as the mixer makes them from their recipes: each is audible, unclipped and
// about as long as its job, the one-shots start and stop without a click, and the cabin hum
// loops without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/assets.h"
#include "platform/assets.h"
#include "platform/sdl/synth.h"
#include "world/world_sounds.h"

namespace aisle::sdl {
namespace {

constexpr int kRate = 44100;

std::vector<float> gameSound(std::string_view name) {
    Assets game;
    content::registerAssets(game);
    const auto at = game.sounds.find(name);
    return at ? synthesize(game.sounds[*at], kRate) : std::vector<float>{};
}

TEST(Synth, EveryGameSoundIsAudibleUnclippedAndTheRightLength) {
    struct Case {
        std::string name;
        double minSeconds, maxSeconds;
        bool loops;
    };
    std::vector<Case> cases = {
        {"button", 0.03, 0.15, false},       {"tick", 0.02, 0.1, false},
        {"serve-right", 0.3, 0.8, false},    {"serve-wrong", 0.3, 0.8, false},
        {"level-complete", 0.7, 1.5, false}, {"game-over", 0.9, 2.0, false},
        {"cabin-hum", 2.0, 8.0, true},       {"ragdoll-impact", 0.05, 0.3, false},
        {"door_creak", 0.5, 1.5, false}};
    // Steps are short: at a run's pace the next foot lands within a third of a second.
    for (std::string_view ground : sounds::StepGrounds)
        for (const std::string& clip : sounds::stepClips(ground))
            cases.push_back({clip, 0.03, ground == "metal" ? 0.6 : 0.3, false});
    Assets game;
    content::registerAssets(game);
    // A sound added to the game gets its row here.
    ASSERT_EQ(cases.size(), game.sounds.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const auto at = game.sounds.find(c.name);
        ASSERT_TRUE(at);
        const std::vector<float> s = synthesize(game.sounds[*at], kRate);
        const double seconds = double(s.size()) / kRate;
        // What the engine counts a source as playing for, headless too.
        EXPECT_NEAR(game.sounds[*at].seconds(), seconds, 1e-3);
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.1f);
        EXPECT_LE(peak, 0.95f);  // headroom: several sounds may play at once
        // One-shots fade in and out, so they start and stop without a click.
        if (!c.loops) {
            EXPECT_LT(std::abs(s.front()), 0.01f);
            EXPECT_LT(std::abs(s.back()), 0.01f);
        }
    }
    EXPECT_TRUE(synthesize(SoundRecipe{}, kRate).empty());
}

TEST(Synth, NotesLastUntilTheLastOneEndsAndLoudNotesAreClamped) {
    // Two overlapping notes, each near full scale: their sum must not leave -1..1.
    const SoundRecipe loud =
        SoundRecipe::chime({{0, 0.2, 440, 440, 0.9, 0}, {0.1, 0.3, 660, 660, 0.9, 0}});
    const std::vector<float> s = synthesize(loud, kRate);
    EXPECT_EQ(s.size(),
              static_cast<std::size_t>(0.1 * kRate) + static_cast<std::size_t>(0.3 * kRate));
    for (float v : s) ASSERT_LE(std::abs(v), 1.f);
}

TEST(Synth, TheHumLoopsSeamlessly) {
    const std::vector<float> s = gameSound("cabin-hum");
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

// What a step sounds like, measured: how bright (zero crossings a second), how long it rings
// (till it stays under a tenth of its peak) and how it crackles (5-ms windows jumping to more
// than twice the one before).
struct StepShape {
    double crossings = 0, ring = 0;
    int jumps = 0;
};

StepShape shapeOf(const std::vector<float>& s) {
    StepShape out;
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    int crossings = 0;
    std::size_t last = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        crossings += (s[i] >= 0) != (s[i - 1] >= 0);
        if (std::abs(s[i]) > 0.1f * peak) last = i;
    }
    out.crossings = crossings / (double(s.size()) / kRate);
    out.ring = double(last) / kRate;
    const std::size_t window = kRate / 200;
    double before = 0;
    for (std::size_t at = 0; at + window < s.size(); at += window) {
        double energy = 0;
        for (std::size_t k = 0; k < window; ++k) energy += double(s[at + k]) * s[at + k];
        const double rms = std::sqrt(energy / double(window));
        out.jumps += before > 0 && rms > 2 * before && rms > 0.02;
        before = rms;
    }
    return out;
}

TEST(Synth, EachGroundSoundsLikeItsOwnAndItsFourStepsDiffer) {
    const struct {
        std::string_view ground;
        double maxCrossings, minRing, maxRing;
        int minJumps;
    } cases[] = {
        {"carpet", 1000, 0, 0.1, 0},     // a soft, low thud
        {"wood", 1500, 0, 0.1, 0},       // a hollow knock
        {"metal", 3000, 0.15, 0.5, 0},   // a clank that rings on
        {"tiles", 8000, 0, 0.05, 0},     // a hard, dry click
        {"concrete", 8000, 0, 0.05, 0},  // a dull tap
        {"grass", 1e9, 0.1, 0.25, 0},    // a swish
        {"gravel", 1e9, 0.1, 0.3, 2},    // a crunch of small stones
        {"sand", 1e9, 0.1, 0.25, 2},     // a soft crunch
    };
    ASSERT_EQ(std::size(cases), sounds::StepGrounds.size());
    for (const auto& c : cases) {
        std::vector<std::vector<float>> four;
        for (const std::string& clip : sounds::stepClips(c.ground)) {
            SCOPED_TRACE(clip);
            four.push_back(gameSound(clip));
            const StepShape shape = shapeOf(four.back());
            EXPECT_LE(shape.crossings, c.maxCrossings);
            EXPECT_GE(shape.ring, c.minRing);
            EXPECT_LE(shape.ring, c.maxRing);
            EXPECT_GE(shape.jumps, c.minJumps);
        }
        for (std::size_t i = 1; i < four.size(); ++i)
            EXPECT_NE(four[i], four[i - 1]) << c.ground << " " << i;
    }
}

}  // namespace
}  // namespace aisle::sdl
