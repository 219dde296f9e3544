#pragma once
// The "+1" that flies into the score when an order is served right. It sits under the serve
// panel's success sign, so it plays each time the sign is shown: from where it starts to the
// middle of `target` (the score label) in `seconds` of scaled time, shrinking and fading as it
// lands. It moves and fades only its own object and text; nothing is traced.
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/ui/text.h"

namespace aisle {

class ScorePop : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;

    ObjectRef target;
    float seconds = 0.7f;
    float landingScale = 0.5f;

    // 0 when it starts, 1 when it has landed.
    float progress() const { return seconds > 0 ? static_cast<float>(t_) / seconds : 1; }

  protected:
    void onEnable() override;
    void update() override;

  private:
    void place();
    bool started_ = false;
    Vec3 startLocal_{};
    Vec3 baseScale_{1, 1, 1};
    float alpha_ = 1;
    double t_ = 0;
};

}  // namespace aisle
