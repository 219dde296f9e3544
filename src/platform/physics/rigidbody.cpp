/*
 * Passes velocity, sleep and wake calls straight to the physics world while this body is in it,
 * and holds velocities in the component until then. Pushes are only queued here, whether or not
 * the body exists. Switching on tracks the component with Physics, switching off reports a change,
 * and destroying releases it. An engine without a Physics subsystem is allowed: the calls then
 * hold, queue or do nothing.
 */
#include "platform/physics/rigidbody.h"

#include <cmath>
#include <stdexcept>

#include "platform/engine.h"
#include "platform/physics/physics.h"

namespace aisle {

Vec3 Rigidbody::velocity() const {
    const Physics* p = engine().subsystem<Physics>();
    // A velocity still pending wins even once the body exists, so a caller reads back what was
    // set. The contains check must come first, because the world's answer is dereferenced
    // unchecked.
    if (p && p->world().contains(id_) && !pendingVelocity_) return *p->world().linearVelocity(id_);
    return velocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
    if (!finite(v)) throw std::invalid_argument("Rigidbody: velocity is not finite");
    Physics* p = engine().subsystem<Physics>();
    if (p && p->world().contains(id_)) {
        p->world().setLinearVelocity(id_, v);
        // Dropping the flag discards an older held value, so the getter turns to the world again.
        pendingVelocity_ = false;
        return;
    }
    velocity_ = v;
    pendingVelocity_ = true;
}

Vec3 Rigidbody::angularVelocity() const {
    const Physics* p = engine().subsystem<Physics>();
    if (p && p->world().contains(id_) && !pendingAngular_) return *p->world().angularVelocity(id_);
    return angular_;
}

void Rigidbody::setAngularVelocity(Vec3 v) {
    if (!finite(v)) throw std::invalid_argument("Rigidbody: angular velocity is not finite");
    Physics* p = engine().subsystem<Physics>();
    if (p && p->world().contains(id_)) {
        p->world().setAngularVelocity(id_, v);
        pendingAngular_ = false;
        return;
    }
    angular_ = v;
    pendingAngular_ = true;
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    if (!finite(force)) throw std::invalid_argument("Rigidbody: force is not finite");
    pushes_.push_back({force, {}, false, mode});
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 position, ForceMode mode) {
    if (!finite(force) || !finite(position)) {
        throw std::invalid_argument("Rigidbody: force or position is not finite");
    }
    pushes_.push_back({force, position, true, mode});
}

bool Rigidbody::isSleeping() const {
    const Physics* p = engine().subsystem<Physics>();
    return p && p->world().contains(id_) && p->world().isSleeping(id_);
}

void Rigidbody::wakeUp() {
    if (Physics* p = engine().subsystem<Physics>()) p->world().wake(id_);
}

bool Rigidbody::inWorld() const {
    const Physics* p = engine().subsystem<Physics>();
    return p && p->world().contains(id_);
}

void Rigidbody::onEnable() {
    if (Physics* p = engine().subsystem<Physics>()) p->track(*this);
}

void Rigidbody::onDisable() {
    if (Physics* p = engine().subsystem<Physics>()) p->changed();
}

void Rigidbody::onDestroy() {
    if (Physics* p = engine().subsystem<Physics>()) p->release(*this);
}

}  // namespace aisle
