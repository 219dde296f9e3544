#pragma once
// The game's sound: the global volume, the mixer groups under it, and the sounds named in the
// engine's assets, played by name or by audio sources on objects (platform/audio/). Headless runs
// (and machines without an audio device) have no output, so everything here still works and
// plays nothing; the window back end plugs an output in.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/audio/mixer.h"
#include "platform/engine.h"

namespace aisle {

class AudioSource;
class Camera;

// Where sound goes when there is a device. Volumes are 0..1: the global one over everything, a
// group's over the voices routed to it, a voice's own under its group's.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    virtual void setVolume(float volume) = 0;
    virtual void setGroupVolume(MixerGroupId group, float volume) = 0;
    virtual void play(const Voice& voice) = 0;
    virtual void startLoop(std::string_view name, MixerGroupId group) = 0;
    virtual void stopLoop(std::string_view name) = 0;
    // A voice that has ended (or was never heard: no free channel) is let be.
    virtual void moveVoice(VoiceId voice, MixPosition position) = 0;
    virtual void stopVoice(VoiceId voice) = 0;
    // Holds (or lets go on) every voice that keeps game time, where it is.
    virtual void pauseGameVoices(bool paused) = 0;
};

class Audio : public Subsystem {
  public:
    explicit Audio(Engine& engine);

    // The global volume (0 silent, 1 full) for everything played; clamped to 0..1 and traced
    // as "volume" every time it is set. Lasts for the run; keeping it is the game's business.
    void setVolume(float volume);
    float volume() const { return volume_; }

    // Mixer groups, added by name by the game at start-up (adding a name again gives the same
    // group). Each has its own volume (1 at first) under the global one, which stays the master
    // switch: a group never makes anything louder than the global volume lets it be.
    MixerGroupId addGroup(std::string name);
    std::optional<MixerGroupId> findGroup(std::string_view name) const;
    // A name never added is a programming error (std::logic_error), like a sound's.
    MixerGroupId group(std::string_view name) const;
    const std::string& groupName(MixerGroupId group) const;
    std::size_t groupCount() const { return groups_.size(); }
    // Clamped to 0..1 and traced as "volume" with the group's name. None: the global volume.
    void setGroupVolume(MixerGroupId group, float volume);
    float groupVolume(MixerGroupId group) const;
    // What a sound routed to the group plays at: its volume times the global volume.
    float loudness(MixerGroupId group) const;
    // The route of play() and of sources that name no group, and the route of the loop.
    void setDefaultGroup(MixerGroupId group) { defaultGroup_ = group; }
    MixerGroupId defaultGroup() const { return defaultGroup_; }
    void setLoopGroup(MixerGroupId group) { loopGroup_ = group; }
    MixerGroupId loopGroup() const { return loopGroup_; }

    // Plays a one-shot through the default group; traced as "sound". A name the engine's assets
    // do not list is a programming error and throws std::logic_error, headless too, so a test
    // catches the typo.
    void play(std::string_view name);
    // A sound of an audio source (platform/audio/audio_source.h), from where its object stands
    // when the source is positional; traced as "sound" with `traceFields` added (may be null).
    VoiceId playFrom(const AudioSource& source, std::string_view name, float volume, bool loop,
                     const nlohmann::json* traceFields = nullptr);
    void stopVoice(VoiceId voice);
    // How long a sound plays, in seconds, device or not (its recipe says). Unknown: logic_error.
    double clipSeconds(std::string_view name) const;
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
    // Keeps positional sounds where their objects are, heard from the camera, and holds the
    // scene's sounds while the game is paused.
    void afterUpdate() override;

  private:
    struct Group {
        std::string name;
        float volume = 1;
    };
    // A positional voice of a source, followed while it may still be playing.
    struct Follow {
        VoiceId voice = 0;
        ObjectRef from;
        double until = 0;  // scaled seconds; a loop never ends by itself
        float minDistance = 0, maxDistance = 0;
    };
    std::size_t check(std::string_view name) const;
    const Group& groupAt(MixerGroupId group) const;
    std::optional<MixPosition> heardAt(Vec3 at, float minDistance, float maxDistance);
    Camera* listener();
    Engine& engine_;
    std::unique_ptr<AudioOutput> output_;
    float volume_ = 1;
    std::vector<Group> groups_;
    MixerGroupId defaultGroup_, loopGroup_;
    VoiceId lastVoice_ = 0;
    std::vector<Follow> follows_;
    Ref<Camera> listener_;
    bool gamePaused_ = false;
    std::string loop_;                  // one background loop at a time is all the game needs
    std::uint64_t loopFrame_ = 0;       // the frame it was (last) started in
    std::vector<std::uint32_t> plays_;  // by place in the engine's sounds
};

// How long a sound of the engine's assets plays, in seconds; an unknown name throws
// std::logic_error. Engines without Audio know it too (a source's is-playing needs it).
double clipSeconds(const Engine& engine, std::string_view name);

// Plays a one-shot through the engine's Audio, if it has one (bare engines in tests may not).
// The name is checked either way.
void playSound(Engine& engine, std::string_view name);

}  // namespace aisle
