#pragma once
// The walking attendant's camera-state request: camera triggers write it, the camera that follows
// her reads it from her (CameraStateSource). She neither crouches nor strafes, so the camera
// shows the requested state while its change flag is set, else "Default". Traced as `camera`
// {state, point} when that changes, like the fighting player's controller.
#include "character/camera_state_request.h"
#include "platform/component.h"
#include "platform/ops.h"

namespace aisle {

class CameraRequestHolder : public Component,
                            public CameraStateSource,
                            public CameraStateRequestTarget {
  public:
    static constexpr unsigned kPhases = kUpdate;
    static void bind(Ops<CameraRequestHolder>& ops);

    CameraStateRequest request;

    CameraStateChoice cameraStateChoice() const override;
    void requestCameraState(const CameraStateRequest& r) override { request = r; }

  protected:
    void update() override;

  private:
    CameraChoiceTrace trace_;
};

}  // namespace aisle
