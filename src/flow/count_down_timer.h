#pragma once
// The level's countdown: counts scaled time down from `timeRemaining`, shows it as mm:ss and,
// once it reaches 0, loses the level a second later. Over the last `warnFrom` seconds the label
// turns `warnColor` and swells with each tick, beside the tick sound, so a player busy with a
// serve still notices.
#include <string>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/ui/text.h"

namespace aisle {

class CountDownTimer : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;

    float timeRemaining = 100;
    Ref<Text> Time_Remaining;
    float warnFrom = 10;
    Color warnColor{1.0f, 0.3f, 0.25f, 1};
    float pulse = 0.2f;  // how much the label grows at each tick of the warning

    bool warning() const { return timeRemaining < warnFrom; }
    // The label's scale at a time left: 1, or up to 1 + pulse right after each whole second
    // of the warning, easing back within a third of a second.
    float pulseScale(float timeLeft) const;

    // Writes the time as minutes and seconds ("01:40"), at least two digits each.
    void DisplayTime(float timeToDisplay);
    static std::string format(float timeToDisplay);
    bool failing() const { return failing_; }

  protected:
    void update() override;

  private:
    struct FailPending;
    Task Mission_Fail();
    void showWarning();
    bool failing_ = false;  // a fail sequence is on its way; it starts once
    bool colourKept_ = false;
    Color normalColor_{};
};

}  // namespace aisle
