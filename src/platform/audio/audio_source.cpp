/*
 * Starts voices through the engine's Audio and keeps, for each, its id and the scaled time it
 * ends. The own clip and the one-shots both go through startVoice(), which sets that end time even
 * without an Audio. isPlaying() then only compares end times with the clock, while stop() also
 * needs the ids.
 */
#include "platform/audio/audio_source.h"

#include <limits>

#include "platform/audio.h"
#include "platform/engine.h"

namespace aisle {

void AudioSource::awake() {
    if (playOnAwake) play();
}

void AudioSource::onDestroy() {
    // A loop would go on for ever without its object; a one-shot plays out.
    if (own_.voice && own_.until == std::numeric_limits<double>::infinity())
        if (Audio* audio = engine().subsystem<Audio>()) audio->stopVoice(own_.voice);
}

VoiceId AudioSource::startVoice(std::string_view sound, float level, bool looped,
                                const nlohmann::json* traceFields, double& until) {
    const double length = clipSeconds(engine(), sound);  // a typo throws, headless too
    // A 2 s sound started at time 10 ends at 12; a loop's infinity never passes.
    until = looped ? std::numeric_limits<double>::infinity() : engine().time().time + length;
    if (Audio* audio = engine().subsystem<Audio>())
        return audio->playFrom(*this, sound, level, looped, traceFields);
    return 0;
}

void AudioSource::play() {
    if (clip.empty()) return;
    // Stopped before its id is overwritten, or a running loop could no longer be reached.
    if (own_.voice)
        if (Audio* audio = engine().subsystem<Audio>()) audio->stopVoice(own_.voice);
    own_.voice = startVoice(clip, volume, loop, nullptr, own_.until);
}

void AudioSource::stop() {
    Audio* audio = engine().subsystem<Audio>();
    const double now = engine().time().time;
    auto end = [&](Playing& p) {
        if (audio && p.voice && p.until > now) audio->stopVoice(p.voice);
        // Zeroing the end time makes isPlaying() false at once and frees the slot for reuse.
        p = {};
    };
    end(own_);
    for (Playing& shot : shots_) end(shot);
}

void AudioSource::playOneShot(std::string_view sound, float volumeScale,
                              const nlohmann::json* traceFields) {
    const double now = engine().time().time;
    Playing* slot = nullptr;
    for (Playing& shot : shots_)
        if (shot.until <= now) {
            slot = &shot;
            break;
        }
    // If startVoice() throws, the new slot's end time stays 0, so it counts as ended.
    if (!slot) slot = &shots_.emplace_back();
    slot->voice = startVoice(sound, volume * volumeScale, false, traceFields, slot->until);
}

bool AudioSource::isPlaying() const {
    const double now = engine().time().time;
    if (own_.until > now) return true;
    for (const Playing& shot : shots_)
        if (shot.until > now) return true;
    return false;
}

}  // namespace aisle
