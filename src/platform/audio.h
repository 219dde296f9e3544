#pragma once
// The game's sound: the global volume and the sounds named in the engine's assets. Headless runs
// (and machines without an audio device) have no output, so everything here still works and
// plays nothing; the window back end plugs an output in.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace aisle {

// Where sound goes when there is a device. Volume is the global volume, 0..1.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    virtual void setVolume(float volume) = 0;
    virtual void play(std::string_view name) = 0;
    virtual void startLoop(std::string_view name) = 0;
    virtual void stopLoop(std::string_view name) = 0;
};

class Audio : public Subsystem {
  public:
    explicit Audio(Engine& engine) : engine_(engine) {}

    // The global volume (0 silent, 1 full) for everything played; clamped to 0..1 and traced
    // as "volume" every time it is set. Lasts for the run; keeping it is the game's business.
    void setVolume(float volume);
    float volume() const { return volume_; }

    // Plays a one-shot; traced as "sound". A name the engine's assets do not list is a
    // programming error and throws std::logic_error, headless too, so a test catches the typo.
    void play(std::string_view name);
    // A looping sound (a background hum) until stopped or the scene changes: a scene that wants it
    // starts it (while it is built, woken or later). Starting it twice keeps one loop.
    void startLoop(std::string_view name);
    void stopLoop(std::string_view name);
    bool looping(std::string_view name) const { return !loop_.empty() && loop_ == name; }
    const std::string& loop() const { return loop_; }  // empty: none
    // How often a one-shot has been played in this run, device or not (0 for unknown names).
    std::uint32_t playCount(std::string_view name) const;

    // Hands sound to a device (null: silent). The current volume and loop carry over.
    void setOutput(std::unique_ptr<AudioOutput> output);
    bool hasOutput() const { return output_ != nullptr; }

    void sceneLoaded(std::string_view) override;

  private:
    std::size_t check(std::string_view name) const;
    Engine& engine_;
    std::unique_ptr<AudioOutput> output_;
    float volume_ = 1;
    std::string loop_;                  // one background loop at a time is all the game needs
    std::uint64_t loopFrame_ = 0;       // the frame it was (last) started in
    std::vector<std::uint32_t> plays_;  // by place in the engine's sounds
};

// Plays a one-shot through the engine's Audio, if it has one (bare engines in tests may not).
// The name is checked either way.
void playSound(Engine& engine, std::string_view name);

}  // namespace aisle
