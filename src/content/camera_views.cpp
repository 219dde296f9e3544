/*
 * Makes both halves of a view tied to a place: a named state appended to the camera's list, and a
 * box that asks for a state by name. The two names must match, since the camera keeps its current
 * state when asked for an unknown one.
 */
#include "content/camera_views.h"

#include <memory>

#include "character/third_person_camera.h"
#include "platform/engine.h"
#include "world/trigger_change_camera_state.h"

namespace aisle::content {

void addNearerView(ThirdPersonCamera& camera, const std::string& name, float distance,
                   float height) {
    // Works on a copy, so another holder of the shared list sees no change.
    auto list = camera.CameraStateList ? std::make_shared<TPCameraListData>(*camera.CameraStateList)
                                       : std::make_shared<TPCameraListData>();
    TPCameraState s = list->tpCameraStates.front();
    s.Name = name;
    // Equal limits leave Zoom and the camera's clamping no room to move it.
    s.defaultDistance = s.minDistance = s.maxDistance = distance;
    if (height > 0) s.height = s.cullingHeight = height;
    s.smoothFollow = 12;
    list->tpCameraStates.push_back(std::move(s));
    camera.CameraStateList = std::move(list);
}

SceneObject& cameraVolume(Engine& e, SceneObject& parent, std::string name, Vec3 from, Vec3 to,
                          std::string state) {
    SceneObject& v = e.createObject(std::move(name), &parent);
    v.setLocalPosition((from + to) * 0.5f);
    // The scale carries the box's size, so `from` must be the lower corner on each axis: z 1 to 3
    // gives centre 2, size 2.
    v.setLocalScale(to - from);
    v.add<TriggerChangeCameraState>().cameraState = std::move(state);
    return v;
}

}  // namespace aisle::content
