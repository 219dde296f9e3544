/*
 * Passes the contacts of a ragdoll's parts up to their root object, and keeps health and the
 * standing or lying state for a figure without a motor. TakeDamage can send "ActivateRagdoll";
 * EnableRagdoll takes the figure's own body and capsule out of play, and RagdollGettingUp puts
 * them back. Both work on handles filled in start, and skip one that is empty.
 */
#include "character/ragdoll_standalone.h"

#include "platform/anim/animation_controller.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"

namespace aisle {

// Looked up once, so a part moved under another root later still reports to this one.
void CollisionMessage::start() {
    root = object().root()->ref();
}

void CollisionMessage::onCollisionEnter(const Collision& collision) {
    SceneObject* r = root.get();
    if (!r) return;
    r->sendMessage("OnRagdollCollisionEnter", RagdollCollision(object().ref(), collision));
}

void RagdollStandalone::bind(Ops<RagdollStandalone>& ops) {
    ops.add("TakeDamage", &RagdollStandalone::TakeDamage);
    ops.field("currentHealth", &RagdollStandalone::currentHealth_);
    ops.field("ragdolled", &RagdollStandalone::ragdolled_);
}

void RagdollStandalone::start() {
    currentHealth_ = startHealth;
    if (auto* animator = object().get<AnimationController>())
        animator->updateMode = AnimUpdateMode::Physics;
    auto* rb = object().get<Rigidbody>();
    rigidbody_ = rb ? rb->refAs<Rigidbody>() : Ref<Rigidbody>{};
    auto* capsule = object().get<CapsuleCollider>();
    capsule_ = capsule ? capsule->refAs<CapsuleCollider>() : Ref<CapsuleCollider>{};
}

// Health drops before the message goes out, so whatever answers "ActivateRagdoll" reads the
// reduced value; 30 damage at 20 health leaves -10.
void RagdollStandalone::TakeDamage(Damage damage) {
    currentHealth_ -= static_cast<float>(damage.value);
    Trace& trace = engine().trace();
    if (trace.writing()) {
        const SceneObject* from = damage.sender.get();
        trace.event("damage", {{"to", object().path()},
                               {"value", damage.value},
                               {"from", from ? nlohmann::json(from->path()) : nlohmann::json()}});
    }
    if (damage.activeRagdoll) object().sendMessage("ActivateRagdoll");
}

void RagdollStandalone::EnableRagdoll() {
    ragdolled_ = true;
    if (auto* c = capsule_.get()) c->setEnabled(false);
    if (auto* rb = rigidbody_.get()) {
        rb->useGravity = false;
        rb->isKinematic = true;
    }
}

// Sets fixed values instead of restoring saved ones: a body that was kinematic before the fall
// comes out dynamic.
void RagdollStandalone::RagdollGettingUp() {
    if (auto* rb = rigidbody_.get()) {
        rb->useGravity = true;
        rb->isKinematic = false;
    }
    if (auto* c = capsule_.get()) c->setEnabled(true);
}

}  // namespace aisle
