#pragma once
// The on-screen movement stick for touch (and the mouse): dragging from its base tilts the
// input's movement axis toward the finger, its knob following within the base; letting go
// stands the player still. Bind the base's drag events to "drag" and "release".
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace aisle {

class MoveStick : public Component {
  public:
    static void bind(Ops<MoveStick>& ops) {
        ops.add("drag", &MoveStick::drag);
        ops.add("release", &MoveStick::release);
    }
    ObjectRef knob;

    void drag(Vec2 pointer);
    void release();

  protected:
    void start() override;
    // Hidden or gone mid-drag (a scene change, say): the drag's end never comes, so let go here.
    void onDisable() override { release(); }

  private:
    Vec3 knobRest_{};
    bool held_ = false;
};

}  // namespace aisle
