/*
 * Makes sure the object has a trigger box, then turns a Player's entry into one
 * CameraStateRequest, built from the public fields, for a target found under the scene roots.
 * Without a target the entry is ignored.
 */
#include "world/trigger_change_camera_state.h"

#include "character/camera_state_request.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"

namespace aisle {

void TriggerChangeCameraState::awake() {
    BoxCollider* box = object().get<BoxCollider>();
    if (!box) box = &object().add<BoxCollider>(Vec3{1, 1, 1});
    box->isTrigger = true;
}

void TriggerChangeCameraState::onTriggerEnter(SceneObject& other) {
    if (!isActiveAndEnabled() || !other.compareTag("Player")) return;
    CameraStateRequestTarget* player = nullptr;
    engine().forEachRoot([&](SceneObject& root) -> SceneObject* {
        player = root.getInChildren<CameraStateRequestTarget>();
        return player ? &root : nullptr;
    });
    if (!player) return;
    CameraStateRequest request;
    request.smoothCameraState = smoothTransition;
    request.customCameraState = cameraState;
    request.customCameraPoint = customCameraPoint;
    // An empty state leaves this false, but the smoothing, look point and direction are still
    // sent.
    request.changeCameraState = !cameraState.empty();
    request.keepDirection = keepDirection;
    player->requestCameraState(request);
}

}  // namespace aisle
