/*
 * Keeps track of the weapon and shield a figure carries and turns weapon contacts into damage or
 * recoil. Equipping goes through setHandler(), which drops the old item, hangs the new one on a
 * named handler and lets scan() read the bone again, so the current references come from the
 * hierarchy and not from the request. During an attack SetInAttack() activates the weapon,
 * OnDamageHit() scales its damage and TryApplyDamage() sends it, at most once per collider and hit
 * zone until the hit lists are cleared.
 */
#include "character/melee_equipment_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "character/collectable_melee.h"
#include "character/melee_items.h"
#include "platform/anim/animation_controller.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"

namespace aisle {

namespace {

constexpr float kProbeRadius = 0.1f;
// Only gives the recoil probe its direction: the offset is normalized again before the cast, so
// this does not lengthen the reach.
constexpr float kProbeLead = 0.1f;

// A direction of length 1e-5 or less counts as none.
Vec3 normalizedOrZero(Vec3 v) {
    const float l = v.length();
    return l > 1e-5f ? v / l : Vec3{};
}

// percent x value / 100 in single precision, truncated toward zero (and kept inside 32 bits).
std::int32_t share(float percent, std::int32_t value) {
    // With 50 percent of 25 the product is 12.5 and the result 12; with -25 it is -12.
    const float f = std::trunc(percent * static_cast<float>(value) / 100.f);
    if (std::isnan(f)) return 0;
    // Converting a float outside the integer's range is undefined, so both ends are caught before
    // the cast. The upper test uses 2147483648 because a float cannot hold 2147483647 exactly.
    if (f <= -2147483648.f) return std::numeric_limits<std::int32_t>::min();
    if (f >= 2147483648.f) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(f);
}

}  // namespace

void MeleeEquipmentManager::bind(Ops<MeleeEquipmentManager>& ops) {
    using Self = MeleeEquipmentManager;
    ops.add("SetWeaponHandler", &Self::SetWeaponHandler);
    ops.add("SetShieldHandler", &Self::SetShieldHandler);
    ops.add("DropWeapon", &Self::DropWeapon);
    ops.add("DropShield", &Self::DropShield);
    // SetInAttack and SetRecoilLevel are also the names MeleeAttackBehaviour sends, so a rename
    // has to be made on both sides.
    ops.add("SetInAttack", &Self::SetInAttack);
    ops.add("SetRecoilLevel", &Self::SetRecoilLevel);
    ops.add("OnDamageHit", &Self::OnDamageHit);
    ops.add("OnRecoilHit", &Self::OnRecoilHit);
    // The items in hand by their object's name ("none" with none).
    ops.field("currentMeleeWeapon", [](const Self& m) -> FieldValue {
        const MeleeWeapon* w = m.currentMeleeWeapon.get();
        return w ? w->object().name() : std::string("none");
    });
    ops.field("currentMeleeShield", [](const Self& m) -> FieldValue {
        const MeleeShield* s = m.currentMeleeShield.get();
        return s ? s->object().name() : std::string("none");
    });
    ops.field("inAttack", &Self::inAttack);
    ops.field("changeWeapon", &Self::changeWeapon);
}

void MeleeEquipmentManager::start() {
    if (!object().get<AnimationController>()) {
        removeSelf();
        return;
    }
    // Without a spine bone bodyCenter is left as it was, and while it is empty OnRecoilHit() does
    // nothing.
    if (SceneObject* spine = boneOf(HumanBone::Spine)) bodyCenter = spine->ref();
    hitTopColliders.clear();
    hitCenterColliders.clear();
    // Items already hanging under these bones count as equipped from the start, without a trace
    // event.
    SetMeleeWeapon(HumanBone::RightHand);
    SetMeleeShield(HumanBone::LeftLowerArm);
}

// The controller's skeleton comes first, and one on the object itself is the fallback. Null when
// neither exists or the skeleton lacks the bone.
SceneObject* MeleeEquipmentManager::boneOf(HumanBone b) const {
    const auto* controller = object().get<AnimationController>();
    const Skeleton* skeleton = controller ? controller->skeleton() : nullptr;
    if (!skeleton) skeleton = object().get<Skeleton>();
    return skeleton ? skeleton->bone(b) : nullptr;
}

void MeleeEquipmentManager::SetMeleeWeapon(HumanBone bodyPart) {
    scan(Slot::Weapon, bodyPart);
}

void MeleeEquipmentManager::SetMeleeShield(HumanBone bodyPart) {
    scan(Slot::Shield, bodyPart);
}

void MeleeEquipmentManager::scan(Slot slot, HumanBone bodyPart) {
    SceneObject* bone = boneOf(bodyPart);
    if (!bone) {
        // Released here too: a figure without the bone must not refuse every later pick-up.
        changeWeapon = false;
        return;
    }
    // The collectable and the weapon or shield are looked up separately, so either may be missing.
    // Whatever is not found empties its reference, which also clears a stale item from an earlier
    // scan.
    CollectableMelee* collectable = bone->getInChildren<CollectableMelee>();
    if (slot == Slot::Weapon) {
        MeleeWeapon* weapon = bone->getInChildren<MeleeWeapon>();
        currentMeleeWeapon = weapon ? weapon->refAs<MeleeWeapon>() : Ref<MeleeWeapon>{};
        currentCollectableWeapon =
            collectable ? collectable->refAs<CollectableMelee>() : Ref<CollectableMelee>{};
        if (weapon) {
            weapon->Init();
            weapon->hitProperties = hitProperts;
        }
    } else {
        MeleeShield* shield = bone->getInChildren<MeleeShield>();
        currentMeleeShield = shield ? shield->refAs<MeleeShield>() : Ref<MeleeShield>{};
        currentCollectableShield =
            collectable ? collectable->refAs<CollectableMelee>() : Ref<CollectableMelee>{};
        if (shield) shield->Init();
    }
    changeWeapon = false;
}

void MeleeEquipmentManager::SetWeaponHandler(Ref<CollectableMelee> weapon) {
    setHandler(Slot::Weapon, weapon);
}

void MeleeEquipmentManager::SetShieldHandler(Ref<CollectableMelee> shield) {
    setHandler(Slot::Shield, shield);
}

void MeleeEquipmentManager::setHandler(Slot slot, const Ref<CollectableMelee>& itemRef) {
    if (changeWeapon) return;
    // Raised for the whole swap, so every way out has to lower it: the early returns do so
    // themselves, and scan() does it on the normal path.
    changeWeapon = true;
    CollectableMelee* item = itemRef.get();
    if (!item) {
        changeWeapon = false;
        return;
    }
    SceneObject* handler = nullptr;
    for (const ObjectRef& h : weaponHandlers) {
        SceneObject* o = h.get();
        // The item names the handler it wants, and the first one in the list with exactly that
        // object name is taken.
        if (o && o->name() == item->handler) {
            handler = o;
            break;
        }
    }
    if (!handler) {
        engine().log().warning("Missing " + item->object().name() +
                               " handler, please create and assign one at the MeleeWeaponManager");
        // Released, or one bad item would block every later pick-up.
        changeWeapon = false;
        return;
    }
    // Dropped only once the handler is known, so a failed request leaves the old item in hand. It
    // must also go before the scan, which could otherwise find the old item under the same bone.
    drop(slot);
    SceneObject& o = item->object();
    o.setPosition(handler->position());
    o.setRotation(handler->rotation());
    o.setParent(handler, true);
    item->EnableMeleeItem();
    scan(slot, slot == Slot::Weapon ? HumanBone::RightHand : HumanBone::LeftLowerArm);
    const Ref<CollectableMelee>& now =
        slot == Slot::Weapon ? currentCollectableWeapon : currentCollectableShield;
    // The scan may find nothing or another item, for example when the handler does not lie below
    // the scanned bone. Only an item that really became current is traced as equipped.
    if (now == itemRef) traceItem("equip", slot, o);
}

void MeleeEquipmentManager::DropWeapon() {
    drop(Slot::Weapon);
}

void MeleeEquipmentManager::DropShield() {
    drop(Slot::Shield);
}

void MeleeEquipmentManager::drop(Slot slot) {
    const Ref<CollectableMelee>& ref =
        slot == Slot::Weapon ? currentCollectableWeapon : currentCollectableShield;
    CollectableMelee* item = ref.get();
    if (!item) return;
    SceneObject& o = item->object();
    // The record outlives the drop until the next scan: an item already let go (lying in the
    // world, or since picked up by someone else) is not ours to drop again.
    if (!object().isAncestorOf(o)) return;
    o.setParent(nullptr, true);
    item->DisableMeleeItem();
    // Traced after unparenting, so the path is the item's own outside the figure, and before a
    // possible destroy, while the object can still be read.
    traceItem("drop", slot, o);
    if (item->destroyOnDrop) engine().destroy(o);
    if (slot == Slot::Weapon) {
        currentMeleeWeapon = {};
    } else {
        currentMeleeShield = {};
    }
}

void MeleeEquipmentManager::traceItem(std::string_view ev, Slot slot, const SceneObject& item) {
    Trace& trace = engine().trace();
    if (!trace.writing()) return;
    trace.event(ev, {{"who", object().path()},
                     {"item", item.path()},
                     {"slot", slot == Slot::Weapon ? "weapon" : "shield"}});
}

void MeleeEquipmentManager::SetInAttack(bool value) {
    MeleeWeapon* weapon = currentMeleeWeapon.get();
    if (!weapon) return;
    inAttack = value;
    weapon->SetActive(value);
    // Forgetting the hits lets the next swing strike the same colliders again. Repeated calls with
    // true leave the lists alone, so a window that stays open does not hit twice.
    if (!value) ClearHitColliders();
}

void MeleeEquipmentManager::SetRecoilLevel(Recoil_ID recoilLevel) {
    currentRecoilLevel = recoilLevel;
}

void MeleeEquipmentManager::ClearHitColliders() {
    hitTopColliders.clear();
    hitCenterColliders.clear();
}

void MeleeEquipmentManager::OnDamageHit(HitInfo hitInfo) {
    MeleeWeapon* weapon = currentMeleeWeapon.get();
    if (!weapon) return;
    // The scaled value goes into a copy, as the weapon's own damage is the base for every later
    // hit. A base of 20 with a percentage of 50 sends 10.
    Damage copy(weapon->damage);
    float percent = 0;
    if (hitInfo.hitBarPoint == HitBarPoint::Center) {
        percent = weapon->damagePercentage.Center;
    } else if (hitInfo.hitBarPoint == HitBarPoint::Top) {
        percent = weapon->damagePercentage.Top;
    } else {
        // Contacts at other points of the hit bar deal no damage; the Bottom point matters to
        // OnRecoilHit() instead.
        return;
    }
    copy.value = share(percent, weapon->damage.value);
    TryApplyDamage(hitInfo.hitCollider, copy, hitInfo.hitBarPoint);
}

void MeleeEquipmentManager::TryApplyDamage(const Ref<Collider>& other, Damage damage,
                                           HitBarPoint hitBarPoint) {
    damage.sender = object().ref();
    damage.recoil_id = currentRecoilLevel;
    // Each zone has its own list, so one collider can take a Center hit and a Top hit in the same
    // window, but not two of either.
    std::vector<Ref<Collider>>* hit = nullptr;
    if (hitBarPoint == HitBarPoint::Center) {
        hit = &hitCenterColliders;
    } else if (hitBarPoint == HitBarPoint::Top) {
        hit = &hitTopColliders;
    } else {
        return;
    }
    if (std::find(hit->begin(), hit->end(), other) != hit->end()) return;
    Collider* target = other.get();
    if (!target) return;
    // Added before sending: the receiver may strike back through us within the call.
    hit->push_back(other);
    target->object().sendMessage("TakeDamage", damage);
}

void MeleeEquipmentManager::OnRecoilHit(HitInfo hitInfo) {
    if (!hitProperts || !hitProperts->useRecoil || !inAttack) return;
    SceneObject* spine = bodyCenter.get();
    if (!spine) return;
    const Vec3 origin = spine->position();
    const Vec3 forward = normalizedOrZero(object().forward());
    const Vec3 ahead = origin + forward * kProbeLead;
    const Vec3 direction = normalizedOrZero(ahead - spine->position());
    bool blocked = false;
    const float reach = hitProperts->recoilMaxDistance;
    auto* physics = engine().subsystem<Physics>();
    // A reach that is NaN, infinite or negative skips the cast, as does a missing physics
    // subsystem; blocked then stays false and no recoil follows.
    if (physics && std::isfinite(reach) && reach >= 0) {
        // The character's own body is never the wall in front of it.
        blocked =
            physics
                ->sphereCast(origin, kProbeRadius, direction, reach, hitProperts->hitRecoilLayer,
                             QueryTriggers::Ignore, object().get<Rigidbody>())
                .has_value();
    }
    // Recoil needs both a contact at the Bottom point and something on the recoil layers ahead of
    // the spine.
    if (hitInfo.hitBarPoint != HitBarPoint::Bottom || !blocked) return;
    object().sendMessage("TriggerRecoil", 0);
    // Further contacts now fail the inAttack test at the top, so recoil is not triggered again
    // until SetInAttack(true) arrives.
    inAttack = false;
    ClearHitColliders();
}

}  // namespace aisle
