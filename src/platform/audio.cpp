#include "platform/audio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace aisle {

namespace {
constexpr std::array<std::string_view, sounds::Count> kNames{
    sounds::Button,        sounds::ServeRight, sounds::ServeWrong, sounds::Tick,
    sounds::LevelComplete, sounds::GameOver,   sounds::CabinHum};

// A sound's place in kNames; nullopt for a name that is none of them.
std::optional<std::size_t> slotOf(std::string_view name) {
    const auto at = std::find(kNames.begin(), kNames.end(), name);
    if (at == kNames.end()) return std::nullopt;
    return static_cast<std::size_t>(at - kNames.begin());
}

// The same, for a name that must be a sound: a typo is a programming error.
std::size_t requiredSlot(std::string_view name) {
    if (auto slot = slotOf(name)) return *slot;
    throw std::logic_error("no sound named \"" + std::string(name) + "\"");
}
}  // namespace

std::span<const std::string_view> soundNames() {
    return kNames;
}

bool isSoundName(std::string_view name) {
    return slotOf(name).has_value();
}

void Audio::check(std::string_view name) {
    requiredSlot(name);
}

void Audio::setVolume(float volume) {
    // NaN would reach the mixer as garbage; treat it as silence.
    volume_ = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f);
    engine_.trace().event("volume", {{"value", volume_}});
    if (output_) output_->setVolume(volume_);
}

std::uint32_t Audio::playCount(std::string_view name) const {
    const auto slot = slotOf(name);
    return slot ? plays_[*slot] : 0;
}

void playSound(Engine& engine, std::string_view name) {
    if (Audio* audio = engine.subsystem<Audio>())
        audio->play(name);
    else
        requiredSlot(name);
}

void Audio::play(std::string_view name) {
    ++plays_[requiredSlot(name)];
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
