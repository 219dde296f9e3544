/*
 * Changes an item's colliders, rigidbody and active flag together as it goes from held to falling
 * to resting. start() picks the first state unless a caller has already done so, and update()
 * waits for the fallen body to sleep before freezing it.
 */
#include "character/collectable_melee.h"

#include <sstream>

#include "character/melee_items.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"

namespace aisle {

void CollectableMelee::find() {
    // Set even if parts are missing, so the search runs once; every later use checks its reference
    // for null.
    found_ = true;
    MeleeItem* item = object().get<MeleeItem>();
    if (!item) item = object().getInChildren<MeleeItem>();
    item_ = item ? item->refAs<MeleeItem>() : Ref<MeleeItem>{};
    auto* rb = object().get<Rigidbody>();
    rigidbody_ = rb ? rb->refAs<Rigidbody>() : Ref<Rigidbody>{};
    // Takes the first collider, so the solid one has to come before the pick-up sphere.
    auto* body = object().get<Collider>();
    body_ = body ? body->refAs<Collider>() : Ref<Collider>{};
    auto* sphere = object().get<SphereCollider>();
    sphere_ = sphere ? sphere->refAs<SphereCollider>() : Ref<SphereCollider>{};
}

void CollectableMelee::start() {
    if (!found_) find();
    // Picked up before its first frame: the hand's say wins over startUsing.
    if (switched_) return;
    if (startUsing) {
        EnableMeleeItem();
    } else {
        DisableMeleeItem();
    }
}

// The manager may equip an item before its own start has run.
void CollectableMelee::EnableMeleeItem() {
    if (!found_) find();
    switched_ = true;
    if (auto* s = sphere_.get()) s->setEnabled(false);
    if (auto* rb = rigidbody_.get()) {
        // Kinematic without gravity, so physics doesn't pull the item out of the hand.
        rb->isKinematic = true;
        rb->useGravity = false;
    }
    if (auto* b = body_.get()) {
        b->setEnabled(false);
        b->isTrigger = true;
    }
}

void CollectableMelee::DisableMeleeItem() {
    if (!found_) find();
    switched_ = true;
    if (auto* s = sphere_.get()) s->setEnabled(true);
    if (auto* b = body_.get()) {
        b->setEnabled(true);
        b->isTrigger = false;
    }
    if (auto* rb = rigidbody_.get()) {
        rb->isKinematic = false;
        rb->useGravity = true;
    }
    // Tells update() to start watching for the body to come to rest.
    usingPhysics_ = true;
    // A dropped weapon or shield must not go on acting as if in use.
    if (auto* item = item_.get()) item->active = false;
}

void CollectableMelee::update() {
    if (!usingPhysics_) return;
    Rigidbody* rb = rigidbody_.get();
    if (!rb || !rb->isSleeping()) return;
    usingPhysics_ = false;
    // With its collider off the body would fall through the floor, so it is made kinematic in the
    // same step.
    if (auto* b = body_.get()) b->setEnabled(false);
    rb->isKinematic = true;
    rb->useGravity = false;
}

std::string CollectableMelee::prompt() const {
    std::ostringstream out;
    out << message;
    const MeleeItem* item = item_.get();
    // With no item both casts give null and the message stands alone.
    if (auto* weapon = dynamic_cast<const MeleeWeapon*>(item)) {
        out << " (" << weapon->damage.value << " ATK)";
    } else if (auto* shield = dynamic_cast<const MeleeShield*>(item)) {
        out << " (" << shield->defenseRate << " DEF)";
    }
    return out.str();
}

}  // namespace aisle
