#include "character/camera_state_request.h"

#include "platform/engine.h"

namespace aisle {

CameraStateChoice chooseCameraState(const CameraStateRequest& request, bool crouching,
                                    bool strafing) {
    // Strafing keeps its own over-the-shoulder view even inside a camera trigger: the player
    // is aiming past the character then.
    if (request.changeCameraState && !strafing)
        return {request.customCameraState, request.customCameraPoint, request.smoothCameraState,
                request.keepDirection};
    const bool keep = request.keepDirection;
    if (strafing) return {"Strafing", {}, true, keep};
    if (crouching) return {"Crouch", {}, true, keep};
    return {"Default", {}, true, keep};
}

void CameraChoiceTrace::note(Engine& engine, const CameraStateChoice& now) {
    if (traced_ && now.state == last_.state && now.point == last_.point) return;
    traced_ = true;
    last_ = now;
    engine.trace().event("camera", {{"state", now.state}, {"point", now.point}});
}

}  // namespace aisle
