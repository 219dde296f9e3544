/*
 * Turns one footfall into a throwaway sound object: the surface draws a clip index, creates the
 * object at the foot and hands the clip to the control on it. From then on the control runs by
 * itself, polling its audio source until playback ends and then destroying the object. Between
 * steps the surface keeps only its shuffle state and its number generator.
 */
#include "world/audio_surface.h"

#include <nlohmann/json.hpp>

#include "platform/scene_object.h"

namespace aisle {

std::string_view AudioSurface::PlayRandomClip(const FootStepObject& footStepObject) {
    // Both early returns come before an object is created or a number drawn, so such a step leaves
    // the sequence where it was.
    if (audioClips.empty()) return {};
    if (!randomSource) randomSource = std::make_unique<FisherYatesRandom>();
    SceneObject* foot = footStepObject.sender.get();
    if (!foot) return {};  // the foot went before its step was heard: nowhere to play it
    Engine& engine = foot->engine();
    SceneObject& sound = engine.createObject("audioObject");
    sound.setPosition(foot->position());
    auto& control = sound.add<AudioSurfaceControl>();
    if (audioMixerGroup) control.outputAudioMixerGroup(audioMixerGroup);
    if (!seeded_) {
        std::uint64_t h = 1469598103934665603ull;  // FNV-1a of the name
        for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        numbers_.reseed(h);
        seeded_ = true;
    }
    const std::int32_t index =
        randomSource->Next(static_cast<std::int32_t>(audioClips.size()), numbers_);
    if (particleObject) {
        SceneObject& copy = engine.instantiate(particleObject, foot->position(), foot->rotation());
        copy.sendMessage("StepMark", foot->ref());
    }
    const std::string& clip = audioClips[std::size_t(index)];
    if (engine.trace().writing()) {
        const nlohmann::json fields = {{"surface", name}, {"clip", index}};
        control.PlayOneShot(clip, &fields);
    } else {
        control.PlayOneShot(clip);
    }
    return clip;
}

AudioSource& AudioSurfaceControl::audioSource() {
    // A source already on the object is reused; one is added only when the lookup finds none.
    if (AudioSource* s = source.get()) return *s;
    AudioSource* s = object().get<AudioSource>();
    if (!s) s = &object().add<AudioSource>();
    source = s->refAs<AudioSource>();
    return *s;
}

void AudioSurfaceControl::awake() {
    audioSource();  // the control never comes alone
}

void AudioSurfaceControl::PlayOneShot(std::string_view clip, const nlohmann::json* traceFields) {
    audioSource().playOneShot(clip, 1, traceFields);
    isWorking = true;
}

void AudioSurfaceControl::outputAudioMixerGroup(MixerGroupId group) {
    audioSource().outputAudioMixerGroup = group;
}

void AudioSurfaceControl::update() {
    // Without isWorking, an object whose clip has not been started yet would read as silent and be
    // destroyed.
    if (!isWorking || object().destroyPending()) return;
    const AudioSource* s = source.get();
    if (!s || !s->isPlaying()) engine().destroy(object());
}

}  // namespace aisle
