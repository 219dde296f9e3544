#pragma once
// A character's melee equipment: the weapon found under its right-hand bone and the shield under
// its left-lower-arm bone. Equips picked-up items at named handlers, drops them, opens and closes
// the attack window for the attack state hook, turns the weapon's hits into "TakeDamage" with
// the share of the blade part that struck (once per collider and part in one window), and sends
// "TriggerRecoil" when the blade's bottom strikes a wall in front of the character.
//
// Named operations: "SetWeaponHandler" / "SetShieldHandler" (a Ref<CollectableMelee>),
// "DropWeapon", "DropShield", "SetInAttack" (bool), "SetRecoilLevel" (Recoil_ID),
// "OnDamageHit" / "OnRecoilHit" (HitInfo). Traces `equip` {who, item, slot} when a request
// equips an item and `drop` {who, item, slot} when one is let go (slot "weapon" or "shield").
//
// Needs an AnimationController with a Skeleton on its object; without one it removes itself.
#include <memory>
#include <string_view>
#include <vector>

#include "character/damage.h"
#include "platform/anim/skeleton.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/ops.h"

namespace aisle {

class CollectableMelee;
class Collider;
class MeleeShield;
class MeleeWeapon;

class MeleeEquipmentManager : public Component {
  public:
    // The scene's hit settings, shared with every weapon equipped (change them here).
    std::shared_ptr<HitProperties> hitProperts = std::make_shared<HitProperties>();
    // Attachment points, each named after the `handler` of the items it takes: weapon handlers
    // under the right hand, shield handlers under the left lower arm.
    std::vector<ObjectRef> weaponHandlers;
    Ref<MeleeWeapon> currentMeleeWeapon;
    Ref<MeleeShield> currentMeleeShield;
    bool changeWeapon = false;  // an equip request is under way; others are ignored meanwhile
    Ref<CollectableMelee> currentCollectableShield;
    Ref<CollectableMelee> currentCollectableWeapon;
    bool inAttack = false;
    Recoil_ID currentRecoilLevel = Recoil_ID::low;
    std::vector<Ref<Collider>> hitTopColliders;
    std::vector<Ref<Collider>> hitCenterColliders;
    ObjectRef bodyCenter;  // the spine: where the recoil probe starts

    static void bind(Ops<MeleeEquipmentManager>& ops);

    void SetMeleeWeapon(HumanBone bodyPart);
    void SetMeleeShield(HumanBone bodyPart);
    void SetWeaponHandler(Ref<CollectableMelee> weapon);
    void SetShieldHandler(Ref<CollectableMelee> shield);
    void DropWeapon();
    void DropShield();
    void SetInAttack(bool value);
    void SetRecoilLevel(Recoil_ID recoilLevel);
    void OnDamageHit(HitInfo hitInfo);
    void OnRecoilHit(HitInfo hitInfo);
    void ClearHitColliders();
    void TryApplyDamage(const Ref<Collider>& other, Damage damage, HitBarPoint hitBarPoint);

  protected:
    void start() override;

  private:
    enum class Slot { Weapon, Shield };
    SceneObject* boneOf(HumanBone b) const;
    void scan(Slot slot, HumanBone bodyPart);
    void setHandler(Slot slot, const Ref<CollectableMelee>& item);
    void drop(Slot slot);
    void traceItem(std::string_view ev, Slot slot, const SceneObject& item);
};

}  // namespace aisle
