/*
 * Links a weapon's hit boxes back to the weapon and decides whether a shield covers the side a
 * blow comes from. That decision is measured from the root the shield's Init looks up.
 */
#include "character/melee_items.h"

#include <cmath>

#include "character/hit_box.h"
#include "character/melee_equipment_manager.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"

namespace aisle {

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

Ref<HitBox> wire(const Ref<BoxCollider>& part, HitBarPoint point, const MeleeWeapon& owner) {
    BoxCollider* collider = part.get();
    HitBox* box = collider ? collider->object().get<HitBox>() : nullptr;
    if (!box) return {};
    box->hitBarPoint = point;
    box->owner = owner.refAs<MeleeWeapon>();
    return box->refAs<HitBox>();
}

}  // namespace

void MeleeWeapon::Init() {
    hitTop = wire(top, HitBarPoint::Top, *this);
    hitCenter = wire(center, HitBarPoint::Center, *this);
    hitBotton = wire(bottom, HitBarPoint::Bottom, *this);
}

void MeleeShield::Init() {
    if (auto* manager = object().getInParent<MeleeEquipmentManager>())
        root = manager->object().ref();
}

bool MeleeShield::AttackInDefenseRange(const ObjectRef& damageSender) const {
    const SceneObject* r = root.get();
    const SceneObject* sender = damageSender.get();
    if (!r || !sender) return false;
    const Vec3 local = r->inverseTransformPoint(sender->position());
    // Measured from local +Z, straight ahead is 0 degrees and directly behind is 180. With
    // defenseRange 90, a sender at local (1, 0, 1) gives 45 and is covered; one at (1, 0, -1)
    // gives 135 and is not.
    const float angle = std::atan2(local.x, local.z) * kDegreesPerRadian;
    return -defenseRange <= angle && angle <= defenseRange;
}

}  // namespace aisle
