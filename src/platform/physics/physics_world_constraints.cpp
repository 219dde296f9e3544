// Constraints between bodies: hinges and cone-twist joints. Each keeps its frame in its bodies'
// own frames and is handed to Bullet again whenever a body's Bullet frame moves.
#include <algorithm>
#include <numbers>

#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_impl.h"

namespace aisle {

using namespace physics_internal;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

bool within(float v, float lo, float hi) {
    return finite(v) && v >= lo && v <= hi;
}

void checkConstraint(const ConstraintDesc& d) {
    if (d.kind != ConstraintKind::Hinge && d.kind != ConstraintKind::ConeTwist) {
        reject("unknown constraint kind");
    }
    if (!finite(d.anchor) || !finite(d.axis) || !finite(d.normal)) {
        reject("constraint anchor, axis or normal is not finite");
    }
    if (d.axis.length() < 1e-6f) reject("constraint axis has no length");
    if (d.kind == ConstraintKind::Hinge) {
        if (!within(d.lowerAngle, -kPi, kPi) || !within(d.upperAngle, -kPi, kPi)) {
            reject("hinge angles must lie in -pi..pi");
        }
        if (d.lowerAngle > d.upperAngle) reject("hinge lower angle is above its upper angle");
    } else if (!within(d.swingY, 0, kPi) || !within(d.swingZ, 0, kPi) || !within(d.twist, 0, kPi)) {
        reject("cone-twist limits must lie in 0..pi");
    }
}

// The joint's frame in world space. Bullet twists a cone about its frame's X and turns a hinge
// about its Z, measuring the turn left-handed: a hinge's columns are (normal, normal x axis,
// -axis), so its angle is the child's right-handed turn about the axis.
btTransform jointFrame(const ConstraintDesc& d) {
    const btVector3 x = toBt(d.axis).normalized();
    btVector3 y = toBt(d.normal);
    y -= x * x.dot(y);
    if (y.length2() < 1e-10f) {
        btVector3 z;
        btPlaneSpace1(x, y, z);
    }
    y.normalize();
    const btVector3 z = x.cross(y);
    const bool hinge = d.kind == ConstraintKind::Hinge;
    const btVector3 c0 = hinge ? y : x, c1 = hinge ? -z : y, c2 = hinge ? -x : z;
    const btMatrix3x3 basis(c0.x(), c1.x(), c2.x(), c0.y(), c1.y(), c2.y(), c0.z(), c1.z(), c2.z());
    return btTransform(basis, toBt(d.anchor));
}

}  // namespace

void PhysicsWorld::Impl::fitConstraint(std::uint32_t k) {
    ConstraintSlot& s = constraints[k];
    const btTransform a =
        s.parent == kWorld ? s.inParent : bodies[s.parent].shift.inverse() * s.inParent;
    const btTransform b = bodies[s.child].shift.inverse() * s.inChild;
    if (s.kind == ConstraintKind::Hinge) {
        static_cast<btHingeConstraint*>(s.joint.get())->setFrames(a, b);
    } else {
        static_cast<btConeTwistConstraint*>(s.joint.get())->setFrames(a, b);
    }
}

void PhysicsWorld::Impl::freeConstraint(std::uint32_t k, std::uint32_t going) {
    ConstraintSlot& s = constraints[k];
    world->removeConstraint(s.joint.get());
    s.joint.reset();
    const std::uint32_t ends[] = {s.parent, s.child};
    for (std::uint32_t body : ends) {
        if (body == kWorld) continue;
        auto& list = bodies[body].constraints;
        list.erase(std::find(list.begin(), list.end(), k));
    }
    if (!s.collideConnected && s.parent != kWorld) {
        const auto it = jointed.find(pairKey(s.parent, s.child));
        if (--it->second == 0) jointed.erase(it);
        // They may touch again: put back into the world, Bullet looks for their pair afresh.
        if (going == kWorld) {
            refresh(s.parent);
            refresh(s.child);
        }
    }
    for (std::uint32_t body : ends) {
        if (body != kWorld && body != going && bodies[body].desc.motion == Motion::Dynamic) {
            bodies[body].rigid->activate(true);
        }
    }
    s.live = false;
    s.generation = nextGeneration(s.generation);
    freeConstraints.push_back(k);
}

