/*
 * Turns each reported overlap of a weapon part into hit messages. A contact first has to pass the
 * weapon's active state, the check on which collider reported it and the test against the
 * wielder's own body; then tags decide damage and layers decide recoil. One contact can send both
 * messages, damage first, with the same HitInfo.
 */
#include "character/hit_box.h"

#include <algorithm>

#include "character/melee_equipment_manager.h"
#include "character/melee_items.h"
#include "platform/engine.h"
#include "platform/physics/collider.h"

namespace aisle {

namespace {

Vec3 middleOfOverlap(const Collider& a, const Collider& b) {
    const auto ba = a.bounds();
    const auto bb = b.bounds();
    // Without both boxes there is no overlap to measure, so the touched object's position stands
    // in.
    if (!ba || !bb) return b.object().position();
    const Vec3 lo{std::max(ba->min.x, bb->min.x), std::max(ba->min.y, bb->min.y),
                  std::max(ba->min.z, bb->min.z)};
    const Vec3 hi{std::min(ba->max.x, bb->max.x), std::min(ba->max.y, bb->max.y),
                  std::min(ba->max.z, bb->max.z)};
    // Spans 0..2 and 1..3 on an axis overlap in 1..2, giving 1.5.
    return (lo + hi) * 0.5f;
}

// The range test comes first because shifting by a negative count or by 32 and more is undefined.
bool onLayer(std::uint32_t mask, int layer) {
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0;
}

}  // namespace

void HitBox::onTriggerOverlap(const TriggerOverlap& overlap) {
    MeleeWeapon* weapon = owner.get();
    if (!weapon || !weapon->isActive()) return;
    Collider* own = overlap.own.get();
    Collider* other = overlap.other.get();
    if (!own || !other || &own->object() != &object()) return;
    const SceneObject& touched = other->object();
    if (auto* wielder = weapon->object().getInParent<MeleeEquipmentManager>()) {
        const SceneObject& body = wielder->object();
        if (&touched == &body || body.isAncestorOf(touched)) return;
    }
    const HitProperties* props = weapon->hitProperties.get();
    if (!props) return;
    const HitInfo info{hitBarPoint, middleOfOverlap(*own, *other), overlap.other};
    const auto& tags = props->hitDamageTags;
    const bool damages =
        tags.empty() || std::find(tags.begin(), tags.end(), touched.tag()) != tags.end();
    const bool recoils =
        hitBarPoint == HitBarPoint::Bottom && onLayer(props->hitRecoilLayer, touched.layer());
    if (damages) object().sendMessageUpwards("OnDamageHit", info);
    if (recoils) object().sendMessageUpwards("OnRecoilHit", info);
}

}  // namespace aisle
