#pragma once
// Switches a melee item between being held in a hand and lying in the world under physics.
// Held: physics off, the pick-up sphere off. Falling: a solid body under gravity. Resting: once
// the body has come to rest (the physics put it to sleep) it stays put with its body collider
// off, and only the pick-up sphere remains.
//
// The item's object carries, in this order, its solid collider (the first collider), a sphere
// trigger for the pick-up area, and a rigid body; the MeleeWeapon or MeleeShield sits on it or
// below it. Its tag is "Weapon" (shields too): the player controller offers only those.
#include <string>

#include "platform/component.h"
#include "platform/handle.h"

namespace aisle {

class Collider;
class MeleeItem;
class Rigidbody;
class SphereCollider;

class CollectableMelee : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;

    bool startUsing = false;     // starts held rather than lying in the world
    bool destroyOnDrop = false;  // dropping it destroys its object
    std::string message = "Pick up Weapon";
    std::string handler = "handler@weaponName";  // the handler it is attached to on pick-up

    // Held: physics off.
    void EnableMeleeItem();
    // Free: physics on, falling until it rests; the item stops being active.
    void DisableMeleeItem();

    // The prompt while the player stands at it: message, then " (25 ATK)" for a weapon of damage
    // 25 or " (100 DEF)" for a shield of defenseRate 100.
    std::string prompt() const;
    MeleeItem* meleeItem() const { return item_.get(); }
    bool usingPhysics() const { return usingPhysics_; }

  protected:
    void start() override;
    void update() override;

  private:
    void find();
    bool usingPhysics_ = false;
    bool found_ = false;
    bool switched_ = false;  // held or freed already, maybe before its start
    Ref<SphereCollider> sphere_;
    Ref<Collider> body_;
    Ref<Rigidbody> rigidbody_;
    Ref<MeleeItem> item_;
};

}  // namespace aisle
