/*
 * Keeps the game's side of sound: volumes, mixer groups, play counts, the current loop and the
 * positioned voices being followed. Each change is passed on to the output device if there is one;
 * without it, names are still checked and plays still counted and traced. Positioned voices
 * started by playFrom() are listed in `follows_`, and afterUpdate() drops the finished ones and
 * moves the rest relative to the listening camera. A new device receives the kept volumes and loop
 * through setOutput().
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_source.h"
#include "platform/render.h"

namespace aisle {

namespace {
// The place of a name that must be a sound: a typo is a programming error.
std::size_t requiredSound(const Engine& engine, std::string_view name) {
    return engine.assets().sounds.require(name, "sound");
}

float unit(float volume) {
    // NaN would reach the mixer as garbage; treat it as silence.
    return std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f);
}
}  // namespace

double clipSeconds(const Engine& engine, std::string_view name) {
    const Assets& assets = engine.assets();
    return assets.sounds[requiredSound(engine, name)].seconds();
}

Audio::Audio(Engine& engine) : engine_(engine) {
    engine.registerType<AudioSource>("AudioSource");
}

std::size_t Audio::check(std::string_view name) const {
    return requiredSound(engine_, name);
}

void Audio::setVolume(float volume) {
    volume_ = unit(volume);
    engine_.trace().event("volume", {{"value", volume_}});
    if (output_) output_->setVolume(volume_);
}

// Adding a known name returns its existing id and leaves its volume alone. An id is the group's
// index in `groups_`, so groups must not be reordered or removed.
MixerGroupId Audio::addGroup(std::string name) {
    if (auto at = findGroup(name)) return *at;
    if (name.empty()) throw std::logic_error("a mixer group needs a name");
    groups_.push_back({std::move(name), 1});
    const MixerGroupId id{static_cast<std::int32_t>(groups_.size() - 1)};
    if (output_) output_->setGroupVolume(id, 1);
    return id;
}

std::optional<MixerGroupId> Audio::findGroup(std::string_view name) const {
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == name) return MixerGroupId{static_cast<std::int32_t>(i)};
    return std::nullopt;
}

MixerGroupId Audio::group(std::string_view name) const {
    if (auto at = findGroup(name)) return *at;
    throw std::logic_error("no mixer group named \"" + std::string(name) + "\"");
}

const Audio::Group& Audio::groupAt(MixerGroupId group) const {
    // The sign is tested first, since a negative index would turn into a huge one in the cast.
    if (group.index < 0 || std::size_t(group.index) >= groups_.size())
        throw std::logic_error("no mixer group number " + std::to_string(group.index));
    return groups_[std::size_t(group.index)];
}

const std::string& Audio::groupName(MixerGroupId group) const {
    return groupAt(group).name;
}

void Audio::setGroupVolume(MixerGroupId group, float volume) {
    // An unset group stands for the master volume, here and in groupVolume() and loudness().
    if (!group) return setVolume(volume);
    // Called only for its throw on a bad id; it returns a const group, so the writable one is
    // fetched below.
    groupAt(group);
    Group& g = groups_[std::size_t(group.index)];
    g.volume = unit(volume);
    engine_.trace().event("volume", {{"value", g.volume}, {"group", g.name}});
    if (output_) output_->setGroupVolume(group, g.volume);
}

float Audio::groupVolume(MixerGroupId group) const {
    return group ? groupAt(group).volume : volume_;
}

// Master and group multiply: 0.5 and 0.4 give 0.2.
float Audio::loudness(MixerGroupId group) const {
    return group ? volume_ * groupAt(group).volume : volume_;
}

// Gives 0 for an unknown name instead of throwing, and for a sound registered after `plays_` was
// last sized.
std::uint32_t Audio::playCount(std::string_view name) const {
    const auto slot = engine_.assets().sounds.find(name);
    return slot && *slot < plays_.size() ? plays_[*slot] : 0;
}

// The name is checked even without an Audio subsystem, so a typo throws either way.
void playSound(Engine& engine, std::string_view name) {
    if (Audio* audio = engine.subsystem<Audio>())
        audio->play(name);
    else
        requiredSound(engine, name);
}

void Audio::play(std::string_view name) {
    const std::size_t slot = check(name);
    // Sized on demand, as sounds may be registered after the first play; check() has already shown
    // that the slot is below the new size.
    if (plays_.size() <= slot) plays_.resize(engine_.assets().sounds.size());
    ++plays_[slot];
    engine_.trace().event("sound", {{"name", name}});
    // Id 0 means no voice to stopVoice(), so the counter skips it when it wraps round.
    if (++lastVoice_ == 0) ++lastVoice_;
    if (output_) output_->play({lastVoice_, name, defaultGroup_, 1, false, false, std::nullopt});
}

VoiceId Audio::playFrom(const AudioSource& source, std::string_view name, float volume, bool loop,
                        const nlohmann::json* traceFields) {
    const std::size_t slot = check(name);
    if (plays_.size() <= slot) plays_.resize(engine_.assets().sounds.size());
    ++plays_[slot];
    Trace& trace = engine_.trace();
    // The fields are built only if the trace is being written. The caller's fields go in last and
    // replace `name` or `loop` if they use the same key.
    if (trace.writing()) {
        nlohmann::json fields = {{"name", name}};
        if (loop) fields["loop"] = true;
        if (traceFields)
            for (const auto& [key, value] : traceFields->items()) fields[key] = value;
        trace.event("sound", std::move(fields));
    }
    if (++lastVoice_ == 0) ++lastVoice_;
    // The caller gets a usable id even without a device, but nothing is followed.
    if (!output_) return lastVoice_;
    const MixerGroupId group =
        source.outputAudioMixerGroup ? source.outputAudioMixerGroup : defaultGroup_;
    if (group) groupAt(group);  // one from another engine would route nowhere
    Voice voice{lastVoice_, name, group, unit(volume), loop, true, std::nullopt};
    const Vec3 at = source.object().position();
    // Worked out before the voice starts, so it begins in the right place instead of waiting for
    // the next afterUpdate().
    if (source.positional) voice.position = heardAt(at, source.minDistance, source.maxDistance);
    output_->play(voice);
    if (source.positional) {
        // The end is reckoned in game time: a 0.5 s sound started at 10 is followed until 10.5. A
        // loop is followed until it is stopped, its object goes or the device changes.
        const double until = loop ? std::numeric_limits<double>::infinity()
                                  : engine_.time().time + clipSeconds(name);
        follows_.push_back(
            {voice.id, source.object().ref(), until, source.minDistance, source.maxDistance});
    }
    return voice.id;
}

void Audio::stopVoice(VoiceId voice) {
    if (voice == 0) return;
    // Forgotten here so that afterUpdate() does not go on moving a stopped voice.
    std::erase_if(follows_, [&](const Follow& f) { return f.voice == voice; });
    if (output_) output_->stopVoice(voice);
}

double Audio::clipSeconds(std::string_view name) const {
    return aisle::clipSeconds(engine_, name);
}

// Keeps the last camera while it is active and enabled, and asks for the main camera again once it
// is not. Null when there is none.
Camera* Audio::listener() {
    Camera* c = listener_.get();
    if (c && c->isActiveAndEnabled()) return c;
    c = mainCamera(engine_);
    listener_ = c ? c->refAs<Camera>() : Ref<Camera>{};
    return c;
}

std::optional<MixPosition> Audio::heardAt(Vec3 at, float minDistance, float maxDistance) {
    const Camera* ear = listener();
    if (!ear) return std::nullopt;  // no one to hear it from: in the middle
    const SceneObject& o = ear->object();
    return mixPosition(o.position(), o.rotation(), at, minDistance, maxDistance);
}

void Audio::afterUpdate() {
    if (!output_) {
        follows_.clear();
        return;
    }
    const bool paused = engine_.time().timeScale == 0;
    // The device is told only when the pause state changes, not every frame.
    if (paused != gamePaused_) {
        gamePaused_ = paused;
        output_->pauseGameVoices(paused);
    }
    if (follows_.empty()) return;
    const double now = engine_.time().time;
    // An object gone leaves its sound to end where it was.
    std::erase_if(follows_, [&](const Follow& f) { return f.until <= now || !f.from; });
    // While paused, voices keep their last position; the first update after the pause moves them
    // again.
    if (paused || follows_.empty()) return;
    const Camera* ear = listener();
    if (!ear) return;
    const Vec3 earAt = ear->object().position();
    const Quat facing = ear->object().rotation();
    for (const Follow& f : follows_)
        output_->moveVoice(
            f.voice, mixPosition(earAt, facing, f.from->position(), f.minDistance, f.maxDistance));
}

void Audio::startLoop(std::string_view name) {
    check(name);
    // Noted even when the same loop is already playing, so that a new scene asking for it in its
    // loading frame keeps it running without a restart.
    loopFrame_ = engine_.time().frameCount;
    if (loop_ == name) return;
    if (!loop_.empty() && output_) output_->stopLoop(loop_);
    loop_ = std::string(name);
    engine_.trace().event("sound", {{"name", name}, {"loop", true}});
    if (output_) output_->startLoop(name, loopGroup_);
}

void Audio::stopLoop(std::string_view name) {
    check(name);
    // Stopping a loop that is not the current one does nothing, though an unknown name still
    // throws.
    if (loop_ != name) return;
    loop_.clear();
    if (output_) output_->stopLoop(name);
}

// The name is copied for the call because stopLoop() clears `loop_` before it hands the name to
// the device.
void Audio::sceneLoaded(std::string_view) {
    // A loop started in this very frame belongs to the new scene (its builder or wake).
    if (!loop_.empty() && loopFrame_ < engine_.time().frameCount) stopLoop(std::string(loop_));
}

// Takes ownership of the device; null leaves the game without one. One-shot sounds are not started
// again on the new device.
void Audio::setOutput(std::unique_ptr<AudioOutput> output) {
    if (output_ && !loop_.empty()) output_->stopLoop(loop_);
    output_ = std::move(output);
    follows_.clear();  // the old device's voices are gone with it
    // The new device has not been told of a pause, so if the game is paused the next afterUpdate()
    // sees a change and tells it.
    gamePaused_ = false;
    if (!output_) return;
    output_->setVolume(volume_);
    for (std::size_t i = 0; i < groups_.size(); ++i)
        output_->setGroupVolume({static_cast<std::int32_t>(i)}, groups_[i].volume);
    if (!loop_.empty()) output_->startLoop(loop_, loopGroup_);
}

}  // namespace aisle
