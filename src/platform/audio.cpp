#include "platform/audio.h"

#include <algorithm>
#include <cmath>

namespace aisle {

namespace {
// The place of a name that must be a sound: a typo is a programming error.
std::size_t requiredSound(const Engine& engine, std::string_view name) {
    return engine.assets().sounds.require(name, "sound");
}
}  // namespace

std::size_t Audio::check(std::string_view name) const {
    return requiredSound(engine_, name);
}

void Audio::setVolume(float volume) {
    // NaN would reach the mixer as garbage; treat it as silence.
    volume_ = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f);
    engine_.trace().event("volume", {{"value", volume_}});
    if (output_) output_->setVolume(volume_);
}

std::uint32_t Audio::playCount(std::string_view name) const {
    const auto slot = engine_.assets().sounds.find(name);
    return slot && *slot < plays_.size() ? plays_[*slot] : 0;
}

void playSound(Engine& engine, std::string_view name) {
    if (Audio* audio = engine.subsystem<Audio>())
        audio->play(name);
    else
        requiredSound(engine, name);
}

void Audio::play(std::string_view name) {
    const std::size_t slot = check(name);
    if (plays_.size() <= slot) plays_.resize(engine_.assets().sounds.size());
    ++plays_[slot];
    engine_.trace().event("sound", {{"name", name}});
    if (output_) output_->play(name);
}

void Audio::startLoop(std::string_view name) {
    check(name);
    loopFrame_ = engine_.time().frameCount;
    if (loop_ == name) return;
    if (!loop_.empty() && output_) output_->stopLoop(loop_);
    loop_ = std::string(name);
    engine_.trace().event("sound", {{"name", name}, {"loop", true}});
    if (output_) output_->startLoop(name);
}

void Audio::stopLoop(std::string_view name) {
    check(name);
    if (loop_ != name) return;
    loop_.clear();
    if (output_) output_->stopLoop(name);
}

void Audio::sceneLoaded(std::string_view) {
    // A loop started in this very frame belongs to the new scene (its builder or wake).
    if (!loop_.empty() && loopFrame_ < engine_.time().frameCount) stopLoop(std::string(loop_));
}

void Audio::setOutput(std::unique_ptr<AudioOutput> output) {
    if (output_ && !loop_.empty()) output_->stopLoop(loop_);
    output_ = std::move(output);
    if (!output_) return;
    output_->setVolume(volume_);
    if (!loop_.empty()) output_->startLoop(loop_);
}

}  // namespace aisle
