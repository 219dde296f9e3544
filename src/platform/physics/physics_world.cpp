// The world itself: Bullet's parts, gravity and the fixed step. Bodies, reports and queries have
// their own files beside this one.
#include "platform/physics/physics_world.h"

#include <stdexcept>
#include <string>

#include "platform/physics/physics_world_impl.h"

namespace aisle {

namespace physics_internal {

[[noreturn]] void reject(const std::string& what) {
    throw std::invalid_argument("PhysicsWorld: " + what);
}

void checkLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        reject("layer " + std::to_string(layer) + " is outside 0.." +
               std::to_string(kLayerCount - 1));
    }
}

}  // namespace physics_internal

using namespace physics_internal;

PhysicsWorld::Impl::Impl()
    : dispatcher(&config),
      filter(*this),
      world(std::make_unique<StepWorld>(&dispatcher, &broadphase, &solver, &config, *this)) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world->setGravity(btVector3(0, -9.81f, 0));
    // Only moving objects get their boxes refreshed; teleports refresh their own.
    world->setForceUpdateAllAabbs(false);
    layerMasks.fill(kAllLayers);
}

PhysicsWorld::Impl::~Impl() {
    for (auto& b : bodies) {
        if (b.live) detach(b);
    }
    world.reset();
}

void PhysicsWorld::Impl::step(float dt) {
    for (auto& b : bodies) {
        if (b.live && b.desc.motion == Motion::Dynamic) {
            b.velocityBeforeStep = b.rigid->getLinearVelocity();
        }
    }
    world->stepSimulation(dt, 0, dt);  // no sub-steps: the caller owns the fixed rate
    for (auto& b : bodies) {
        if (!b.live || b.desc.motion == Motion::Static) continue;
        const btTransform pose = bodyPose(b);
        for (std::uint32_t c : b.colliders) {
            if (colliders[c].triggerObject) syncTrigger(colliders[c], pose);
        }
    }
    world->updateAabbs();  // casts after the step see where things are now
    collectReports();
}

PhysicsWorld::PhysicsWorld() = default;
PhysicsWorld::~PhysicsWorld() = default;
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

void PhysicsWorld::setGravity(Vec3 g) {
    if (!finite(g)) reject("gravity is not finite");
    impl().world->setGravity(toBt(g));
    for (auto& b : impl().bodies) {
        if (b.live) impl().applyGravity(b);
    }
}

Vec3 PhysicsWorld::gravity() const {
    return fromBt(impl().world->getGravity());
}

// Bullet's world is made when something first needs it: a scene without bodies (a menu) does
// not pay for building and tearing down its pools.
PhysicsWorld::Impl& PhysicsWorld::impl() const {
    if (!impl_) impl_ = std::make_unique<Impl>();
    return *impl_;
}

void PhysicsWorld::step(float dt) {
    if (!finite(dt) || dt <= 0) reject("step needs a positive, finite dt");
    if (impl_) impl_->step(dt);  // an empty world has nothing to move or report
}

const StepReports& PhysicsWorld::reports() const {
    static const StepReports kNone;
    return impl_ ? impl_->last : kNone;
}

}  // namespace aisle
