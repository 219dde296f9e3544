#include "character/camera_state_request.h"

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

}  // namespace aisle
