/*
 * Derives the camera choice from the stored request on every call, so field, camera and trace
 * agree.
 */
#include "character/camera_request_holder.h"

#include "platform/engine.h"

namespace aisle {

void CameraRequestHolder::bind(Ops<CameraRequestHolder>& ops) {
    ops.field("state", std::function<FieldValue(const CameraRequestHolder&)>(
                           [](const CameraRequestHolder& h) {
                               return FieldValue(h.cameraStateChoice().state);
                           }));
}

CameraStateChoice CameraRequestHolder::cameraStateChoice() const {
    return chooseCameraState(request, false, false);
}

// A change of only the smooth or keepDirection flag adds no trace event.
void CameraRequestHolder::update() {
    trace_.note(engine(), cameraStateChoice());
}

}  // namespace aisle
