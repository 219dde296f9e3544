#pragma once
// A joint: holds its object's rigid body to another rigid body (or to the world) with a hinge
// or a cone-twist joint. Anchor and axis are in the object's frame; the joint is made where
// the two bodies stand when both are first in the world, which is its angle zero.
//
// The fields are read at every physics step: changing one makes the joint again from where the
// bodies stand then, and so does either body being made again (a changed mass, say). Switching
// the joint off, or either body going, takes it out of the world; a body coming back brings it
// back.
#include <optional>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/physics/physics_world.h"

namespace aisle {

class Rigidbody;

class Joint : public Component {
  public:
    ConstraintKind kind = ConstraintKind::Hinge;
    Ref<Rigidbody> connectedBody;  // none: the world
    Vec3 anchor{};                 // in this object's frame, scaled with it
    Vec3 axis{1, 0, 0};
    Vec3 normal{};
    float lowerAngle = -3.14159265f, upperAngle = 3.14159265f;           // hinge, radians
    float swingY = 0.7853982f, swingZ = 0.7853982f, twist = 0.7853982f;  // cone-twist
    bool collideConnected = false;

    // In the world right now (it may lag a change by one step).
    bool inWorld() const;
    // The hinge's angle now; none for a cone-twist or a joint not in the world.
    std::optional<float> angle() const;

  protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class Physics;
    struct Settings {
        ConstraintKind kind;
        Vec3 anchor, axis, normal;
        float lowerAngle, upperAngle, swingY, swingZ, twist;
        bool collideConnected;
        friend bool operator==(const Settings&, const Settings&) = default;
    };
    Settings settings() const {
        return {kind,       anchor, axis,   normal, lowerAngle,
                upperAngle, swingY, swingZ, twist,  collideConnected};
    }
    bool tracked_ = false;
    ConstraintId id_{};
    BodyId child_{}, parent_{};  // the bodies it was made between
    Settings applied_{};
    bool rejected_ = false;  // refused as it is: tried again when something changes
};

}  // namespace aisle
