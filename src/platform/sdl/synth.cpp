#include "platform/sdl/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audio.h"

namespace aisle::sdl {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Note {
    double start;    // seconds
    double length;   // seconds
    double freq;     // Hz at the start
    double freqEnd;  // Hz at the end (a slide when different)
    double gain;
    double harmonics;  // 0: pure sine, 1: a rounder, brighter tone
};

// A soft attack and an exponential fall keep every note free of clicks.
double envelope(double t, double length) {
    const double attack = std::min(0.006, length * 0.2);
    if (t < 0 || t > length) return 0;
    double a = t < attack ? t / attack : 1.0;
    double release = std::min(0.02, length * 0.3);
    double tail = t > length - release ? (length - t) / release : 1.0;
    return a * tail * std::exp(-4.0 * t / length);
}

void render(std::vector<float>& out, int rate, const Note& n) {
    const auto first = static_cast<std::size_t>(n.start * rate);
    const auto count = static_cast<std::size_t>(n.length * rate);
    if (out.size() < first + count) out.resize(first + count, 0.f);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f = n.freq + (n.freqEnd - n.freq) * (t / n.length);
        phase += 2 * kPi * f / rate;
        double s = std::sin(phase) +
                   n.harmonics * (0.35 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase));
        s /= 1 + n.harmonics * 0.5;
        out[first + i] += static_cast<float>(s * n.gain * envelope(t, n.length));
    }
}

std::vector<float> notes(int rate, std::initializer_list<Note> list) {
    std::vector<float> out;
    for (const Note& n : list) render(out, rate, n);
    return out;
}

// Cabin air: low engine tones plus softly filtered noise. The tones are whole cycles of the
// loop and the noise is cross-faded into its own start, so the seam is inaudible.
std::vector<float> cabinHum(int rate) {
    const double seconds = 4.0;
    const auto count = static_cast<std::size_t>(seconds * rate);
    std::vector<float> raw(count + count / 4);
    std::uint32_t seed = 0x9e3779b9u;
    double lp1 = 0, lp2 = 0;
    for (float& s : raw) {
        seed = seed * 1664525u + 1013904223u;
        const double white = static_cast<double>(seed >> 8) / double(1u << 24) * 2 - 1;
        lp1 += 0.02 * (white - lp1);  // two one-pole low-passes: a soft rumble
        lp2 += 0.02 * (lp1 - lp2);
        s = static_cast<float>(lp2 * 2.5);
    }
    std::vector<float> out(count);
    const std::size_t fade = count / 4;
    for (std::size_t i = 0; i < count; ++i) {
        double noise = raw[i];
        if (i < fade) {  // blend in the noise that follows the loop's end
            const double w = static_cast<double>(i) / fade;
            noise = raw[i] * w + raw[count + i] * (1 - w);
        }
        const double t = static_cast<double>(i) / rate;
        const double tones =
            0.5 * std::sin(2 * kPi * 55 * t) + 0.3 * std::sin(2 * kPi * 110 * t) +
            0.12 * std::sin(2 * kPi * 165.25 * t) * (0.6 + 0.4 * std::sin(2 * kPi * 0.25 * t));
        out[i] = static_cast<float>(0.16 * tones + 0.5 * noise);
    }
    return out;
}

}  // namespace

std::vector<float> synthesize(std::string_view name, int rate) {
    std::vector<float> out;
    if (name == sounds::Button) {
        out = notes(rate, {{0, 0.07, 1320, 1180, 0.5, 0.2}});
    } else if (name == sounds::ServeRight) {
        out = notes(rate, {{0, 0.16, 1046.5, 1046.5, 0.45, 0.6},  // C6, E6, G6: a bright "yes"
                           {0.09, 0.16, 1318.5, 1318.5, 0.45, 0.6},
                           {0.18, 0.3, 1568.0, 1568.0, 0.45, 0.6}});
    } else if (name == sounds::ServeWrong) {
        out = notes(rate, {{0, 0.22, 233, 207, 0.5, 1.0}, {0.2, 0.35, 196, 155, 0.5, 1.0}});
    } else if (name == sounds::Tick) {
        out = notes(rate, {{0, 0.045, 1800, 1500, 0.45, 0.0}, {0, 0.03, 900, 900, 0.25, 1.0}});
    } else if (name == sounds::LevelComplete) {
        out = notes(rate, {{0, 0.2, 523.25, 523.25, 0.4, 0.6},
                           {0.14, 0.2, 659.25, 659.25, 0.4, 0.6},
                           {0.28, 0.2, 783.99, 783.99, 0.4, 0.6},
                           {0.42, 0.6, 1046.5, 1046.5, 0.45, 0.6},
                           {0.42, 0.6, 783.99, 783.99, 0.2, 0.3}});
    } else if (name == sounds::GameOver) {
        out = notes(rate, {{0, 0.35, 392.0, 392.0, 0.4, 0.8},
                           {0.3, 0.35, 311.13, 311.13, 0.4, 0.8},
                           {0.6, 0.8, 261.63, 246.94, 0.45, 0.8}});
    } else if (name == sounds::CabinHum) {
        out = cabinHum(rate);
    }
    for (float& s : out) s = std::clamp(s, -1.f, 1.f);
    return out;
}

}  // namespace aisle::sdl
