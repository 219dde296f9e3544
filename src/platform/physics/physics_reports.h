#pragma once
// What the physics subsystem reports to the components that take PhysicsReports (see
// platform/reports.h and physics.h for when each comes).
#include <string_view>

#include "platform/contact.h"

namespace aisle {

class SceneObject;

class PhysicsReports {
  public:
    static constexpr std::string_view kReports = "physics";

    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionExit(SceneObject&) {}
    virtual void onTriggerEnter(SceneObject&) {}
    virtual void onTriggerStay(SceneObject&) {}
    virtual void onTriggerExit(SceneObject&) {}

  protected:
    ~PhysicsReports() = default;
};

}  // namespace aisle
