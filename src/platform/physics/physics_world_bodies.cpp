// Bodies and colliders: checking their descriptors, building them into Bullet and moving them.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_impl.h"

namespace aisle {

using namespace physics_internal;

namespace {

// The checks run before createBody takes a slot, so a rejected descriptor leaves the world
// unchanged. Mass must be positive for static and kinematic bodies too, because setMotion may
// later make them dynamic without checking it again.
void checkBody(const BodyDesc& d) {
    checkLayer(d.layer);
    if (!finite(d.position)) reject("body position is not finite");
    if (!usableRotation(d.rotation)) reject("body rotation is not a usable quaternion");
    if (d.motion != Motion::Static && d.motion != Motion::Dynamic &&
        d.motion != Motion::Kinematic) {
        reject("unknown motion");
    }
    if (!finite(d.mass) || d.mass <= 0) reject("body mass must be a positive number");
    if (!finite(d.linearDamping) || !finite(d.angularDamping) || d.linearDamping < 0 ||
        d.angularDamping < 0 || d.linearDamping > 1 || d.angularDamping > 1) {
        reject("damping must lie in 0..1");
    }
    if (!finite(d.friction) || d.friction < 0) reject("friction must be >= 0");
    if (!finite(d.restitution) || d.restitution < 0 || d.restitution > 1) {
        reject("restitution must lie in 0..1");
    }
    if (!finite(d.sleepLinear) || !finite(d.sleepAngular) || d.sleepLinear < 0 ||
        d.sleepAngular < 0) {
        reject("sleep thresholds must be >= 0");
    }
}

// The order matters: the grid pointer and its dimensions are checked before anything reads the
// heights. The code relies on reject not returning, since the line after the null check
// dereferences h.
void checkHeightfield(const ColliderDesc& d) {
    const Heightfield* h = d.heightfield.get();
    if (!h) reject("a heightfield collider needs its grid");
    if (h->rows < 2 || h->columns < 2) reject("a heightfield needs at least 2 rows and 2 columns");
    // Both factors are widened before the multiplication so that a large grid cannot overflow a
    // narrower integer type. A grid of 3 rows and 4 columns must bring exactly 12 heights.
    if (h->heights.size() !=
        static_cast<std::size_t>(h->rows) * static_cast<std::size_t>(h->columns)) {
        reject("a heightfield of " + std::to_string(h->rows) + " x " + std::to_string(h->columns) +
               " needs as many heights, not " + std::to_string(h->heights.size()));
    }
    if (!finite(h->cellSize) || h->cellSize <= 0) reject("heightfield cell size must be positive");
    // Equal limits are allowed, which permits a perfectly flat grid.
    if (!finite(h->minHeight) || !finite(h->maxHeight) || h->minHeight > h->maxHeight) {
        reject("heightfield height range must be finite, lowest first");
    }
    // Bullet takes the declared range as the vertical bounds of the terrain, so a sample outside
    // it would stick out of the box used to find collisions.
    for (float y : h->heights) {
        if (!finite(y) || y < h->minHeight || y > h->maxHeight) {
            reject("heightfield height " + std::to_string(y) + " is outside its range");
        }
    }
    // Scale is checked here and not in checkCollider because makeShape applies it to heightfields
    // alone.
    if (!finite(d.scale) || d.scale.x <= 0 || d.scale.y <= 0 || d.scale.z <= 0) {
        reject("heightfield scale must be positive numbers");
    }
    if (d.trigger) reject("a heightfield cannot be a trigger");
}

// Only the fields that the chosen shape uses are checked, so a sphere may carry meaningless half
// extents. Centre and rotation count for each shape and are checked last.
void checkCollider(const ColliderDesc& d) {
    switch (d.shape) {
        case Shape::Box:
            if (!finite(d.halfExtents) || d.halfExtents.x <= 0 || d.halfExtents.y <= 0 ||
                d.halfExtents.z <= 0) {
                reject("box half extents must be positive numbers");
            }
            break;
        case Shape::Sphere:
            if (!finite(d.radius) || d.radius <= 0) reject("sphere radius must be positive");
            break;
        case Shape::Capsule:
            if (!finite(d.radius) || d.radius <= 0) reject("capsule radius must be positive");
            if (!finite(d.height) || d.height < 0) reject("capsule height must be >= 0");
            break;
        case Shape::Heightfield:
            checkHeightfield(d);
            break;
        default:
            reject("unknown collider shape");
    }
    if (!finite(d.centre)) reject("collider centre is not finite");
    if (!usableRotation(d.rotation)) reject("collider rotation is not a usable quaternion");
}

// Expects a descriptor that has passed checkCollider. The caller owns the result, but a
// heightfield shape keeps a raw pointer to the samples, so the descriptor's shared grid must
// outlive it.
std::unique_ptr<btCollisionShape> makeShape(const ColliderDesc& d) {
    switch (d.shape) {
        case Shape::Box:
            return std::make_unique<btBoxShape>(toBt(d.halfExtents));
        case Shape::Sphere:
            return std::make_unique<btSphereShape>(d.radius);
        case Shape::Capsule:
            // Bullet counts only the straight part; a capsule shorter than its caps is a ball.
            return std::make_unique<btCapsuleShape>(d.radius,
                                                    std::max(0.f, d.height - 2 * d.radius));
        case Shape::Heightfield: {
            const Heightfield& h = *d.heightfield;
            // Columns run along x and rows along z; the 1 makes y the up axis. Bullet reads the
            // heights in place instead of copying them.
            auto shape = std::make_unique<btHeightfieldTerrainShape>(
                h.columns, h.rows, h.heights.data(), h.minHeight, h.maxHeight, 1, false);
            // Bullet spaces samples one unit apart, so the cell size goes into the horizontal
            // scale only. A cell size of 2 with scale.x 3 puts neighbouring columns 6 units apart,
            // while heights are multiplied by scale.y alone.
            shape->setLocalScaling(
                btVector3(h.cellSize * d.scale.x, d.scale.y, h.cellSize * d.scale.z));
            return shape;
        }
    }
    return nullptr;
}

// Radius of a ball that fits inside the shape, for the sweep that stops fast bodies.
float innerRadius(const ColliderDesc& d) {
    // The smallest half extent limits the ball: a box of 0.5 x 1 x 2 gives 0.5. Spheres and
    // capsules use their radius. Heightfields do not get here, since they sit on static bodies and
    // only dynamic ones are swept.
    if (d.shape == Shape::Box) {
        return std::min({d.halfExtents.x, d.halfExtents.y, d.halfExtents.z});
    }
    return d.radius;
}

}  // namespace

// Bullet centres a heightfield on its bounds; ours starts at its first sample.
btVector3 heightfieldOrigin(const ColliderDesc& d) {
    const Heightfield& h = *d.heightfield;
    return {0.5f * static_cast<float>(h.columns - 1) * h.cellSize * d.scale.x,
            0.5f * (h.minHeight + h.maxHeight) * d.scale.y,
            0.5f * static_cast<float>(h.rows - 1) * h.cellSize * d.scale.z};
}

// The factories only fill in fields; values are checked when the descriptor reaches addCollider.
ColliderDesc ColliderDesc::box(Vec3 halfExtents, Vec3 centre) {
    ColliderDesc d;
    d.shape = Shape::Box;
    d.halfExtents = halfExtents;
    d.centre = centre;
    return d;
}

ColliderDesc ColliderDesc::sphere(float radius, Vec3 centre) {
    ColliderDesc d;
    d.shape = Shape::Sphere;
    d.radius = radius;
    d.centre = centre;
    return d;
}

ColliderDesc ColliderDesc::capsule(float radius, float height, Vec3 centre) {
    ColliderDesc d;
    d.shape = Shape::Capsule;
    d.radius = radius;
    d.height = height;
    d.centre = centre;
    return d;
}

// The descriptor shares ownership of the grid, so it can be copied without duplicating the
// samples.
ColliderDesc ColliderDesc::heightfieldOf(std::shared_ptr<const Heightfield> grid, Vec3 scale,
                                         Vec3 centre) {
    ColliderDesc d;
    d.shape = Shape::Heightfield;
    d.heightfield = std::move(grid);
    d.scale = scale;
    d.centre = centre;
    return d;
}

// Builds from the slot's own desc, which therefore has to be stored first. That copy also keeps a
// heightfield's grid alive while Bullet points into it.
void PhysicsWorld::Impl::ColliderSlot::setShape() {
    shape = makeShape(desc);
    shapeOffset = desc.shape == Shape::Heightfield
                      ? btTransform(btQuaternion::getIdentity(), heightfieldOrigin(desc))
                      : btTransform::getIdentity();
}

// Disabled colliders count as well, so switching a heightfield off does not lift the limits on its
// body.
bool PhysicsWorld::Impl::holdsHeightfield(const BodySlot& b) const {
    return std::any_of(b.colliders.begin(), b.colliders.end(), [&](std::uint32_t c) {
        return colliders[c].desc.shape == Shape::Heightfield;
    });
}

// Takes the body and its triggers out of the world but destroys nothing. It goes by the
// triggerObject pointer and not by the descriptor, so that pointer has to be set exactly while the
// object is in the world.
void PhysicsWorld::Impl::detach(BodySlot& b) {
    world->removeRigidBody(b.rigid.get());
    for (std::uint32_t c : b.colliders) {
        if (colliders[c].triggerObject)
            world->removeCollisionObject(colliders[c].triggerObject.get());
    }
}

// Needs the mass to be set already, because Bullet turns the acceleration into a force when
// setGravity is called. applyMotion keeps to that order.
void PhysicsWorld::Impl::applyGravity(BodySlot& b) {
    btRigidBody& r = *b.rigid;
    if (b.desc.motion == Motion::Dynamic && b.desc.useGravity) {
        r.setFlags(r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        r.setGravity(world->getGravity());
    } else {
        // Zero gravity alone would not last: addRigidBody and the world's own setGravity overwrite
        // it on dynamic bodies unless this flag is set.
        r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        r.setGravity(btVector3(0, 0, 0));
    }
}

// Copies the descriptor's motion and material settings into the rigid body. It runs from attach
// while the body is outside the world, after the collision shape and b.solids are up to date,
// since inertia and sweeping depend on both.
void PhysicsWorld::Impl::applyMotion(BodySlot& b) {
    btRigidBody& r = *b.rigid;
    const btVector3 zero(0, 0, 0);
    // Read before setMassProps, which sets the static flag itself when the mass is 0. Writing
    // these cleaned flags back afterwards keeps a kinematic body from also being marked static.
    const int flags = r.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                                btCollisionObject::CF_KINEMATIC_OBJECT);
    const bool dynamic = b.desc.motion == Motion::Dynamic;
    if (dynamic) {
        btVector3 inertia(0, 0, 0);
        // An empty compound has no extent from which to work out inertia. The substitute grows
        // with the mass: 10 gives 1 on each axis.
        if (b.solids.empty()) {
            inertia.setValue(0.1f, 0.1f, 0.1f);  // a shapeless body still needs to turn sanely
            inertia *= b.desc.mass;
        } else {
            r.getCollisionShape()->calculateLocalInertia(b.desc.mass, inertia);
        }
        r.setMassProps(b.desc.mass, inertia);
        r.setCollisionFlags(flags);
        // Forcing is needed because a plain state change is ignored on a body that was kinematic
        // and still has deactivation disabled. The timer restarts so that it does not fall asleep
        // at once.
        r.forceActivationState(ACTIVE_TAG);
        r.setDeactivationTime(0);
    } else {
        r.setMassProps(0, zero);
        r.setLinearVelocity(zero);
        r.setAngularVelocity(zero);
        if (b.desc.motion == Motion::Kinematic) {
            r.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            // A kinematic body is moved by its caller, so it must stay active for Bullet to keep
            // picking up new targets.
            r.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            r.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
            r.forceActivationState(ACTIVE_TAG);  // the world puts statics to sleep itself
        }
    }
    r.updateInertiaTensor();
    // A factor of 0 stops contacts and torques from adding spin, but leaves existing spin alone.
    // That is why the next line clears the velocity of a frozen body.
    r.setAngularFactor(dynamic && !b.desc.freezeRotation ? 1.f : 0.f);
    if (b.desc.freezeRotation) r.setAngularVelocity(zero);
    applyGravity(b);
    r.setDamping(b.desc.linearDamping, b.desc.angularDamping);
    r.setFriction(b.desc.friction);
    r.setRestitution(b.desc.restitution);
    r.setSleepingThresholds(b.desc.sleepLinear, b.desc.sleepAngular);
    // A fast single-shape body is swept by a ball inside it so it cannot skip through a wall.
    if (dynamic && b.solids.size() == 1) {
        // Half the inner radius serves as both threshold and ball size. A box whose smallest half
        // extent is 0.5 is swept with a ball of radius 0.25 once it moves more than 0.25 in a
        // step. A threshold of 0 turns sweeping off.
        const float inner = innerRadius(colliders[b.solids[0]].desc);
        r.setCcdMotionThreshold(inner * 0.5f);
        r.setCcdSweptSphereRadius(inner * 0.5f);
    } else {
        r.setCcdMotionThreshold(0);
        r.setCcdSweptSphereRadius(0);
    }
}

// Takes the pose of the body itself, without b.shift, and needs an existing triggerObject.
void PhysicsWorld::Impl::syncTrigger(ColliderSlot& c, const btTransform& pose) {
    c.triggerObject->setWorldTransform(pose * localPose(c));
}

// Rebuilds the Bullet side of a body from its descriptors and puts it into the world at the given
// body pose. The body must be new or already detached. Enabled solid colliders become the rigid
// body's shape, and enabled triggers become separate collision objects that follow it.
void PhysicsWorld::Impl::attach(std::uint32_t index, const btTransform& pose) {
    BodySlot& b = bodies[index];
    b.solids.clear();
    for (std::uint32_t c : b.colliders) {
        const ColliderDesc& d = colliders[c].desc;
        if (d.enabled && !d.trigger) b.solids.push_back(c);
    }
    std::unique_ptr<btCompoundShape> compound;
    // A lone solid is used directly, with the rigid body sitting on the shape and b.shift holding
    // the difference. If its local pose moves it by (0, 1, 0) and the body is at (0, 5, 0),
    // Bullet's transform is at (0, 6, 0).
    if (b.solids.size() == 1) {
        const ColliderSlot& c = colliders[b.solids[0]];
        b.rigid->setCollisionShape(c.shape.get());
        b.shift = localPose(c);
    } else {
        // With none or several solids the rigid body sits at the body's origin, so that is also
        // the centre of mass. The children are borrowed; the collider slots keep owning them.
        compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
        for (std::uint32_t c : b.solids) {
            compound->addChildShape(localPose(colliders[c]), colliders[c].shape.get());
        }
        b.rigid->setCollisionShape(compound.get());
        b.shift = btTransform::getIdentity();
    }
    // The previous compound is destroyed here, after the rigid body has been pointed at its new
    // shape.
    b.compound = std::move(compound);
    applyMotion(b);
    const btTransform t = pose * b.shift;
    b.rigid->setWorldTransform(t);
    // Setting the interpolation transform too makes this a jump: Bullet would otherwise read the
    // difference as movement of a kinematic body.
    b.rigid->setInterpolationWorldTransform(t);
    // applyMotion computed the world inertia with the old orientation, so it is computed again for
    // the new one.
    b.rigid->updateInertiaTensor();
    // Group and mask admit each pairing, so the body's layer plays no part in Bullet's own group
    // test.
    world->addRigidBody(b.rigid.get(), kEveryGroup, kEveryGroup);

    const bool still = b.desc.motion == Motion::Static;
    for (std::uint32_t c : b.colliders) {
        ColliderSlot& cs = colliders[c];
        // A collider that is now solid or disabled gives up its trigger object. This has to happen
        // after detach has taken the object out of the world.
        if (!cs.desc.enabled || !cs.desc.trigger) {
            cs.triggerObject.reset();
            continue;
        }
        if (!cs.triggerObject) {
            // The indices lead from a reported contact back to the slots. A rigid body has kNone
            // as its second index, which tells it apart from a trigger.
            cs.triggerObject = std::make_unique<btCollisionObject>();
            cs.triggerObject->setCollisionShape(cs.shape.get());
            cs.triggerObject->setUserIndex(static_cast<int>(index));
            cs.triggerObject->setUserIndex2(static_cast<int>(c));
        }
        // Set on reused objects as well, because the body's motion may have changed since the last
        // attach. Without contact response, overlaps are reported but nothing is pushed.
        cs.triggerObject->setCollisionFlags(
            btCollisionObject::CF_NO_CONTACT_RESPONSE |
            (still ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT));
        // A still trigger may sleep: a moving body still wakes the pair up.
        cs.triggerObject->forceActivationState(still ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
        syncTrigger(cs, pose);
        world->addCollisionObject(cs.triggerObject.get(), kEveryGroup, kEveryGroup);
    }
    // Constraints come last, when b.shift and the rigid body's transform have their new values.
    for (std::uint32_t k : b.constraints) fitConstraint(k);
}

// Each entry packs two collider indices into 64 bits: 0x0000000700000003 is the pair 3 and 7.
// Slots are reused, so an entry left behind would apply to the next collider given this index.
void PhysicsWorld::Impl::forgetIgnores(std::uint32_t collider) {
    for (auto it = ignored.begin(); it != ignored.end();) {
        const auto lo = static_cast<std::uint32_t>(*it & 0xffffffffu);
        const auto hi = static_cast<std::uint32_t>(*it >> 32);
        it = lo == collider || hi == collider ? ignored.erase(it) : std::next(it);
    }
}

// The collider must be out of the world, and the caller removes it from its body's list. The
// trigger object goes before the shape it points to, and the new generation makes old ids stop
// matching.
void PhysicsWorld::Impl::freeCollider(std::uint32_t c) {
    ColliderSlot& s = colliders[c];
    forgetIgnores(c);
    s.triggerObject.reset();
    s.shape.reset();
    s.live = false;
    s.generation = nextGeneration(s.generation);
    freeColliders.push_back(c);
}

// Teleports the body: both transforms are set, so a kinematic body gains no velocity from the
// jump. A dynamic body keeps its velocity and is woken, as it may have lost its support.
void PhysicsWorld::Impl::place(BodySlot& b, const btTransform& pose) {
    const btTransform t = pose * b.shift;
    b.rigid->setWorldTransform(t);
    b.rigid->setInterpolationWorldTransform(t);
    afterMove(b, pose);
    if (b.desc.motion == Motion::Dynamic) b.rigid->activate(true);
}

// Refreshes the broadphase bounds at once, so that queries made before the next step find the body
// and its triggers in their new place.
void PhysicsWorld::Impl::afterMove(BodySlot& b, const btTransform& pose) {
    world->updateSingleAabb(b.rigid.get());
    for (std::uint32_t c : b.colliders) {
        ColliderSlot& cs = colliders[c];
        if (!cs.triggerObject) continue;
        syncTrigger(cs, pose);
        world->updateSingleAabb(cs.triggerObject.get());
    }
}

BodyId PhysicsWorld::createBody(const BodyDesc& desc) {
    checkBody(desc);
    Impl& w = impl();
    const std::uint32_t index = takeSlot(w.bodies, w.freeBodies);
    auto& b = w.bodies[index];
    b.live = true;
    b.desc = desc;
    b.desc.rotation = desc.rotation.normalized();
    // The slot may be a reused one, so what its previous body left behind is cleared.
    b.colliders.clear();
    b.solids.clear();
    b.velocityBeforeStep.setZero();
    // The empty compound only gives the constructor a shape to hold; attach replaces it, and
    // applyMotion replaces the zero mass.
    b.compound = std::make_unique<btCompoundShape>(false, 0);
    b.rigid = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(0, nullptr, b.compound.get()));
    b.rigid->setUserIndex(static_cast<int>(index));
    b.rigid->setUserIndex2(kNone);
    w.attach(index, toBt(desc.position, b.desc.rotation));
    return {index, b.generation};
}

// Constraints go first because they refer to the rigid body, then everything leaves the world, and
// only then are the objects freed. An id that no longer matches is ignored.
void PhysicsWorld::destroyBody(BodyId id) {
    Impl::BodySlot* b = impl().find(id);
    if (!b) return;
    while (!b->constraints.empty()) impl().freeConstraint(b->constraints.back(), id.index);
    impl().detach(*b);
    for (std::uint32_t c : b->colliders) impl().freeCollider(c);
    b->colliders.clear();
    b->solids.clear();
    b->rigid.reset();
    b->compound.reset();
    b->live = false;
    // Old ids carry the previous generation, so they do not match a later body in the same slot.
    b->generation = nextGeneration(b->generation);
    impl().freeBodies.push_back(id.index);
}

bool PhysicsWorld::contains(BodyId id) const {
    return impl().find(id) != nullptr;
}

// Walks all slots, so the cost grows with the slots allocated and not only with the live bodies.
std::size_t PhysicsWorld::bodyCount() const {
    return static_cast<std::size_t>(std::count_if(impl().bodies.begin(), impl().bodies.end(),
                                                  [](const auto& b) { return b.live; }));
}

// A bad descriptor is rejected even if the body is gone; a good one for a missing body returns a
// default id. The heightfield rules are tested before a slot is taken, so a rejection leaves no
// half-filled collider.
ColliderId PhysicsWorld::addCollider(BodyId body, const ColliderDesc& desc) {
    checkCollider(desc);
    Impl& w = impl();
    const Impl::BodySlot* owner = w.find(body);
    if (!owner) return {};
    // Bullet's ground grid is concave: it cannot move, and a compound would lose which
    // collider a contact on it belongs to.
    if (desc.shape == Shape::Heightfield) {
        if (owner->desc.motion != Motion::Static) reject("a heightfield needs a static body");
        if (!owner->colliders.empty()) reject("a heightfield must be its body's only collider");
    } else if (w.holdsHeightfield(*owner)) {
        reject("a body with a heightfield takes no other collider");
    }
    const std::uint32_t index = takeSlot(w.colliders, w.freeColliders);
    auto& c = w.colliders[index];
    c.live = true;
    c.body = body.index;
    c.desc = desc;
    // The stored rotation is a unit quaternion, whereas the check accepts input that still needs
    // normalizing.
    c.desc.rotation = desc.rotation.normalized();
    c.setShape();
    w.reshape(body.index, [&](Impl::BodySlot& b) { b.colliders.push_back(index); });
    return {index, c.generation};
}

void PhysicsWorld::destroyCollider(ColliderId id) {
    Impl& w = impl();
    if (!w.find(id)) return;
    // The owner is read first, because the slot is freed inside the callback.
    const std::uint32_t body = w.colliders[id.index].body;
    w.reshape(body, [&](Impl::BodySlot& b) {
        b.colliders.erase(std::find(b.colliders.begin(), b.colliders.end(), id.index));
        w.freeCollider(id.index);
    });
}

bool PhysicsWorld::contains(ColliderId id) const {
    return impl().find(id) != nullptr;
}

std::optional<ColliderDesc> PhysicsWorld::collider(ColliderId id) const {
    const auto* c = impl().find(id);
    if (!c) return std::nullopt;
    return c->desc;
}

std::optional<BodyId> PhysicsWorld::bodyOf(ColliderId id) const {
    const auto* c = impl().find(id);
    if (!c) return std::nullopt;
    // The slot stores only the body's index, so the id is completed with that body's current
    // generation.
    return BodyId{c->body, impl().bodies[c->body].generation};
}

std::vector<ColliderId> PhysicsWorld::colliders(BodyId id) const {
    std::vector<ColliderId> out;
    if (const auto* b = impl().find(id)) {
        for (std::uint32_t c : b->colliders) out.push_back({c, impl().colliders[c].generation});
    }
    return out;
}

void PhysicsWorld::setColliderEnabled(ColliderId id, bool enabled) {
    auto* c = impl().find(id);
    // An unchanged value returns early and spares the body a rebuild.
    if (!c || c->desc.enabled == enabled) return;
    impl().reshape(c->body, [&](Impl::BodySlot&) { c->desc.enabled = enabled; });
}

void PhysicsWorld::setColliderTrigger(ColliderId id, bool trigger) {
    auto* c = impl().find(id);
    if (!c || c->desc.trigger == trigger) return;
    // Heightfields are created with trigger off, so only a request to turn it on gets this far.
    if (c->desc.shape == Shape::Heightfield) reject("a heightfield cannot be a trigger");
    impl().reshape(c->body, [&](Impl::BodySlot&) { c->desc.trigger = trigger; });
}

// Computed from the shape and the current pose rather than read from the world, so it also works
// for a disabled collider.
std::optional<Aabb> PhysicsWorld::bounds(ColliderId id) const {
    const auto* c = impl().find(id);
    if (!c) return std::nullopt;
    const btTransform t = Impl::bodyPose(impl().bodies[c->body]) * Impl::localPose(*c);
    btVector3 lo, hi;
    c->shape->getAabb(t, lo, hi);
    return Aabb{fromBt(lo), fromBt(hi)};
}

// An unknown id yields no rotation, so the call does nothing; setPose does the checking for known
// ones.
void PhysicsWorld::setPosition(BodyId id, Vec3 position) {
    if (auto r = rotation(id)) setPose(id, position, *r);
}

void PhysicsWorld::setRotation(BodyId id, Quat q) {
    if (auto p = position(id)) setPose(id, *p, q);
}

// Works for each kind of motion, static included.
void PhysicsWorld::setPose(BodyId id, Vec3 position, Quat q) {
    if (!finite(position) || !usableRotation(q)) reject("pose is not finite");
    if (auto* b = impl().find(id)) impl().place(*b, toBt(position, q.normalized()));
}

std::optional<Vec3> PhysicsWorld::position(BodyId id) const {
    const auto* b = impl().find(id);
    if (!b) return std::nullopt;
    return fromBt(Impl::bodyPose(*b).getOrigin());
}

std::optional<Quat> PhysicsWorld::rotation(BodyId id) const {
    const auto* b = impl().find(id);
    if (!b) return std::nullopt;
    return fromBt(Impl::bodyPose(*b).getRotation());
}

// Unlike setPose, this gives the body a speed that carries over to what it touches. A target 1
// unit away, reached in a step of 0.02 s, counts as 50 units per second.
void PhysicsWorld::moveKinematic(BodyId id, Vec3 position, Quat q) {
    if (!finite(position) || !usableRotation(q)) reject("pose is not finite");
    auto* b = impl().find(id);
    if (!b || b->desc.motion != Motion::Kinematic) return;
    // Only the target is set: Bullet derives the velocity from where the body was.
    const btTransform pose = toBt(position, q.normalized());
    b->rigid->setWorldTransform(pose * b->shift);
    impl().afterMove(*b, pose);
}

void PhysicsWorld::setLinearVelocity(BodyId id, Vec3 v) {
    if (!finite(v)) reject("velocity is not finite");
    auto* b = impl().find(id);
    if (!b || b->desc.motion != Motion::Dynamic) return;
    b->rigid->setLinearVelocity(toBt(v));
    // Bullet does not move a sleeping body, so without waking it the new velocity would have no
    // effect.
    b->rigid->activate(true);
}

std::optional<Vec3> PhysicsWorld::linearVelocity(BodyId id) const {
    const auto* b = impl().find(id);
    if (!b) return std::nullopt;
    return fromBt(b->rigid->getLinearVelocity());
}

void PhysicsWorld::setAngularVelocity(BodyId id, Vec3 v) {
    if (!finite(v)) reject("angular velocity is not finite");
    auto* b = impl().find(id);
    // Setting the velocity directly bypasses the angular factor, so frozen bodies have to be
    // turned away here.
    if (!b || b->desc.motion != Motion::Dynamic || b->desc.freezeRotation) return;
    b->rigid->setAngularVelocity(toBt(v));
    b->rigid->activate(true);
}

std::optional<Vec3> PhysicsWorld::angularVelocity(BodyId id) const {
    const auto* b = impl().find(id);
    if (!b) return std::nullopt;
    return fromBt(b->rigid->getAngularVelocity());
}

namespace {

// Pushes move dynamic bodies only; the point is taken relative to the centre of mass.
template <class Push>
void push(btRigidBody* body, Vec3 amount, Push&& apply) {
    // Tested before the body, so a bad amount is rejected even when there is nothing to push.
    if (!finite(amount)) reject("force or impulse is not finite");
    if (!body) return;
    apply(*body, toBt(amount));
    body->activate(true);
}

}  // namespace

void PhysicsWorld::applyImpulse(BodyId id, Vec3 impulse, Vec3 point) {
    if (!finite(point)) reject("impulse point is not finite");
    push(impl().dynamicBody(id), impulse, [&](btRigidBody& r, const btVector3& j) {
        // The point is in world space, and the arm decides the turn. With the centre at (0, 1, 0),
        // a push of (1, 0, 0) at (0, 2, 0) has the arm (0, 1, 0) and gives an angular impulse of
        // (0, 0, -1).
        r.applyImpulse(j, toBt(point) - r.getCenterOfMassPosition());
    });
}

void PhysicsWorld::applyForce(BodyId id, Vec3 force, Vec3 point) {
    if (!finite(point)) reject("force point is not finite");
    push(impl().dynamicBody(id), force, [&](btRigidBody& r, const btVector3& f) {
        // Unlike an impulse, a force is gathered and acts over the next step, so a lasting push
        // has to be applied again for each one.
        r.applyForce(f, toBt(point) - r.getCenterOfMassPosition());
    });
}

void PhysicsWorld::applyCentralImpulse(BodyId id, Vec3 impulse) {
    push(impl().dynamicBody(id), impulse,
         [](btRigidBody& r, const btVector3& j) { r.applyCentralImpulse(j); });
}

void PhysicsWorld::applyCentralForce(BodyId id, Vec3 force) {
    push(impl().dynamicBody(id), force,
         [](btRigidBody& r, const btVector3& f) { r.applyCentralForce(f); });
}

// This is the rigid body's origin, which differs from position() when a lone solid is set off from
// the body's origin.
std::optional<Vec3> PhysicsWorld::centreOfMass(BodyId id) const {
    const auto* b = impl().find(id);
    if (!b) return std::nullopt;
    return fromBt(b->rigid->getCenterOfMassPosition());
}

bool PhysicsWorld::isSleeping(BodyId id) const {
    const auto* b = impl().find(id);
    if (!b) return false;
    switch (b->desc.motion) {
        case Motion::Static:
            return true;
        case Motion::Kinematic:
            return false;
        case Motion::Dynamic:
            break;
    }
    // A body that merely wants to sleep still counts as awake.
    return b->rigid->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::wake(BodyId id) {
    auto* b = impl().find(id);
    if (b && b->desc.motion == Motion::Dynamic) b->rigid->activate(true);
}

void PhysicsWorld::setMotion(BodyId id, Motion m) {
    if (m != Motion::Static && m != Motion::Dynamic && m != Motion::Kinematic) {
        reject("unknown motion");
    }
    auto* b = impl().find(id);
    if (!b || b->desc.motion == m) return;
    // Such a body is static, and asking for static again has already returned, so this stops only
    // an attempt to make it move.
    if (impl().holdsHeightfield(*b)) reject("a body with a heightfield stays static");
    impl().reshape(id.index, [&](Impl::BodySlot& s) { s.desc.motion = m; });
}

std::optional<Motion> PhysicsWorld::motion(BodyId id) const {
    const auto* b = impl().find(id);
    if (!b) return std::nullopt;
    return b->desc.motion;
}

void PhysicsWorld::setUseGravity(BodyId id, bool useGravity) {
    auto* b = impl().find(id);
    if (!b || b->desc.useGravity == useGravity) return;
    // The wish is stored for static and kinematic bodies too, where applyGravity still sets zero;
    // it takes effect once the body becomes dynamic.
    b->desc.useGravity = useGravity;
    impl().applyGravity(*b);
    // A body asleep on the ground or in mid-air would otherwise not react to the change.
    if (b->desc.motion == Motion::Dynamic) b->rigid->activate(true);
}

void PhysicsWorld::setLayer(BodyId id, int layer) {
    checkLayer(layer);
    auto* b = impl().find(id);
    if (!b || b->desc.layer == layer) return;
    impl().reshape(id.index, [&](Impl::BodySlot& s) { s.desc.layer = layer; });
}

std::optional<int> PhysicsWorld::layer(BodyId id) const {
    const auto* b = impl().find(id);
    if (!b) return std::nullopt;
    return b->desc.layer;
}

}  // namespace aisle
