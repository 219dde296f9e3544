#pragma once
// A sound that plays from a scene object: its own clip (played, stopped, looped) and one-shots
// over it that leave the clip alone, routed through a mixer group and, when positional, heard
// from where the object stands against the camera the scene is seen through.
//
// Whether it is playing is counted in scaled game time from each clip's known length, device or
// not: headless runs give the same answer as the window, the same inputs the same frames, and
// the pause (a frozen time scale) holds a playing sound as it holds the scene's sounds on the
// device. Unscaled time would let a sound "end" behind a paused game that the player never heard.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/audio/mixer.h"
#include "platform/component.h"

namespace aisle {

class AudioSource : public Component {
  public:
    std::string clip;                    // a sound of the engine's assets; empty: none
    MixerGroupId outputAudioMixerGroup;  // none: the engine's default group
    float volume = 1;                    // 0..1, under the group's
    bool loop = false;                   // the own clip plays until stopped
    bool playOnAwake = false;
    bool positional = true;  // false: heard in the middle, wherever the object is
    float minDistance = 1;   // metres: full loudness within
    float maxDistance = 30;  // metres: silent beyond

    // Plays the own clip from its start (again, when it already plays). No clip: nothing.
    void play();
    // Stops the own clip and every one-shot of this source.
    void stop();
    // Plays a sound once over whatever this source plays, leaving its own clip as it is.
    // `traceFields` are added to the "sound" line (may be null).
    void playOneShot(std::string_view sound, float volumeScale = 1,
                     const nlohmann::json* traceFields = nullptr);
    // True while the own clip or a one-shot has not yet played to its end.
    bool isPlaying() const;

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    struct Playing {
        VoiceId voice = 0;
        double until = 0;  // scaled seconds
    };
    VoiceId startVoice(std::string_view sound, float volume, bool looped,
                       const nlohmann::json* traceFields, double& until);
    Playing own_;
    std::vector<Playing> shots_;  // ended ones are reused, so steady play allocates nothing
};

}  // namespace aisle
