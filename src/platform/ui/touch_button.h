#pragma once
// An on-screen button that holds one of the input's named buttons ("A", "RB" ...) while a finger
// (or the mouse) that went down on it stays down, as a pad's button would. Each pointer holds it
// as its own source (kTouchSource + the pointer's id), so two fingers on it, or a finger and the
// pad, let go only when all have. It needs a Button on its object: that is what the pointer hits.
#include <string>
#include <vector>

#include "platform/component.h"

namespace aisle {

class TouchButton : public Component {
  public:
    std::string button = "A";

    void pointerDown(int pointer);
    void pointerUp(int pointer);
    bool held() const { return !pointers_.empty(); }

  protected:
    // Hidden or gone while held: the release never comes, so let go here.
    void onDisable() override { releaseAll(); }
    void onDestroy() override { releaseAll(); }

  private:
    void releaseAll();
    std::vector<int> pointers_;
};

}  // namespace aisle
