#pragma once
// The loading overlay's bar and percentage label, and the small delayed animation starter.
#include "platform/component.h"
#include "platform/handle.h"

namespace aisle {

class Slider;
class Text;

// Fills the bar from empty while the overlay is shown: 0.2 a second fills it in 5 s.
class LoadingBarController : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    Ref<Slider> loadingSlider;
    float fillSpeed = 0.2f;

  protected:
    void start() override;
    void update() override;
};

// Shows the bar's value as a whole percentage, every fixed step.
class sliderScripts : public Component {
  public:
    static constexpr unsigned kPhases = kFixedUpdate;
    Ref<Slider> sliderObj;
    Ref<Text> percentage;

  protected:
    void fixedUpdate() override;
};

// Switches on the object's animation 2.5 s after it first runs.
class OnEnabledWait : public Component {
  public:
    static void bind(Ops<OnEnabledWait>& ops) { ops.add("wait", &OnEnabledWait::wait); }
    void wait();

  protected:
    void start() override;
};

}  // namespace aisle
