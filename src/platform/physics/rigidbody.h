#pragma once
// A rigid body: the colliders on its object and on its descendants (down to the next rigid body)
// move together. Dynamic bodies write their pose back to the object after every physics step;
// a kinematic body follows its object when the object is moved, pushing what is in its way.
//
// The fields are read at every physics step. Kinematic, gravity and the layer switch in place;
// mass, drag, friction, the sleep thresholds and freezeRotation are built into the body, so
// changing them later rebuilds it (its contacts begin afresh). Switching the component off takes
// the body out of the world and leaves its colliders static.
#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/physics/physics_world.h"

namespace aisle {

enum class ForceMode : std::uint8_t {
    Force,    // N, acting through one step
    Impulse,  // N s, a change of momentum at once
};

class Rigidbody : public Component {
  public:
    float mass = 1;  // kg, > 0
    bool isKinematic = false;
    bool useGravity = true;
    bool freezeRotation = false;  // contacts never turn it
    float drag = 0;               // 0..1, fraction of velocity lost per second
    float angularDrag = 0.05f;
    float friction = 0.5f;
    // Below these speeds (m/s, rad/s) for two seconds it falls asleep; a limp figure's parts,
    // trembling on their joints' limits, need them raised.
    float sleepLinear = 0.2f;
    float sleepAngular = 0.2f;

    // Velocity of the centre of mass. Set before the body exists (its first step), it is kept
    // and applied then. Kinematic bodies report the velocity of their last move.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second
    void setAngularVelocity(Vec3 v);
    // Pushes in world space, for dynamic bodies. They land at the next physics step (a force acts
    // through that step only, so a steady push is added every fixed step) and wake the body; a
    // body switched off or refused by then drops them. Off the centre of mass they also turn it.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
    // At rest: the world has put it to sleep. Kinematic bodies never sleep.
    bool isSleeping() const;
    void wakeUp();
    // In the physics world right now.
    bool inWorld() const;

  protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class Physics;
    struct Built {
        float mass, drag, angularDrag, friction, sleepLinear, sleepAngular;
        bool freezeRotation;
        friend bool operator==(const Built&, const Built&) = default;
    };
    Built built() const {
        return {mass, drag, angularDrag, friction, sleepLinear, sleepAngular, freezeRotation};
    }

    bool tracked_ = false;
    BodyId id_{};
    Built applied_{};
    Motion motion_ = Motion::Dynamic;
    bool gravity_ = true;
    int layer_ = 0;
    Vec3 lastPosition_{};  // the object's pose as the world last saw or wrote it
    Quat lastRotation_{};
    bool pendingVelocity_ = false, pendingAngular_ = false;
    Vec3 velocity_{}, angular_{};
    struct Push {
        Vec3 amount, point;
        bool atPoint;
        ForceMode mode;
    };
    std::vector<Push> pushes_;
    bool rejected_ = false;
    Built rejectedBuilt_{};
};

}  // namespace aisle
