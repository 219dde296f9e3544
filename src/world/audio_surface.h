#pragma once
// How a kind of ground sounds underfoot: the names that pick it, the clips a step may play (one
// of them per step, by a shuffle that does not play the same clip twice in a row), the mixer
// group they go through and the object dropped at the foot. One surface is shared by every foot
// that walks on it, so all of them draw from its one sequence.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/audio/mixer.h"
#include "platform/component.h"
#include "platform/engine.h"
#include "platform/handle.h"
#include "platform/random.h"
#include "world/fisher_yates_random.h"
#include "world/foot_step_object.h"

namespace aisle {

class AudioSurface {
  public:
    std::string name;              // the asset's own name, as the trace shows it
    MixerGroupId audioMixerGroup;  // none: the engine's default group
    std::vector<std::string> TextureOrMaterialNames;
    std::vector<std::string> audioClips;  // sounds of the engine's assets
    ObjectTemplate particleObject;        // empty: none

    // Plays one step at the foot: a new "audioObject" there plays one of the clips once and
    // goes when it has finished; the particle template, if any, is copied to the foot and told
    // "StepMark". Returns the clip played (empty: the surface has none, or the foot is gone).
    std::string_view PlayRandomClip(const FootStepObject& footStepObject);

  private:
    std::unique_ptr<FisherYatesRandom> randomSource = std::make_unique<FisherYatesRandom>();
    // Its own numbers, seeded from its name at its first step: how the steps fall must not move
    // the engine's numbers, which the fights draw from, or walking would change how a fight goes.
    Random numbers_;
    bool seeded_ = false;
};

// The sound object's control: it brings its own audio source, plays a clip once on it, and
// removes its object in the first frame it finds the source silent after that.
class AudioSurfaceControl : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;

    // Plays the clip once over the source's own clip, which stays as it is.
    void PlayOneShot(std::string_view clip, const nlohmann::json* traceFields = nullptr);
    // Routes the source (write-only).
    void outputAudioMixerGroup(MixerGroupId group);

  protected:
    void awake() override;
    void update() override;

  private:
    AudioSource& audioSource();
    Ref<AudioSource> source;
    bool isWorking = false;
};

}  // namespace aisle
