#include "character/camera_relative.h"

#include <cmath>
#include <numbers>

#include "platform/scene_object.h"

namespace aisle {

CameraRelativeAxis::Basis CameraRelativeAxis::viewOf(const SceneObject* cam) {
    if (!cam) return {};
    const Vec3 f = cam->forward();
    const Vec3 flat{f.x, 0, f.z};
    if (flat.length() < 1e-4f) return {};  // looking straight down: keep the world's
    const Vec3 forward = flat.normalized();
    return {forward, {forward.z, 0, -forward.x}};
}

bool CameraRelativeAxis::keepsHeld(Vec2 axis) const {
    if (!held_ || axis.length() < kDeadZone) return false;
    const float cosine =
        (axis.x * heldAxis_.x + axis.y * heldAxis_.y) / (axis.length() * heldAxis_.length());
    return cosine >= std::cos(kRelatchDegrees * std::numbers::pi_v<float> / 180);
}

Vec3 CameraRelativeAxis::direction(Vec2 axis, const SceneObject* camera) const {
    if (axis.length() > 1) axis = axis * (1 / axis.length());
    const Basis b = keepsHeld(axis) ? basis_ : viewOf(camera);
    return b.right * axis.x + b.forward * axis.y;
}

Vec2 CameraRelativeAxis::axisToward(Vec3 direction, const SceneObject* camera) const {
    Vec3 d{direction.x, 0, direction.z};
    if (d.length() > 1) d = d.normalized();
    // In the held basis when the axis that gives stays close enough to keep it, else in the
    // camera's view, which the next step will then take.
    const Vec2 held{d.dot(basis_.right), d.dot(basis_.forward)};
    if (keepsHeld(held)) return held;
    const Basis b = viewOf(camera);
    return {d.dot(b.right), d.dot(b.forward)};
}

void CameraRelativeAxis::step(Vec2 axis, const SceneObject* camera) {
    if (keepsHeld(axis)) return;
    held_ = axis.length() >= kDeadZone;
    heldAxis_ = axis;
    basis_ = viewOf(camera);
}

}  // namespace aisle
