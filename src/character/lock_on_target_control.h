#pragma once
// The player camera's lock-on: tells the camera on its own object to frame a new target
// ("SetTargetLockOn" with the target's object) or to let it go ("ClearTargetLockOn"), drops a
// target that dies for the first other visible one, and keeps an aim marker on a canvas over
// the current target. Traced as "lockon" {target: path, or null} when the locked target changes.
#include "character/lock_on_target_base.h"
#include "platform/handle.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace aisle {

class LockOnTargetControl : public LockOnTargetBase {
  public:
    static constexpr unsigned kPhases = kUpdate;
    static void bind(Ops<LockOnTargetControl>& ops);

    Ref<RectTransform> aimImage;  // anchored at the centre of aimCanvas
    Ref<Canvas> aimCanvas;
    bool hideSprite = false;  // show the marker only while a live target is locked

    void UpdateLockOn(bool value) override;
    void SetTarget() override;
    void StopLockOn();
    void CheckForCharacterAlive();
    void UpdateAimImage();

    bool inTargetNow() const { return inTarget; }

  protected:
    void update() override;

  private:
    void traceTarget();

    bool inTarget = false;
    ObjectRef traced_;  // the target the trace last named
    bool tracedAny_ = false;
};

}  // namespace aisle
