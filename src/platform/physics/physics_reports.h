#pragma once
// What the physics subsystem reports to the components that take PhysicsReports (see
// platform/reports.h and physics.h for when each comes).
#include <string_view>

#include "platform/contact.h"
#include "platform/handle.h"

namespace aisle {

class Collider;
class SceneObject;

// One step of a trigger overlap seen from one side, naming both colliders: for a component that
// must tell which of its colliders touches which (a weapon part's hit box).
struct TriggerOverlap {
    Ref<Collider> own;    // the collider on the receiving side
    Ref<Collider> other;  // the one it overlaps
};

class PhysicsReports {
  public:
    static constexpr std::string_view kReports = "physics";

    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionExit(SceneObject&) {}
    virtual void onTriggerEnter(SceneObject&) {}
    virtual void onTriggerStay(SceneObject&) {}
    virtual void onTriggerExit(SceneObject&) {}
    // Every step of an overlap, right after the onTriggerStay it belongs to.
    virtual void onTriggerOverlap(const TriggerOverlap&) {}

  protected:
    ~PhysicsReports() = default;
};

}  // namespace aisle
