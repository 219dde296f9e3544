#pragma once
// A small animation controller: while enabled it plays a gentle looping pulse on its object's
// scale (menus use it for a title or a hint). Scenes create it disabled and switch it on.
#include "platform/component.h"
#include "platform/math.h"

namespace aisle {

class Animator : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    float period = 1.2f;      // seconds of scaled time for one pulse
    float amplitude = 0.06f;  // relative growth at the top of a pulse
    double playedSeconds() const { return t_; }

  protected:
    void onEnable() override;
    void update() override;
    void onDisable() override;

  private:
    Vec3 base_{1, 1, 1};
    double t_ = 0;
};

}  // namespace aisle
