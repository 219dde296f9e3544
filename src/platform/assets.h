#pragma once
// The sounds and pictures a game can name, each with how it is made. The game fills these at
// start-up (as it registers its component types); the runtime checks names against them and the
// window back end makes or loads what they describe. Headless, only the names matter.
#include <algorithm>
#include <cctype>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace aisle {

// One synthesised note: a sine (with some overtones) that slides from `freq` to `freqEnd`,
// softly attacked and decaying, so it starts and stops without a click.
struct Note {
    double start = 0;    // seconds into the sound
    double length = 0;   // seconds
    double freq = 0;     // Hz at the start
    double freqEnd = 0;  // Hz at the end (a slide when different)
    double gain = 0;
    double harmonics = 0;  // 0: pure sine, 1: a rounder, brighter tone
    friend bool operator==(const Note&, const Note&) = default;
};

// A steady background loop: low tones over a soft rumble of filtered noise. The tones should
// be whole cycles of the loop and the rumble is blended into its own start, so the seam is
// inaudible.
struct Hum {
    struct Tone {
        double freq = 0;  // Hz
        double gain = 0;
        // A slow swell: the tone's level moves between gain * (1 - 2 * swellDepth) and
        // gain * 1, swellRate times a second. 0: steady.
        double swellRate = 0;
        double swellDepth = 0;
        friend bool operator==(const Tone&, const Tone&) = default;
    };
    double seconds = 4;
    std::vector<Tone> tones;
    double tonesGain = 0.16;
    double rumbleGain = 0.5;
    friend bool operator==(const Hum&, const Hum&) = default;
};

// A burst of band-limited noise: a thud, a swish, a crunch. `grains` above 0 makes it a
// crackle of that many tiny bursts strewn over its length (gravel, sand) instead of one smooth
// burst. Scaled so its loudest sample is `gain`.
struct Noise {
    double start = 0;   // seconds into the sound
    double length = 0;  // seconds
    double gain = 0;
    double lowHz = 20;      // the band it keeps
    double highHz = 8000;   //
    double attack = 0.002;  // seconds to full
    double decay = 4;       // how fast it falls: e^(-decay * t / length)
    int grains = 0;
    std::uint32_t seed = 1;  // the same seed, the same noise
    friend bool operator==(const Noise&, const Noise&) = default;
};

// How one sound is made: notes and noise (a one-shot) or a hum (made to loop).
struct SoundRecipe {
    std::vector<Note> notes;
    std::optional<Hum> hum;
    std::vector<Noise> noises;
    // How loud it plays against the other sounds (background loops sit well under effects).
    float gain = 1;
    friend bool operator==(const SoundRecipe&, const SoundRecipe&) = default;

    static SoundRecipe chime(std::vector<Note> notes, float gain = 1) {
        SoundRecipe r;
        r.notes = std::move(notes);
        r.gain = gain;
        return r;
    }
    static SoundRecipe loop(Hum hum, float gain = 1) {
        SoundRecipe r;
        r.hum = std::move(hum);
        r.gain = gain;
        return r;
    }
    // How long it plays: till its last part ends (a loop: one round). Nothing: 0.
    double seconds() const {
        double end = hum ? hum->seconds : 0;
        for (const Note& n : notes) end = std::max(end, n.start + n.length);
        for (const Noise& n : noises) end = std::max(end, n.start + n.length);
        return end;
    }
};

// Where a picture comes from: a code point of the colour emoji font.
struct PictureSource {
    std::uint32_t emoji = 0;
    friend auto operator<=>(const PictureSource&, const PictureSource&) = default;
};

enum class NameCase { Exact, Ignored };

// Entries by name, kept in the order added, found by name or by their place in that order.
template <class Entry>
class Registry {
  public:
    explicit Registry(NameCase names = NameCase::Exact) : case_(names) {}

    // Adds an entry and returns its place. Adding a name again with the same entry is harmless
    // (two set-ups sharing one), with another entry a programming error: two kits would be
    // fighting over the name.
    std::size_t add(std::string name, Entry entry) {
        if (auto at = find(name)) {
            if (entries_[*at].entry == entry) return *at;
            throw std::logic_error("\"" + name + "\" is registered twice, made two ways");
        }
        if (name.empty()) throw std::logic_error("an asset needs a name");
        entries_.push_back({std::move(name), std::move(entry)});
        return entries_.size() - 1;
    }

    std::optional<std::size_t> find(std::string_view name) const {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (same(entries_[i].name, name)) return i;
        return std::nullopt;
    }
    bool contains(std::string_view name) const { return find(name).has_value(); }
    // The place of a name that must be there: a typo is a programming error.
    std::size_t require(std::string_view name, std::string_view what) const {
        if (auto at = find(name)) return *at;
        throw std::logic_error("no " + std::string(what) + " named \"" + std::string(name) + "\"");
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::string& name(std::size_t at) const { return entries_.at(at).name; }
    const Entry& operator[](std::size_t at) const { return entries_.at(at).entry; }

  private:
    struct Named {
        std::string name;
        Entry entry;
    };
    bool same(std::string_view a, std::string_view b) const {
        if (case_ == NameCase::Exact) return a == b;
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    }
    NameCase case_;
    std::vector<Named> entries_;
};

// Sound names are exact; picture names ignore case, as scenes have always written them.
struct Assets {
    Registry<SoundRecipe> sounds{NameCase::Exact};
    Registry<PictureSource> pictures{NameCase::Ignored};
};

}  // namespace aisle
