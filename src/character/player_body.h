#pragma once
// The player's walking body: an upright capsule on a dynamic rigid body that cannot tip over,
// walking on the cabin floor from the input model's movement axis and turning to face where it
// walks. Walls and seats stop it; it never passes through them.
//
// The axis: x is right, y is forward, each in -1 .. 1. In world space (the default) forward is
// +Z, the aisle's long axis in our cabins, and right is +X. In camera space they are the
// camera's view as the stick was pressed (camera_relative.h).
//
// Contacts: the physics subsystem reports each first contact of the capsule with another body to
// every component of this object (the order controller listens there) with the touched object.
// This component traces each as "contact" {a: this object's path, b: the touched one's}, each
// trigger it walks into as "trigger" {a, b} likewise, and keeps the last few of both for the
// walk-to step.
#include <cstdint>
#include <utility>
#include <vector>

#include "character/camera_relative.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/physics/physics_reports.h"
#include "platform/reports.h"

namespace aisle {

class Rigidbody;

enum class MoveSpace { World, Camera };

class PlayerBody : public Component, public TakesReports<PhysicsReports> {
  public:
    static constexpr unsigned kPhases = kFixedUpdate;

    float walkSpeed = 3;    // m/s at full deflection
    float turnSpeed = 720;  // degrees per second
    // What start() builds when the object has no rigid body or collider of its own; the object's
    // origin is at the feet.
    float radius = 0.3f;
    float height = 1.8f;
    float mass = 70;
    MoveSpace moveSpace = MoveSpace::World;
    ObjectRef camera;  // camera space: whose facing turns the axis (world space while unset)
    static constexpr float kRelatchDegrees = CameraRelativeAxis::kRelatchDegrees;
    static constexpr float kDeadZone = CameraRelativeAxis::kDeadZone;

    // The flat world direction (length up to 1) an axis walks in, and back.
    Vec3 moveDirection(Vec2 axis) const;
    Vec2 axisToward(Vec3 direction) const;
    // Where it stood when it started: the walk-to step takes it for the aisle's line.
    Vec3 startPosition() const { return start_; }

    // In contact now with `other` or one of its descendants.
    bool isTouching(const ObjectRef& other) const;
    // First contacts so far, and whether one since `count` was with `other` (or a descendant of
    // it, or its rigid body). Only the last 64 are kept.
    std::uint64_t contactCount() const { return contacts_; }
    bool touchedSince(std::uint64_t count, const ObjectRef& other) const;

    void onCollisionEnter(const Collision& contact) override;
    void onCollisionExit(SceneObject& other) override;
    // Walking into a trigger (a passenger's order area) counts as a touch of its object.
    void onTriggerEnter(SceneObject& other) override;

  protected:
    void start() override;
    void fixedUpdate() override;

  private:
    void remember(const ObjectRef& other, const ObjectRef& body);
    struct Touch {
        std::uint64_t serial;
        ObjectRef other, body;
    };
    const SceneObject* view() const;  // the camera the axis goes by, null in world space
    bool matches(const ObjectRef& seen, const ObjectRef& wanted) const;

    Ref<Rigidbody> body_;
    std::vector<Touch> history_;
    std::vector<std::pair<ObjectRef, int>> touching_;  // colliders in contact, per object
    std::uint64_t contacts_ = 0;
    Vec3 start_{};
    CameraRelativeAxis axis_;
};

}  // namespace aisle
