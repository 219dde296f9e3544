#pragma once
// A trigger volume that asks the player controller for a camera state (and look point) when the
// player walks in: a closer view in a galley or a hangar, the usual one handed back by a trigger
// with no state. Leaving changes nothing; the last volume entered wins. The volume is the
// object's box collider (a unit box, a trigger, added at start when the object has none), scaled
// and turned with the object.
#include <string>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/physics/physics_reports.h"
#include "platform/reports.h"
#include "platform/ui/graphic.h"

namespace aisle {

class TriggerChangeCameraState : public Component, public TakesReports<PhysicsReports> {
  public:
    bool smoothTransition = true;
    bool keepDirection = true;
    std::string cameraState;  // empty: the controller's own states
    std::string customCameraPoint;
    Color gizmoColor{0, 1, 0, 1};  // how the volume shows in an editor

    void onTriggerEnter(SceneObject& other) override;

  protected:
    void awake() override;
};

}  // namespace aisle
