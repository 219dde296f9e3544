#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sdl/synth.h"

namespace aisle::sdl {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 24;    // steps of several walkers over the interface's sounds
constexpr int kLoopChannel = 0;  // reserved, so one-shots never cut the hum

class MixerAudio final : public AudioOutput {
  public:
    explicit MixerAudio(const Registry<SoundRecipe>& sounds) : sounds_(sounds) {}
    ~MixerAudio() override {
        Mix_HaltChannel(-1);
        for (Stored& s : stored_)
            if (s.chunk) Mix_FreeChunk(s.chunk);
        stored_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open(std::string& why) {
        int channels = 0;
        if (Mix_QuerySpec(&rate_, &format_, &channels) == 0) {
            why = Mix_GetError();
            return false;
        }
        channels_ = static_cast<Uint8>(channels);
        // Checked once here, so a device whose format SDL cannot reach is found at the start.
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, kRate, format_, channels_, rate_) < 0) {
            why = SDL_GetError();
            return false;
        }
        Mix_AllocateChannels(kChannels);
        Mix_ReserveChannels(kLoopChannel + 1);
        return true;
    }

    void setVolume(float volume) override {
        Mix_MasterVolume(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
    }
    void setGroupVolume(MixerGroupId group, float volume) override {
        if (!group) return;
        const auto at = std::size_t(group.index);
        if (groups_.size() <= at) groups_.resize(at + 1, 1.f);
        groups_[at] = volume;
        for (int ch = 0; ch < kChannels; ++ch)
            if (playing_[ch].group == group) applyVolume(ch);
    }
    void play(const Voice& voice) override {
        Mix_Chunk* c = find(voice.name);
        if (!c) return;
        const int ch = Mix_PlayChannel(-1, c, voice.loop ? -1 : 0);
        if (ch < 0 || ch >= kChannels) return;  // all busy: skip, no harm
        playing_[ch] = {voice.id, voice.group, voice.volume, voice.gameTime};
        applyVolume(ch);
        // A channel keeps its effect from the sound before: a centred one has none.
        const MixPosition p = voice.position.value_or(MixPosition{});
        Mix_SetPosition(ch, p.angle, p.distance);
        if (voice.gameTime && gamePaused_) Mix_Pause(ch);
    }
    void startLoop(std::string_view name, MixerGroupId group) override {
        if (Mix_Chunk* c = find(name)) {
            playing_[kLoopChannel] = {0, group, 1, false};
            applyVolume(kLoopChannel);
            Mix_FadeInChannel(kLoopChannel, c, -1, 400);
        }
    }
    void stopLoop(std::string_view) override { Mix_FadeOutChannel(kLoopChannel, 300); }
    void moveVoice(VoiceId voice, MixPosition p) override {
        if (const int ch = channelOf(voice); ch >= 0) Mix_SetPosition(ch, p.angle, p.distance);
    }
    void stopVoice(VoiceId voice) override {
        if (const int ch = channelOf(voice); ch >= 0) Mix_HaltChannel(ch);
    }
    void pauseGameVoices(bool paused) override {
        gamePaused_ = paused;
        for (int ch = 0; ch < kChannels; ++ch)
            if (playing_[ch].gameTime && Mix_Playing(ch)) {
                if (paused)
                    Mix_Pause(ch);
                else
                    Mix_Resume(ch);
            }
    }

  private:
    struct Stored {
        std::vector<Uint8> pcm;  // QuickLoad chunks point into this, so it outlives them
        Mix_Chunk* chunk = nullptr;
        bool made = false;
    };
    struct OnChannel {
        VoiceId voice = 0;
        MixerGroupId group;
        float volume = 1;
        bool gameTime = false;
    };
    // The voice's channel while it still plays there; -1 when it ended or another took it.
    int channelOf(VoiceId voice) const {
        if (voice == 0) return -1;
        for (int ch = kLoopChannel + 1; ch < kChannels; ++ch)
            if (playing_[ch].voice == voice) return Mix_Playing(ch) ? ch : -1;
        return -1;
    }
    void applyVolume(int ch) {
        const OnChannel& on = playing_[ch];
        float v = on.volume;
        if (on.group && std::size_t(on.group.index) < groups_.size())
            v *= groups_[std::size_t(on.group.index)];
        Mix_Volume(ch, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
    }
    // Sounds are made the first time they are wanted: most runs hear only a few of them, and
    // the start stays quick.
    Mix_Chunk* find(std::string_view name) {
        const auto at = sounds_.find(name);
        if (!at) return nullptr;
        if (stored_.size() <= *at) stored_.resize(sounds_.size());
        Stored& s = stored_[*at];
        if (!s.made) {
            s.made = true;
            s.chunk = make(sounds_[*at], s.pcm);
        }
        return s.chunk;
    }
    Mix_Chunk* make(const SoundRecipe& recipe, std::vector<Uint8>& pcm) const {
        std::vector<float> mono = synthesize(recipe, kRate);
        if (mono.empty()) return nullptr;
        if (recipe.gain != 1)
            for (float& v : mono) v *= recipe.gain;
        // SDL converts our float mono into whatever the device took.
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, kRate, format_, channels_, rate_) < 0)
            return nullptr;
        const auto bytes = static_cast<int>(mono.size() * sizeof(float));
        pcm.resize(static_cast<std::size_t>(bytes) * static_cast<std::size_t>(cvt.len_mult));
        std::memcpy(pcm.data(), mono.data(), static_cast<std::size_t>(bytes));
        cvt.buf = pcm.data();
        cvt.len = bytes;
        if (cvt.needed) {
            if (SDL_ConvertAudio(&cvt) < 0) return nullptr;
            pcm.resize(static_cast<std::size_t>(cvt.len_cvt));
        } else {
            pcm.resize(static_cast<std::size_t>(bytes));
        }
        return Mix_QuickLoad_RAW(pcm.data(), static_cast<Uint32>(pcm.size()));
    }

    const Registry<SoundRecipe>& sounds_;  // the engine's, which outlives its output
    std::vector<Stored> stored_;           // by place in the sounds
    std::vector<float> groups_;            // volume by group
    OnChannel playing_[kChannels];
    bool gamePaused_ = false;
    int rate_ = 0;
    Uint16 format_ = 0;
    Uint8 channels_ = 0;
};

// The sound libraries under SDL (ALSA above all) print lines of their own to stderr when there
// is no device; the game says it once, in its own words, so they are kept quiet meanwhile. This
// holds for the whole process, but only the main thread writes to stderr and it is busy here.
class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        // Not handed on to anything a sound server starts meanwhile.
        saved_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

}  // namespace

std::unique_ptr<AudioOutput> openMixerAudio(const Registry<SoundRecipe>& sounds, std::string& why) {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
        why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto out = std::make_unique<MixerAudio>(sounds);
    if (!out->open(why)) return nullptr;  // its destructor closes the device again
    return out;
}

}  // namespace aisle::sdl
