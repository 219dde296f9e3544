#pragma once
// The level's countdown: counts scaled time down from `timeRemaining`, shows it as mm:ss and,
// once it reaches 0, loses the level a second later.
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

    // Writes the time as minutes and seconds ("01:40"), at least two digits each.
    void DisplayTime(float timeToDisplay);
    static std::string format(float timeToDisplay);
    bool failing() const { return failing_; }

  protected:
    void update() override;

  private:
    struct FailPending;
    Task Mission_Fail();
    bool failing_ = false;  // a fail sequence is on its way; it starts once
};

}  // namespace aisle
