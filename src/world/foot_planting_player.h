#pragma once
// Chooses the surface a step sounds on: the first custom surface (in list order) one of whose
// names occurs in the step's name, else the default surface, else silence. Names match as plain
// case-sensitive substrings; an empty name matches every step. Each step played is traced as
// `step` {foot, name, surface, clip}.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"

namespace aisle {

class AudioSurface;
struct FootStepObject;

class FootPlantingPlayer : public Component {
  public:
    std::shared_ptr<AudioSurface> defaultSurface;
    std::vector<std::shared_ptr<AudioSurface>> customSurfaces;

    void PlayFootFallSound(const FootStepObject& footStepObject);

    // The surface a step of that name plays on; null: none.
    AudioSurface* surfaceFor(std::string_view name) const;

    // What the last step played on, for scenarios and the curious: the surface's name and
    // the clip (empty before the first), and how many steps have played.
    const std::string& lastSurface() const { return lastSurface_; }
    const std::string& lastClip() const { return lastClip_; }
    std::int32_t stepsPlayed() const { return stepsPlayed_; }

  protected:
    FootPlantingPlayer() = default;  // a step chooser is one of its kinds

  private:
    std::string lastSurface_, lastClip_;
    std::int32_t stepsPlayed_ = 0;
};

}  // namespace aisle
