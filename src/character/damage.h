#pragma once
// What a melee hit carries: the damage record sent with "TakeDamage", the recoil levels, the
// hit settings a character hands to its weapons, and what a weapon's hit box reports.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/physics/physics_world.h"

namespace aisle {

class Collider;

struct Damage {
    enum class Recoil_ID : std::int32_t { low = 0, medium = 1, hard = 2 };

    std::int32_t value = 0;  // health to remove
    bool ignoreDefense = false;
    bool activeRagdoll = false;
    ObjectRef sender;  // the attacker
    Recoil_ID recoil_id = Recoil_ID::low;

    Damage() = default;
    Damage(std::int32_t value, bool ignoreDefense, bool activeRagdoll, ObjectRef sender,
           Recoil_ID recoil_id)
        : value(value),
          ignoreDefense(ignoreDefense),
          activeRagdoll(activeRagdoll),
          sender(sender),
          recoil_id(recoil_id) {}
    Damage(const Damage&) = default;
    Damage& operator=(const Damage&) = default;
};
using Recoil_ID = Damage::Recoil_ID;

// One per melee equipment manager, shared with every weapon it equips.
struct HitProperties {
    bool useRecoil = true;
    float recoilMaxDistance = 1.0f;                   // metres
    std::uint32_t hitRecoilLayer = 1;                 // layer 0 only
    std::vector<std::string> hitDamageTags{"Enemy"};  // empty: every tag
};

// Which part of a blade struck; the values the hit boxes carry.
enum class HitBarPoint : std::int32_t { None = 0, Top = 1, Center = 2, Bottom = 4 };

// What a hit box reports upwards with "OnDamageHit" / "OnRecoilHit".
struct HitInfo {
    HitBarPoint hitBarPoint = HitBarPoint::None;
    Vec3 hitPoint{};
    Ref<Collider> hitCollider;  // the collider touched
};

}  // namespace aisle
