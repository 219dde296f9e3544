#pragma once
// The weapons and shields a character carries. A MeleeWeapon's three parts (top, center,
// bottom) each carry a HitBox that the weapon wires to itself; a MeleeShield knows whose front
// it protects. Which of them is held, falling or lying is CollectableMelee's business.
#include <cstdint>
#include <memory>

#include "character/damage.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/ops.h"

namespace aisle {

class BoxCollider;
class HitBox;
class SceneObject;

class MeleeItem : public Component {
  public:
    bool active = false;  // in use: a weapon's hit boxes report only while it is set

    void SetActive(bool value) { active = value; }

  protected:
    MeleeItem() = default;
};

class MeleeWeapon : public MeleeItem {
  public:
    struct DamagePercentage {
        float Top = 30;     // percent of damage.value dealt by a top hit
        float Center = 70;  // by a center hit; the bottom deals none
    };

    std::int32_t ATK_ID = 0;      // attack animation set while equipped
    std::int32_t MoveSet_ID = 0;  // movement set while equipped and not blocking
    Damage damage;                // value is the full amount; the flags go with every hit
    DamagePercentage damagePercentage;
    float staminaCost = 30;
    float staminaRecoveryDelay = 1;  // seconds
    Ref<BoxCollider> top, bottom, center;
    // Shared with the manager that equipped it (its settings, not a copy); null until then.
    std::shared_ptr<const HitProperties> hitProperties;
    Ref<HitBox> hitTop, hitBotton, hitCenter;  // found by Init

    // Finds the hit boxes on the three parts, gives them their bar points and makes this weapon
    // their owner. A part without a hit box is left unwired.
    void Init();
    bool isActive() const { return active; }
};

class MeleeShield : public MeleeItem {
  public:
    std::int32_t MoveSet_ID = 0;                           // movement set while blocking with it
    Damage::Recoil_ID Recoil_ID = Damage::Recoil_ID::low;  // taken off a blocked hit's level
    float defenseRate = 100;                               // percent of a blocked hit absorbed
    float defenseRange = 90;                               // degrees either side of straight ahead
    float staminaRecoveryDelay = 1;                        // seconds
    bool breakAttack = false;                              // a blocked attacker is sent into recoil
    ObjectRef root;                                        // whose front it protects; set by Init

    // root <- the object of the nearest MeleeEquipmentManager at or above the shield; kept as it
    // was when there is none.
    void Init();
    // The sender lies within defenseRange of root's forward, both ends included, whatever its
    // height. False without a root or a sender.
    bool AttackInDefenseRange(const ObjectRef& damageSender) const;
};

}  // namespace aisle
