/*
 * Turns a sound recipe into mono samples by adding layers into one buffer. The hum, if there is
 * one, creates the buffer; notes and then noises are mixed on top, lengthening it where they run
 * past its end. Only when all are in is the sum clamped to -1..1. The noise comes from fixed or
 * given seeds, so a recipe gives the same noise each time.
 */
#include "platform/sdl/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/assets.h"

namespace aisle::sdl {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A soft attack and an exponential fall keep every note free of clicks.
double envelope(double t, double length) {
    // Short notes shrink their ramps to fit: at 0.1 s the attack is 6 ms and the release 20 ms, at
    // 0.01 s they are 2 ms and 3 ms.
    const double attack = std::min(0.006, length * 0.2);
    if (t < 0 || t > length) return 0;
    double a = t < attack ? t / attack : 1.0;
    double release = std::min(0.02, length * 0.3);
    double tail = t > length - release ? (length - t) / release : 1.0;
    // The exponential has fallen to about 0.018 by the end, and the tail takes that last bit to
    // zero.
    return a * tail * std::exp(-4.0 * t / length);
}

void render(std::vector<float>& out, int rate, const Note& n) {
    const auto first = static_cast<std::size_t>(n.start * rate);
    const auto count = static_cast<std::size_t>(n.length * rate);
    // Only ever grows, and the samples below are added, so overlapping notes mix.
    if (out.size() < first + count) out.resize(first + count, 0.f);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f = n.freq + (n.freqEnd - n.freq) * (t / n.length);
        // Phase is summed step by step because the frequency may glide: from 400 to 800 Hz it is
        // 600 half-way, and sin(2 * pi * f * t) with a changing f would overshoot that.
        phase += 2 * kPi * f / rate;
        double s = std::sin(phase) +
                   n.harmonics * (0.35 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase));
        // The overtones weigh 0.35 + 0.15 = 0.5 at most, so dividing by 1 + harmonics * 0.5 keeps
        // the wave within -1..1 for harmonics of zero or more.
        s /= 1 + n.harmonics * 0.5;
        out[first + i] += static_cast<float>(s * n.gain * envelope(t, n.length));
    }
}

// One-pole filters: a low-pass at `high` minus a low-pass at `low` keeps the band between.
double onePole(double hz, int rate) {
    // The share of the gap to the input closed per sample: 0 at 0 Hz, about 0.133 for 1000 Hz at a
    // rate of 44100.
    return 1 - std::exp(-2 * kPi * hz / rate);
}

void render(std::vector<float>& out, int rate, const Noise& n) {
    const auto first = static_cast<std::size_t>(n.start * rate);
    const auto count = static_cast<std::size_t>(n.length * rate);
    if (count == 0) return;
    // Unsigned arithmetic wraps by definition, which the generator relies on. Grains draw from the
    // same sequence before the noise does, so changing their number changes the noise too.
    std::uint32_t seed = n.seed * 747796405u + 2891336453u;
    auto draw = [&] {  // 0..1
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / double(1u << 24);
    };
    // Each grain: a start and a loudness; a few milliseconds long, quickly gone.
    std::vector<std::pair<double, double>> grains(static_cast<std::size_t>(std::max(0, n.grains)));
    for (auto& [at, level] : grains) {
        // Starts stay within the first 85% so that the last grains have room to fade.
        at = draw() * n.length * 0.85;
        level = 0.35 + 0.65 * draw();
    }
    const double grainLength = 0.006;
    const double aLow = onePole(n.lowHz, rate), aHigh = onePole(n.highHz, rate);
    std::vector<double> band(count);
    double low = 0, high = 0, peak = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double white = draw() * 2 - 1;
        high += aHigh * (white - high);
        low += aLow * (white - low);
        double env = 0;
        // Without grains it is one continuous burst; an attack of zero starts at full level.
        if (grains.empty()) {
            env = std::min(1.0, n.attack > 0 ? t / n.attack : 1.0) *
                  std::exp(-n.decay * t / n.length);
        } else {
            // Each grain is cut after 24 ms, where it is down to about 0.018 of its level.
            for (const auto& [at, level] : grains)
                if (t >= at && t < at + grainLength * 4)
                    env += level * std::exp(-(t - at) / grainLength);
            env *= std::exp(-n.decay * t / n.length);
        }
        const double tail = std::min(1.0, (n.length - t) / std::min(0.01, n.length * 0.3));
        band[i] = (high - low) * env * tail;
        peak = std::max(peak, std::abs(band[i]));
    }
    if (out.size() < first + count) out.resize(first + count, 0.f);
    // Filtering leaves an unpredictable level, so the whole band is kept first and then scaled to
    // make its loudest sample equal the gain. An all-zero band stays silent instead of dividing by
    // zero.
    const double scale = peak > 0 ? n.gain / peak : 0;
    for (std::size_t i = 0; i < count; ++i) out[first + i] += static_cast<float>(band[i] * scale);
}

// The tones over two one-pole low-passes of white noise (a soft rumble); the noise that
// follows the loop's end is cross-faded into its start, so the seam is inaudible.
std::vector<float> hum(int rate, const Hum& h) {
    const auto count = static_cast<std::size_t>(h.seconds * rate);
    std::vector<float> raw(count + count / 4);
    std::uint32_t seed = 0x9e3779b9u;
    double lp1 = 0, lp2 = 0;
    for (float& s : raw) {
        seed = seed * 1664525u + 1013904223u;
        const double white = static_cast<double>(seed >> 8) / double(1u << 24) * 2 - 1;
        lp1 += 0.02 * (white - lp1);
        lp2 += 0.02 * (lp1 - lp2);
        s = static_cast<float>(lp2 * 2.5);
    }
    std::vector<float> out(count);
    const std::size_t fade = count / 4;
    for (std::size_t i = 0; i < count; ++i) {
        double noise = raw[i];
        if (i < fade) {  // blend in the noise that follows the loop's end
            // For 1000 samples the fade is 250: out[0] is raw[1000], the natural successor of the
            // last sample raw[999], and out[125] is half raw[125], half raw[1125].
            const double w = static_cast<double>(i) / fade;
            noise = raw[i] * w + raw[count + i] * (1 - w);
        }
        const double t = static_cast<double>(i) / rate;
        double tones = 0;
        // Tones are not cross-faded: they join at the seam when freq and swellRate both fit whole
        // cycles into the loop, as 0.25 Hz does in 8 s. The swell moves between 1 - 2 * swellDepth
        // and 1, so a depth of 0.3 gives 0.4 to 1.
        for (const Hum::Tone& tone : h.tones)
            tones +=
                tone.gain * std::sin(2 * kPi * tone.freq * t) *
                (1 - tone.swellDepth + tone.swellDepth * std::sin(2 * kPi * tone.swellRate * t));
        out[i] = static_cast<float>(h.tonesGain * tones + h.rumbleGain * noise);
    }
    return out;
}

}  // namespace

std::vector<float> synthesize(const SoundRecipe& recipe, int rate) {
    std::vector<float> out;
    // The hum has to come first: it replaces the buffer, and would wipe out notes already mixed.
    if (recipe.hum) out = hum(rate, *recipe.hum);
    for (const Note& n : recipe.notes) render(out, rate, n);
    for (const Noise& n : recipe.noises) render(out, rate, n);
    for (float& s : out) s = std::clamp(s, -1.f, 1.f);
    return out;
}

}  // namespace aisle::sdl
