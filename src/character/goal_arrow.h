#pragma once
// A small arrow at the edge of the screen that points the way to the player's next goal when
// it is out of sight. The goal is the first shown object of `goals` (the waiting passenger's
// marker, then the pick-up counter, then the trolley to serve at); with none shown, or the goal
// in view, the arrow is hidden. It lives on an object that stays shown (the level's canvas):
// the arrow element is moved along the screen's edge and its label shows one of eight arrows.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/render.h"
#include "platform/ui/text.h"

namespace aisle {

class GoalArrow : public Component {
  public:
    static constexpr unsigned kPhases = kLateUpdate;

    std::vector<ObjectRef> goals;
    Vec3 aimAbove{0, 1, 0};  // the point looked for, above the goal's origin (m)
    float edgeMargin = 70;   // screen pixels between the arrow's centre and the edge
    ObjectRef arrow;         // the UI element moved along the edge, shown and hidden
    Ref<Text> glyph;         // the label showing the arrow

    // The arrow for a direction on the screen (x right, y up): one of ← ↖ ↑ ↗ → ↘ ↓ ↙.
    static std::string arrowFor(Vec2 direction);

  protected:
    void lateUpdate() override;

  private:
    void show(bool on);
    Ref<Camera> camera_;
};

}  // namespace aisle
