#include "world/trigger_change_camera_state.h"

#include "character/player_controller.h"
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
    PlayerController* player = nullptr;
    engine().forEachRoot([&](SceneObject& root) -> SceneObject* {
        player = root.getInChildren<PlayerController>();
        return player ? &root : nullptr;
    });
    if (!player) return;
    player->smoothChange = smoothTransition;
    player->requestedState = cameraState;
    player->requestedPoint = customCameraPoint;
    player->changeState = !cameraState.empty();
    player->keepDirection = keepDirection;
}

}  // namespace aisle
