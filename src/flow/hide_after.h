#pragma once
// Hides its object a while after it was shown: prompts and hints that should not pile up on
// the screen once the player has read them.
#include "platform/component.h"
#include "platform/scene_object.h"

namespace aisle {

class HideAfter : public Component {
  public:
    static void bind(Ops<HideAfter>& ops) { ops.add("hide", &HideAfter::hide); }
    HideAfter() = default;
    explicit HideAfter(double s) : seconds(s) {}
    double seconds = 4;
    void hide() { object().setActive(false); }

  protected:
    void onEnable() override {
        cancelInvoke("hide");  // a call left from an earlier showing must not cut this one short
        invoke("hide", seconds);
    }
};

}  // namespace aisle