ConstraintId PhysicsWorld::createConstraint(const ConstraintDesc& d) {
    checkConstraint(d);
    Impl& w = impl();
    if (!w.find(d.child)) reject("the constraint's child is not a body of this world");
    const bool toWorld = d.parent == BodyId{};
    if (!toWorld && !w.find(d.parent))
        reject("the constraint's parent is not a body of this world");
    if (d.parent == d.child) reject("a body cannot be jointed to itself");

    const std::uint32_t index = takeSlot(w.constraints, w.freeConstraints);
    Impl::ConstraintSlot& s = w.constraints[index];
    s.live = true;
    s.kind = d.kind;
    s.parent = toWorld ? Impl::kWorld : d.parent.index;
    s.child = d.child.index;
    s.collideConnected = d.collideConnected;
    const btTransform frame = jointFrame(d);
    Impl::BodySlot& child = w.bodies[s.child];
    s.inChild = Impl::bodyPose(child).inverse() * frame;
    s.inParent = toWorld ? frame : Impl::bodyPose(w.bodies[s.parent]).inverse() * frame;

    btRigidBody& a = toWorld ? w.worldAnchor : *w.bodies[s.parent].rigid;
    const btTransform inA = toWorld ? s.inParent : w.bodies[s.parent].shift.inverse() * s.inParent;
    const btTransform inB = child.shift.inverse() * s.inChild;
    if (d.kind == ConstraintKind::Hinge) {
        auto hinge = std::make_unique<btHingeConstraint>(a, *child.rigid, inA, inB);
        // No bounce: a door stop or a knee ends the turn where it is.
        hinge->setLimit(d.lowerAngle, d.upperAngle, 0.9f, 0.3f, 0);
        s.joint = std::move(hinge);
    } else {
        auto cone = std::make_unique<btConeTwistConstraint>(a, *child.rigid, inA, inB);
        // Bullet's own softness and relaxation: less relaxation stops holding the swing limit
        // at all. A body resting on its limit keeps a slight tremble, which the body's sleep
        // thresholds can allow for.
        cone->setLimit(d.swingY, d.swingZ, d.twist);
        s.joint = std::move(cone);
    }
    w.world->addConstraint(s.joint.get());
    child.constraints.push_back(index);
    if (!toWorld) w.bodies[s.parent].constraints.push_back(index);
    if (!toWorld && !d.collideConnected) {
        ++w.jointed[pairKey(s.parent, s.child)];
        // Put back into the world, Bullet forgets the pair if they touch already.
        w.refresh(s.parent);
        w.refresh(s.child);
    }
    for (std::uint32_t body : {s.parent, s.child}) {
        if (body != Impl::kWorld && w.bodies[body].desc.motion == Motion::Dynamic) {
            w.bodies[body].rigid->activate(true);
        }
    }
    return {index, s.generation};
}

void PhysicsWorld::destroyConstraint(ConstraintId id) {
    if (impl().find(id)) impl().freeConstraint(id.index);
}

bool PhysicsWorld::contains(ConstraintId id) const {
    return impl().find(id) != nullptr;
}

std::size_t PhysicsWorld::constraintCount() const {
    return static_cast<std::size_t>(std::count_if(impl().constraints.begin(),
                                                  impl().constraints.end(),
                                                  [](const auto& c) { return c.live; }));
}

std::vector<ConstraintId> PhysicsWorld::constraints(BodyId id) const {
    std::vector<ConstraintId> out;
    if (const auto* b = impl().find(id)) {
        for (std::uint32_t k : b->constraints) out.push_back({k, impl().constraints[k].generation});
    }
    return out;
}

std::optional<float> PhysicsWorld::hingeAngle(ConstraintId id) const {
    const auto* s = impl().find(id);
    if (!s || s->kind != ConstraintKind::Hinge) return std::nullopt;
    return static_cast<float>(static_cast<btHingeConstraint*>(s->joint.get())->getHingeAngle());
}

}  // namespace aisle
