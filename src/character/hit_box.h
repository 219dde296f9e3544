#pragma once
// A weapon part's hit box. While its weapon is active and its part's collider overlaps another
// collider, it sends upwards (to the weapon and on to the character holding it) "OnDamageHit"
// with a HitInfo when the touched collider's object has a tag in the weapon's hitDamageTags (or
// the list is empty), and "OnRecoilHit" when it is the bottom part and the touched collider's
// layer is in hitRecoilLayer.
//
// How contacts reach it: the part's collider is a trigger (a held weapon's parts are triggers on
// its kinematic body), and the physics reports every step of each overlap through
// onTriggerOverlap, naming both colliders, so a blade resting in a target when the swing opens
// still strikes it. Solid part colliders report nothing. Overlaps with colliders of the
// character holding the weapon (the object carrying its MeleeEquipmentManager and everything
// under it: its capsule, its ragdoll parts, its shield) are never reported. The hit point is the
// middle of where the two colliders' world boxes overlap.
#include "character/damage.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/physics/physics_reports.h"
#include "platform/reports.h"

namespace aisle {

class Collider;
class MeleeWeapon;

class HitBox : public Component, public TakesReports<PhysicsReports> {
  public:
    HitBarPoint hitBarPoint = HitBarPoint::None;  // set by the weapon's Init
    Ref<MeleeWeapon> owner;                       // set by the weapon's Init

    void onTriggerOverlap(const TriggerOverlap& overlap) override;
};

}  // namespace aisle
