#pragma once
// Body-part contacts and the standalone ragdoll figure.
//
// CollisionMessage, on each body part of a ragdoll, sends every first contact of the part as
// "OnRagdollCollisionEnter" with a RagdollCollision to the topmost object above the part (the
// part itself when it has no parent), where the ragdoll component plays impact sounds. So a
// ragdolled figure's root must be a scene root, not hang under a scene's container object.
//
// RagdollStandalone, on the root of a figure with no motor of its own (a training dummy), keeps
// its health and takes "TakeDamage" (traced as `damage` {to, value, from}); a damage with
// activeRagdoll sends "ActivateRagdoll" to its own object. It is the figure's character
// interface: the ragdoll component switches it, the lock-on and the floating bar read it.
#include "character/character_interface.h"
#include "character/damage.h"
#include "platform/component.h"
#include "platform/contact.h"
#include "platform/handle.h"
#include "platform/ops.h"
#include "platform/physics/physics_reports.h"
#include "platform/reports.h"

namespace aisle {

class CapsuleCollider;
class Rigidbody;

class RagdollCollision {
  public:
    // The impact force is the length of the contact's relative velocity.
    RagdollCollision(ObjectRef sender, const ::aisle::Collision& collision)
        : sender_(sender),
          collision_(collision),
          impactForce_(collision.relativeVelocity.length()) {}

    const ObjectRef& Sender() const { return sender_; }  // the body part touched
    const ::aisle::Collision& Collision() const { return collision_; }
    float ImpactForce() const { return impactForce_; }

  private:
    ObjectRef sender_;
    ::aisle::Collision collision_;
    float impactForce_;
};

class CollisionMessage : public Component, public TakesReports<PhysicsReports> {
  public:
    ObjectRef root;  // the topmost object above this part, found at start-up

    void onCollisionEnter(const Collision& collision) override;

  protected:
    void start() override;
};

class RagdollStandalone : public Component, public ICharacter {
  public:
    float startHealth = 100;
    float currentHealth_ = 100;  // = startHealth at start-up
    bool ragdolled_ = false;

    static void bind(Ops<RagdollStandalone>& ops);

    // Health goes down by damage.value, without a floor.
    void TakeDamage(Damage damage);

    float startingHealth() const override { return startHealth; }
    float currentHealth() const override { return currentHealth_; }
    void setCurrentHealth(float value) override { currentHealth_ = value; }
    bool ragdolled() const override { return ragdolled_; }
    void setRagdolled(bool value) override { ragdolled_ = value; }
    // ragdolled on; capsule off, gravity off, body kinematic.
    void EnableRagdoll() override;
    // gravity on, body dynamic, capsule on; still ragdolled until ResetRagdoll.
    void RagdollGettingUp() override;
    void ResetRagdoll() override { ragdolled_ = false; }

  protected:
    void start() override;

  private:
    Ref<Rigidbody> rigidbody_;
    Ref<CapsuleCollider> capsule_;
};

}  // namespace aisle
