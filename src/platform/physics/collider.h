#pragma once
// Base of the box, sphere, capsule and terrain colliders. Switching the component off (or hiding
// its object) takes it out of the physics world: it neither touches nor is touched. A collider
// moves with the nearest rigid body among its object and the object's ancestors; without one it
// is static and follows its object when the object is moved.
//
// The fields are read at every physics step, so a scene (or the game) may change the size or
// make a solid box a trigger at any time. A change of shape rebuilds the collider in the world,
// so its contacts begin afresh; a trigger switch does not.
#include <optional>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/physics/physics_world.h"

namespace aisle {

class Physics;
class Rigidbody;

class Collider : public Component {
  public:
    bool isTrigger = false;

    // The world box around the collider, also while it is switched off; none for a collider
    // with no shape (the plain base).
    std::optional<Aabb> bounds() const;
    // The rigid body it moves with, as of the last physics step; null when static.
    Rigidbody* attachedRigidbody() const;
    // In the physics world right now (it may lag a switch by one step).
    bool inWorld() const;

    // The shape in its object's frame, already scaled by the object's scale (absolute values).
    // The plain base has none and never joins the world.
    virtual std::optional<ColliderDesc> shape(Vec3 scale) const {
        (void)scale;
        return std::nullopt;
    }

  protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class Physics;
    bool tracked_ = false;
    ColliderId id_{};
    BodyId ownBody_{};           // a static collider's own body
    Ref<Rigidbody> attached_{};  // the body it joined, null when static
    ObjectRef parentSeen_{};     // re-parenting makes it look for its body again
    ColliderDesc applied_{};     // what the world holds
    Vec3 lastPosition_{};        // static: where its body was put
    Quat lastRotation_{};
    int lastLayer_ = 0;
    bool rejected_ = false;  // the last settings were refused; retried when they change
    ColliderDesc rejectedDesc_{};
};

// The world box around an object's own enabled colliders, or, when it has none, around those of
// its shown descendants (a figure whose parts carry them); none when neither has any.
std::optional<Aabb> colliderBounds(const SceneObject& object);

}  // namespace aisle
