#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "platform/sdl/synth.h"

namespace aisle::sdl {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 16;
constexpr int kLoopChannel = 0;  // reserved, so one-shots never cut the hum

class MixerAudio final : public AudioOutput {
  public:
    ~MixerAudio() override {
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk.chunk);
        chunks_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool make(const Registry<SoundRecipe>& sounds, std::string& why) {
        int rate = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&rate, &format, &channels) == 0) {
            why = Mix_GetError();
            return false;
        }
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            const SoundRecipe& recipe = sounds[i];
            std::vector<float> mono = synthesize(recipe, kRate);
            if (recipe.gain != 1)
                for (float& s : mono) s *= recipe.gain;
            // SDL converts our float mono into whatever the device took.
            SDL_AudioCVT cvt;
            if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, kRate, format,
                                  static_cast<Uint8>(channels), rate) < 0) {
                why = SDL_GetError();
                return false;
            }
            const auto bytes = static_cast<int>(mono.size() * sizeof(float));
            Stored s;
            s.pcm.resize(static_cast<std::size_t>(bytes) * static_cast<std::size_t>(cvt.len_mult));
            std::memcpy(s.pcm.data(), mono.data(), static_cast<std::size_t>(bytes));
            cvt.buf = s.pcm.data();
            cvt.len = bytes;
            if (cvt.needed) {
                if (SDL_ConvertAudio(&cvt) < 0) {
                    why = SDL_GetError();
                    return false;
                }
                s.pcm.resize(static_cast<std::size_t>(cvt.len_cvt));
            } else {
                s.pcm.resize(static_cast<std::size_t>(bytes));
            }
            s.chunk = Mix_QuickLoad_RAW(s.pcm.data(), static_cast<Uint32>(s.pcm.size()));
            if (!s.chunk) {
                why = Mix_GetError();
                return false;
            }
            chunks_.emplace(sounds.name(i), std::move(s));
        }
        Mix_AllocateChannels(kChannels);
        Mix_ReserveChannels(kLoopChannel + 1);
        return true;
    }

    void setVolume(float volume) override {
        Mix_MasterVolume(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
    }
    void play(std::string_view name) override {
        if (Mix_Chunk* c = find(name)) Mix_PlayChannel(-1, c, 0);  // all busy: skip, no harm
    }
    void startLoop(std::string_view name) override {
        if (Mix_Chunk* c = find(name)) Mix_FadeInChannel(kLoopChannel, c, -1, 400);
    }
    void stopLoop(std::string_view) override { Mix_FadeOutChannel(kLoopChannel, 300); }

  private:
    struct Stored {
        std::vector<Uint8> pcm;  // QuickLoad chunks point into this, so it outlives them
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* find(std::string_view name) {
        auto it = chunks_.find(std::string(name));
        return it == chunks_.end() ? nullptr : it->second.chunk;
    }
    std::map<std::string, Stored> chunks_;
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
    auto out = std::make_unique<MixerAudio>();
    if (!out->make(sounds, why)) return nullptr;  // its destructor closes the device again
    return out;
}

}  // namespace aisle::sdl
