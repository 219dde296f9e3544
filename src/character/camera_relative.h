#pragma once
// A movement axis (x right, y forward, each in -1 .. 1) turned into a flat world direction by a
// camera's view: the camera's forward and right, flattened onto the floor, as the camera stood
// when the stick or key was pressed. A follow camera swings round behind a walking player, and a
// basis that swung with it would bend a held Left into a circle. Letting go, or turning the stick
// more than kRelatchDegrees from where it was pressed, takes the camera's view afresh. Without a
// camera (or one looking straight down) forward is +Z and right is +X.
#include "platform/math.h"

namespace aisle {

class SceneObject;

class CameraRelativeAxis {
  public:
    static constexpr float kRelatchDegrees = 40;
    static constexpr float kDeadZone = 0.05f;  // a stick nearer the centre than this is let go

    // The flat world direction (length up to 1) an axis walks in, and back.
    Vec3 direction(Vec2 axis, const SceneObject* camera) const;
    Vec2 axisToward(Vec3 direction, const SceneObject* camera) const;
    // Once a step: keeps the view the axis was pressed in, or takes the camera's afresh.
    void step(Vec2 axis, const SceneObject* camera);

  private:
    struct Basis {
        Vec3 forward{0, 0, 1}, right{1, 0, 0};
    };
    static Basis viewOf(const SceneObject* camera);
    bool keepsHeld(Vec2 axis) const;

    bool held_ = false;  // the stick is off centre and basis_ is the view it was pressed in
    Vec2 heldAxis_{};
    Basis basis_{};
};

}  // namespace aisle
