/*
 * Keeps the physics world in step with the scene and carries the results back. A fixed step syncs
 * bodies, colliders and joints into the world in that order, steps it, writes dynamic poses back
 * to the objects and then delivers contact and trigger reports; casts and overlaps sync first as
 * well. Components are listed by handle, and the world carries the same handles as user values, so
 * a report or hit leads back to its component. Settings the world refuses are remembered on the
 * component, so the same error is not logged at every sync.
 */
#include "platform/physics/physics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/physics/colliders.h"
#include "platform/scene_object.h"

namespace aisle {

namespace {

// A component's handle travels through the world as its user value; 0 names nothing.
std::uint64_t userOf(SlotId id) {
    // The index takes the upper half and the generation the lower: index 3 with generation 1 packs
    // to 0x300000001, which slotOf() splits again.
    return (static_cast<std::uint64_t>(id.index) << 32) | id.generation;
}
SlotId slotOf(std::uint64_t user) {
    return {static_cast<std::uint32_t>(user >> 32), static_cast<std::uint32_t>(user & 0xffffffffu)};
}

Vec3 absolute(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Where an object sits in the unscaled frame of one of its ancestors, built from the local
// transforms only: a body that moves does not disturb it by rounding.
struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};
Pose poseWithin(const SceneObject& o, const SceneObject& top) {
    // The ancestor gives its world scale but no position or rotation: the body already carries
    // those two, while it has no scale of its own.
    if (&o == &top || !o.parent()) return {{}, Quat{}, top.lossyScale()};
    const Pose up = poseWithin(*o.parent(), top);
    // With the ancestor scaled by 2, a child at local x 3 lands at x 6. If that child is scaled by
    // 0.5, the scale passed down is 1, so a grandchild at local x 1 lands at x 7.
    return {up.position + up.rotation.rotate(o.localPosition().scaled(up.scale)),
            up.rotation * o.localRotation(), up.scale.scaled(o.localScale())};
}

bool sameShape(const ColliderDesc& a, const ColliderDesc& b) {
    // The trigger flag is left out because it can usually be switched in place; callers compare it
    // separately.
    return a.shape == b.shape && a.halfExtents == b.halfExtents && a.radius == b.radius &&
           a.height == b.height && a.centre == b.centre && a.rotation == b.rotation &&
           a.heightfield == b.heightfield && a.scale == b.scale;
}

// The nearest rigid body switched on, from the object up.
Rigidbody* bodyFor(const SceneObject& o) {
    // A body that is switched off is passed over and does not end the search, so a collider below
    // it can join an enabled body further up.
    for (const SceneObject* p = &o; p; p = p->parent())
        for (Rigidbody* rb : p->getAll<Rigidbody>())
            if (rb->enabled()) return rb;
    return nullptr;
}

ObjectRef parentRef(const SceneObject& o) {
    return o.parent() ? o.parent()->ref() : ObjectRef{};
}

}  // namespace

Physics::Physics(Engine& engine) : engine_(engine), reports_(engine.ops()) {
    engine.registerType<Rigidbody>("Rigidbody");
    engine.registerType<BoxCollider>("BoxCollider");
    engine.registerType<SphereCollider>("SphereCollider");
    engine.registerType<CapsuleCollider>("CapsuleCollider");
    engine.registerType<TerrainCollider>("TerrainCollider");
    engine.registerType<Joint>("Joint");
}

// --- bookkeeping -----------------------------------------------------------------------------

template <class T>
void Physics::keep(std::vector<Ref<T>>& list, T& item) {
    // A component stays listed while it is switched off, so tracked_ keeps switching it on again
    // from listing it twice. The dirty flag is raised in both cases, since a body coming back may
    // change where colliders belong.
    if (!item.tracked_) {
        item.tracked_ = true;
        list.push_back(item.template refAs<T>());
    }
    structureDirty_ = true;
}

void Physics::track(Collider& c) {
    keep(colliders_, c);
}

void Physics::track(Rigidbody& b) {
    keep(bodies_, b);
}

void Physics::track(Joint& j) {
    keep(joints_, j);
}

void Physics::release(Joint& j) {
    // No dirty flag is needed here, as no body or collider finds its place through a joint.
    world_.destroyConstraint(j.id_);
    j.id_ = {};
}

void Physics::release(Collider& c) {
    removeFromWorld(c);
    structureDirty_ = true;
}

void Physics::release(Rigidbody& b) {
    world_.destroyBody(b.id_);  // its colliders go with it and find a new home at the next sync
    b.id_ = {};
    structureDirty_ = true;
}

void Physics::removeFromWorld(Collider& c) {
    world_.destroyCollider(c.id_);
    // ownBody_ is set only for a static collider, so the body an attached collider shares with
    // others is not destroyed here.
    world_.destroyBody(c.ownBody_);
    c.id_ = {};
    c.ownBody_ = {};
    c.attached_ = {};
}

Ref<Collider> Physics::colliderOf(std::uint64_t user) const {
    // The handle gives null once its component is gone, so callers must test get() before using
    // it.
    return {&engine_.componentTable(), slotOf(user)};
}

Ref<Rigidbody> Physics::bodyOf(std::uint64_t user) const {
    return {&engine_.componentTable(), slotOf(user)};
}

// --- scene to world ------------------------------------------------------------------------------

void Physics::sync() {
    // The flag moves into restructure_, which syncBody() may raise as well, so that colliders
    // handled later in this same pass look for their body again. A hook that fires afterwards
    // marks the next sync instead.
    restructure_ = structureDirty_;
    structureDirty_ = false;
    // Dead handles must go before the loops below, which dereference get() without a test.
    std::erase_if(bodies_, [](const Ref<Rigidbody>& r) { return !r; });
    std::erase_if(colliders_, [](const Ref<Collider>& r) { return !r; });
    std::erase_if(joints_, [](const Ref<Joint>& r) { return !r; });
    std::erase_if(ignores_, [](const auto& p) {
        return !p.first || !p.second || p.first->destroyed() || p.second->destroyed();
    });
    // Bodies first: colliders join them.
    for (const Ref<Rigidbody>& r : bodies_) syncBody(*r.get());
    for (const Ref<Collider>& r : colliders_) syncCollider(*r.get());
    // Velocities set before a body existed land once it has its shape (and its mass), pushes
    // at the step after they were given.
    for (const Ref<Rigidbody>& r : bodies_) {
        Rigidbody& rb = *r.get();
        // A body that is switched off or refused loses its pushes, but its pending velocities stay
        // and are applied once it is in the world.
        if (!world_.contains(rb.id_)) {
            rb.pushes_.clear();
            continue;
        }
        if (rb.pendingVelocity_) world_.setLinearVelocity(rb.id_, rb.velocity_);
        if (rb.pendingAngular_) world_.setAngularVelocity(rb.id_, rb.angular_);
        rb.pendingVelocity_ = rb.pendingAngular_ = false;
        for (const Rigidbody::Push& p : rb.pushes_) {
            const bool impulse = p.mode == ForceMode::Impulse;
            if (p.atPoint && impulse) world_.applyImpulse(rb.id_, p.amount, p.point);
            if (p.atPoint && !impulse) world_.applyForce(rb.id_, p.amount, p.point);
            if (!p.atPoint && impulse) world_.applyCentralImpulse(rb.id_, p.amount);
            if (!p.atPoint && !impulse) world_.applyCentralForce(rb.id_, p.amount);
        }
        rb.pushes_.clear();
    }
    // Joints come last because they are made between body ids and from where the bodies stand,
    // both of which are settled by now.
    for (const Ref<Joint>& r : joints_) syncJoint(*r.get());
    restructure_ = false;
}

void Physics::syncBody(Rigidbody& rb) {
    SceneObject& o = rb.object();
    if (!rb.isActiveAndEnabled()) {
        if (world_.contains(rb.id_)) {
            world_.destroyBody(rb.id_);
            rb.id_ = {};
            // The colliders went with the body, so they must look for another home in this same
            // pass.
            restructure_ = true;
        }
        return;
    }
    const Motion motion = rb.isKinematic ? Motion::Kinematic : Motion::Dynamic;
    const Rigidbody::Built built = rb.built();
    const int layer = o.layer();
    if (world_.contains(rb.id_) && built != rb.applied_) {
        // Built into the body: make it again, moving as it moved.
        if (!rb.pendingVelocity_) rb.velocity_ = *world_.linearVelocity(rb.id_);
        if (!rb.pendingAngular_) rb.angular_ = *world_.angularVelocity(rb.id_);
        rb.pendingVelocity_ = rb.pendingAngular_ = true;
        world_.destroyBody(rb.id_);
        rb.id_ = {};
        restructure_ = true;
    }
    if (!world_.contains(rb.id_)) {
        // Without this test a refused body would be offered, and the error logged, at every sync.
        // A change of built settings or layer lets it try again.
        if (rb.rejected_ && rb.rejectedBuilt_ == built && rb.layer_ == layer) return;
        BodyDesc d;
        d.user = userOf(rb.ref().id());
        d.position = o.position();
        d.rotation = o.rotation();
        d.layer = layer;
        d.motion = motion;
        d.mass = built.mass;
        d.useGravity = rb.useGravity;
        d.linearDamping = built.drag;
        d.angularDamping = built.angularDrag;
        d.freezeRotation = built.freezeRotation;
        d.friction = built.friction;
        d.sleepLinear = built.sleepLinear;
        d.sleepAngular = built.sleepAngular;
        try {
            rb.id_ = world_.createBody(d);
        } catch (const std::invalid_argument& e) {
            rb.rejected_ = true;
            rb.rejectedBuilt_ = built;
            rb.layer_ = layer;
            engine_.log().error("physics: the rigid body of " + o.path() +
                                " was refused: " + e.what());
            return;
        }
        rb.rejected_ = false;
        rb.applied_ = built;
        rb.motion_ = motion;
        rb.gravity_ = rb.useGravity;
        rb.layer_ = layer;
        // Noting the pose it was made with keeps the next sync from taking it for a move.
        rb.lastPosition_ = d.position;
        rb.lastRotation_ = d.rotation;
        restructure_ = true;
        return;
    }
    // Motion, gravity and layer are changed on the living body, each only when it differs from the
    // copy kept of what was last given to the world.
    if (motion != rb.motion_) {
        world_.setMotion(rb.id_, motion);
        rb.motion_ = motion;
    }
    if (rb.useGravity != rb.gravity_) {
        world_.setUseGravity(rb.id_, rb.useGravity);
        rb.gravity_ = rb.useGravity;
    }
    if (layer != rb.layer_) {
        // Noted before the call, so a refused layer is logged once and not at every sync.
        rb.layer_ = layer;
        try {
            world_.setLayer(rb.id_, layer);
        } catch (const std::invalid_argument& e) {
            engine_.log().error("physics: " + o.path() + " keeps its layer: " + e.what());
        }
    }
    // Moved by the game since the world last saw it: a kinematic body travels there (pushing),
    // a dynamic one is put there.
    const Vec3 p = o.position();
    const Quat q = o.rotation();
    // World poses are compared, so moving an ancestor counts as moving the body. After a step
    // writeBack() has noted the pose of each object it moved, so a difference here comes from the
    // scene.
    if (p == rb.lastPosition_ && q == rb.lastRotation_) return;
    // Noted before the call, so a refused pose is not tried again until the object moves once
    // more.
    rb.lastPosition_ = p;
    rb.lastRotation_ = q;
    try {
        if (motion == Motion::Kinematic) {
            world_.moveKinematic(rb.id_, p, q);
        } else {
            world_.setPose(rb.id_, p, q);
        }
    } catch (const std::invalid_argument& e) {
        engine_.log().error("physics: " + o.path() + " was not moved: " + e.what());
    }
}

void Physics::syncCollider(Collider& c) {
    SceneObject& o = c.object();
    std::optional<ColliderDesc> desc;
    if (c.isActiveAndEnabled()) desc = c.shape(absolute(o.lossyScale()));
    if (!desc) {
        if (world_.contains(c.id_) || world_.contains(c.ownBody_)) removeFromWorld(c);
        // A collider that was switched off, or had no shape, gets a fresh try when it comes back,
        // even with the settings refused before.
        c.rejected_ = false;
        return;
    }
    desc->trigger = c.isTrigger;
    desc->enabled = true;
    // Reports and casts give this value back, and colliderOf() turns it into the component.
    desc->user = userOf(c.ref().id());

    // Its home: the nearest rigid body, looked for again when anything may have changed it.
    Rigidbody* owner = c.attached_.get();
    const ObjectRef parent = parentRef(o);
    // A handle keeps its table after its component is gone. This tells a collider that has lost
    // its body, which must search again, from one that was static all along, which has a null
    // owner too.
    const bool wasAttached = c.attached_.table() != nullptr;
    if (restructure_ || !(parent == c.parentSeen_) ||
        (wasAttached && (!owner || !owner->enabled()))) {
        owner = bodyFor(o);
        c.parentSeen_ = parent;
    }
    if (owner && !world_.contains(owner->id_)) {
        // Its body was refused (or is off for now): the collider waits with it.
        if (world_.contains(c.id_) || world_.contains(c.ownBody_)) removeFromWorld(c);
        return;
    }
    const Ref<Rigidbody> ownerRef = owner ? owner->refAs<Rigidbody>() : Ref<Rigidbody>{};
    // The layer belongs to the body, so an attached collider goes by the layer of the body's
    // object, whatever its own object has.
    const int layer = owner ? owner->object().layer() : o.layer();

    bool inWorld = world_.contains(c.id_);
    if (inWorld) {
        const bool sameHome = owner ? c.attached_ == ownerRef && world_.bodyOf(c.id_) == owner->id_
                                    : !c.attached_ && world_.contains(c.ownBody_);
        // A move to another body, or between a body and static ground, is a removal followed by a
        // fresh add below. removeFromWorld() also takes away the static body it may leave behind.
        if (!sameHome) {
            removeFromWorld(c);
            inWorld = false;
        }
    }
    // shape() describes the collider in its own object's frame, while the body needs it in the
    // body's frame. The centre is already scaled, so rel.scale is not applied again. Since the
    // result is compared with applied_, a child moved or turned relative to its body counts as a
    // new shape and is rebuilt.
    if (owner && &owner->object() != &o) {
        const Pose rel = poseWithin(o, owner->object());
        desc->centre = rel.position + rel.rotation.rotate(desc->centre);
        desc->rotation = rel.rotation * desc->rotation;
    }
    if (inWorld) {
        // Ground cannot turn into a trigger in place: made again, it is refused and says so.
        const bool rebuild = !sameShape(*desc, c.applied_) || (desc->shape == Shape::Heightfield &&
                                                               desc->trigger != c.applied_.trigger);
        if (rebuild) {
            // Only the collider goes; a static collider's own body stays and is used again below.
            world_.destroyCollider(c.id_);
            c.id_ = {};
            inWorld = false;
        } else if (desc->trigger != c.applied_.trigger) {
            world_.setColliderTrigger(c.id_, desc->trigger);
            c.applied_.trigger = desc->trigger;
        }
    }
    if (!inWorld) {
        // Offering the same description again would only log the same error at every sync.
        if (c.rejected_ && sameShape(*desc, c.rejectedDesc_) &&
            desc->trigger == c.rejectedDesc_.trigger && c.lastLayer_ == layer) {
            return;
        }
        try {
            BodyId body;
            if (owner) {
                body = owner->id_;
            } else {
                if (!world_.contains(c.ownBody_)) {
                    BodyDesc bd;
                    // No user value is set, as no Rigidbody stands behind this body. It is made
                    // once and then outlives changes of shape.
                    bd.position = o.position();
                    bd.rotation = o.rotation();
                    bd.layer = layer;
                    bd.motion = Motion::Static;
                    c.lastPosition_ = bd.position;
                    c.lastRotation_ = bd.rotation;
                    c.lastLayer_ = layer;
                    c.ownBody_ = world_.createBody(bd);
                }
                body = c.ownBody_;
            }
            c.id_ = world_.addCollider(body, *desc);
        } catch (const std::invalid_argument& e) {
            // The static body may have been made just above when addCollider() refuses, so
            // collider and body are both taken out.
            removeFromWorld(c);
            c.attached_ = ownerRef;  // where it was refused: not tried as static ground instead
            c.rejected_ = true;
            c.rejectedDesc_ = *desc;
            c.lastLayer_ = layer;
            engine_.log().error("physics: the collider of " + o.path() +
                                " was refused: " + e.what());
            return;
        }
        c.rejected_ = false;
        c.applied_ = *desc;
        c.attached_ = ownerRef;
        // The world knows ignored pairs by collider id, so a collider with a new id must have its
        // pairs set again.
        applyIgnores(c);
    }
    if (owner) return;
    // A static collider follows its object.
    const Vec3 p = o.position();
    const Quat q = o.rotation();
    if (p != c.lastPosition_ || q != c.lastRotation_) {
        // As for bodies, the pose is noted first, so a refused move is logged once.
        c.lastPosition_ = p;
        c.lastRotation_ = q;
        try {
            world_.setPose(c.ownBody_, p, q);
        } catch (const std::invalid_argument& e) {
            engine_.log().error("physics: " + o.path() + " was not moved: " + e.what());
        }
    }
    if (layer != c.lastLayer_) {
        c.lastLayer_ = layer;
        try {
            world_.setLayer(c.ownBody_, layer);
        } catch (const std::invalid_argument& e) {
            engine_.log().error("physics: " + o.path() + " keeps its layer: " + e.what());
        }
    }
}

void Physics::syncJoint(Joint& j) {
    SceneObject& o = j.object();
    // The body may sit on an ancestor of the joint's object, found the same way as a collider's.
    const Rigidbody* own = j.isActiveAndEnabled() ? bodyFor(o) : nullptr;
    const Rigidbody* other = j.connectedBody.get();
    // An unset connectedBody means the world. One that was set but is gone, switched off or not in
    // the world leaves the joint not ready, so it is not tied to the world by mistake.
    const bool toBody = j.connectedBody.table() != nullptr;
    const BodyId child = own && world_.contains(own->id_) ? own->id_ : BodyId{};
    const BodyId parent =
        other && other->isActiveAndEnabled() && world_.contains(other->id_) ? other->id_ : BodyId{};
    const bool ready = child != BodyId{} && (!toBody || parent != BodyId{});
    const Joint::Settings s = j.settings();
    // Body ids are compared, not handles: a body made again keeps its component but has a new id,
    // so the joint counts as changed and is made anew.
    const bool same = j.child_ == child && j.parent_ == parent && j.applied_ == s;
    // A refused joint with nothing changed is left alone as well, which keeps its error from being
    // logged at every sync.
    if (ready && same && (world_.contains(j.id_) || j.rejected_)) return;
    world_.destroyConstraint(j.id_);  // gone already when a body went
    j.id_ = {};
    j.rejected_ = false;
    if (!ready) return;
    ConstraintDesc d;
    d.kind = s.kind;
    d.parent = parent;
    d.child = child;
    const Quat q = o.rotation();
    // The anchor is a point, so it is scaled, turned and moved; axis and normal are directions and
    // are only turned. On an unturned object at x 10 with scale 2, an anchor at x 1 ends at x 12.
    d.anchor = o.position() + q.rotate(s.anchor.scaled(o.lossyScale()));
    d.axis = q.rotate(s.axis);
    d.normal = q.rotate(s.normal);
    d.lowerAngle = s.lowerAngle;
    d.upperAngle = s.upperAngle;
    d.swingY = s.swingY;
    d.swingZ = s.swingZ;
    d.twist = s.twist;
    d.collideConnected = s.collideConnected;
    // Noted before the attempt, so that after a refusal the next sync can tell that nothing has
    // changed.
    j.child_ = child;
    j.parent_ = parent;
    j.applied_ = s;
    try {
        j.id_ = world_.createConstraint(d);
    } catch (const std::invalid_argument& e) {
        j.rejected_ = true;
        engine_.log().error("physics: the joint of " + o.path() + " was refused: " + e.what());
    }
}

void Physics::applyIgnores(Collider& c) {
    // The list outlives the world's colliders. When the first of a pair enters, its partner is not
    // there and nothing is set; when the second enters, it finds the first and the pair takes
    // effect.
    for (const auto& [a, b] : ignores_) {
        Collider* first = a.get();
        Collider* second = b.get();
        if (!first || !second) continue;
        if (first == &c && world_.contains(second->id_)) world_.ignoreCollision(c.id_, second->id_);
        if (second == &c && world_.contains(first->id_)) world_.ignoreCollision(c.id_, first->id_);
    }
}

void Physics::ignoreCollision(const Collider& a, const Collider& b, bool ignore) {
    if (&a == &b) return;
    const Ref<Collider> ra = a.refAs<Collider>(), rb = b.refAs<Collider>();
    // A pair has no order: (a, b) and (b, a) are the same entry, so ignoring twice adds nothing
    // and either order can lift it.
    auto it = std::find_if(ignores_.begin(), ignores_.end(), [&](const auto& p) {
        return (p.first == ra && p.second == rb) || (p.first == rb && p.second == ra);
    });
    if (ignore && it == ignores_.end()) ignores_.emplace_back(ra, rb);
    if (!ignore && it != ignores_.end()) ignores_.erase(it);
    world_.ignoreCollision(a.id_, b.id_, ignore);  // stale ids (not in the world yet) do nothing
}

bool Physics::isIgnoring(const Collider& a, const Collider& b) const {
    const Ref<Collider> ra = a.refAs<Collider>(), rb = b.refAs<Collider>();
    return std::any_of(ignores_.begin(), ignores_.end(), [&](const auto& p) {
        return (p.first == ra && p.second == rb) || (p.first == rb && p.second == ra);
    });
}

// --- stepping ------------------------------------------------------------------------------------

void Physics::fixedStep(double dt) {
    // The world must have the scene's changes before it steps, and the objects must stand where
    // the step left them before deliver() runs the handlers.
    sync();
    world_.step(static_cast<float>(dt));
    writeBack();
    deliver();
}

void Physics::writeBack() {
    for (const Ref<Rigidbody>& r : bodies_) {
        Rigidbody* rb = r.get();
        // Kinematic bodies follow their objects, so only dynamic ones are written back. motion_ is
        // what the world was last given, whereas isKinematic may have been changed since.
        if (!rb || rb->motion_ != Motion::Dynamic || !world_.contains(rb->id_)) continue;
        if (world_.isSleeping(rb->id_)) continue;
        SceneObject& o = rb->object();
        // The optional holds a value here because contains() was tested above.
        o.setPosition(*world_.position(rb->id_));
        // A body that cannot turn keeps the rotation its object was given.
        if (!rb->freezeRotation) o.setRotation(*world_.rotation(rb->id_));
        // Read back, so the next sync sees no move of its own making.
        rb->lastPosition_ = o.position();
        rb->lastRotation_ = o.rotation();
    }
}

void Physics::deliver() {
    // Sides hold handles, not pointers, because a handler may remove an object that a later event
    // still names.
    struct Side {
        ObjectRef object, body;
        Ref<Collider> collider;
    };
    enum class Kind { Enter, Exit, TriggerEnter, TriggerStay, TriggerExit };
    struct Event {
        Kind kind;
        Side a, b;  // contacts: the two colliders; triggers: a is the trigger
        Vec3 point, normal, relativeVelocity;
    };
    auto side = [this](const ColliderRef& r) {
        Side s;
        s.collider = colliderOf(r.user);
        if (Collider* c = s.collider.get()) s.object = c->object().ref();
        if (Rigidbody* b = bodyOf(r.bodyUser).get()) s.body = b->object().ref();
        return s;
    };
    // Copy first: handlers may change the world (a cast syncs it) or the scene.
    const StepReports& reports = world_.reports();
    std::vector<Event> events;
    events.reserve(reports.contactEnter.size() + reports.contactExit.size() +
                   reports.triggerEnter.size() + reports.triggerStay.size() +
                   reports.triggerExit.size());
    // Partings first, so a collider that turned into a trigger leaves before it enters.
    for (const ContactReport& r : reports.contactExit)
        events.push_back({Kind::Exit, side(r.a), side(r.b), r.point, r.normal, r.relativeVelocity});
    for (const TriggerReport& r : reports.triggerExit)
        events.push_back({Kind::TriggerExit, side(r.trigger), side(r.other), {}, {}, {}});
    for (const ContactReport& r : reports.contactEnter)
        events.push_back(
            {Kind::Enter, side(r.a), side(r.b), r.point, r.normal, r.relativeVelocity});
    for (const TriggerReport& r : reports.triggerEnter)
        events.push_back({Kind::TriggerEnter, side(r.trigger), side(r.other), {}, {}, {}});
    for (const TriggerReport& r : reports.triggerStay)
        events.push_back({Kind::TriggerStay, side(r.trigger), side(r.other), {}, {}, {}});

    // The components taking the reports on the side's object, then on its body's object when
    // that is another.
    auto sendTo = [&](const Side& to, auto&& call) {
        const std::array<ObjectRef, 2> targets{to.object,
                                               to.body == to.object ? ObjectRef{} : to.body};
        for (const ObjectRef& t : targets) {
            SceneObject* o = t.get();
            // Tested at the moment of delivery, so an object hidden by an earlier handler gets no
            // more reports.
            if (!o || !o->activeInHierarchy()) continue;
            reports_.deliver(*o, call);
        }
    };
    for (const Event& e : events) {
        SceneObject* a = e.a.object.get();
        SceneObject* b = e.b.object.get();
        switch (e.kind) {
            case Kind::Enter: {
                if (!a || !b) break;
                const Collision onA{e.b.object, e.b.body, e.point, e.normal, e.relativeVelocity};
                // The report gives normal and velocity once, and they are passed to a unchanged.
                // For b both are negated: a normal of (0, 1, 0) reaches b as (0, -1, 0).
                const Collision onB{e.a.object, e.a.body, e.point, -e.normal, -e.relativeVelocity};
                sendTo(e.a, [&](PhysicsReports& r) { r.onCollisionEnter(onA); });
                sendTo(e.b, [&](PhysicsReports& r) { r.onCollisionEnter(onB); });
                break;
            }
            case Kind::Exit:
                // The handler is passed the other object, so a side is told only if that object
                // was still there. The two sides are tested apart, unlike on entering, where both
                // objects must exist.
                if (b) sendTo(e.a, [&](PhysicsReports& r) { r.onCollisionExit(*b); });
                if (a) sendTo(e.b, [&](PhysicsReports& r) { r.onCollisionExit(*a); });
                break;
            case Kind::TriggerEnter:
                if (!a || !b) break;
                sendTo(e.a, [&](PhysicsReports& r) { r.onTriggerEnter(*b); });
                sendTo(e.b, [&](PhysicsReports& r) { r.onTriggerEnter(*a); });
                break;
            case Kind::TriggerStay:
                if (!a || !b) break;
                sendTo(e.a, [&](PhysicsReports& r) { r.onTriggerStay(*b); });
                sendTo(e.b, [&](PhysicsReports& r) { r.onTriggerStay(*a); });
                // Looked up again, since the onTriggerStay handlers that just ran may have removed
                // either object.
                if (e.a.object.get() && e.b.object.get()) {
                    // Each side gets its own collider first and the other one second.
                    const TriggerOverlap onA{e.a.collider, e.b.collider};
                    const TriggerOverlap onB{e.b.collider, e.a.collider};
                    sendTo(e.a, [&](PhysicsReports& r) { r.onTriggerOverlap(onA); });
                    sendTo(e.b, [&](PhysicsReports& r) { r.onTriggerOverlap(onB); });
                }
                break;
            case Kind::TriggerExit:
                if (b) sendTo(e.a, [&](PhysicsReports& r) { r.onTriggerExit(*b); });
                if (a) sendTo(e.b, [&](PhysicsReports& r) { r.onTriggerExit(*a); });
                break;
        }
    }
}

// --- casts ---------------------------------------------------------------------------------------

RaycastHit Physics::hitFrom(const CastHit& h) const {
    RaycastHit out;
    out.collider = colliderOf(h.collider.user);
    if (Collider* c = out.collider.get()) out.object = c->object().ref();
    // The body stays empty when no Rigidbody stands behind the collider that was hit.
    if (Rigidbody* b = bodyOf(h.collider.bodyUser).get()) out.body = b->object().ref();
    out.point = h.point;
    out.normal = h.normal;
    out.distance = h.distance;
    return out;
}

std::optional<RaycastHit> Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                           std::uint32_t layerMask, QueryTriggers triggers) {
    // The sync lets the cast see objects moved or switched since the last step. It is a full sync,
    // so it also hands over pending velocities and pushes, and a cast made inside a report handler
    // can change the world.
    sync();
    auto h = world_.raycast(origin, direction, maxDistance, layerMask, triggers);
    if (!h) return std::nullopt;
    return hitFrom(*h);
}

std::optional<RaycastHit> Physics::sphereCast(Vec3 origin, float radius, Vec3 direction,
                                              float maxDistance, std::uint32_t layerMask,
                                              QueryTriggers triggers,
                                              const Rigidbody* passThrough) {
    sync();
    // The body to pass through is given by its id, with an empty id for none. The sync has to come
    // first, as it may make that body again under a new id.
    auto h = world_.sphereCast(origin, radius, direction, maxDistance, layerMask, triggers,
                               passThrough ? passThrough->id_ : BodyId{});
    if (!h) return std::nullopt;
    return hitFrom(*h);
}

std::vector<Overlap> Physics::overlapSphere(Vec3 centre, float radius, std::uint32_t layerMask,
                                            QueryTriggers triggers) {
    sync();
    return overlapsOf(world_.overlapSphere(centre, radius, layerMask, triggers));
}

std::vector<Overlap> Physics::overlapBounds(const Aabb& box, std::uint32_t layerMask,
                                            QueryTriggers triggers) {
    sync();
    std::vector<Aabb> boxes;
    std::vector<Overlap> out = overlapsOf(world_.overlapBounds(box, layerMask, triggers, &boxes));
    // The boxes run parallel to the colliders found, and overlapsOf() returns one entry per
    // collider in the same order, so index i matches in both. Leaving entries out there would
    // break the pairing.
    for (std::size_t i = 0; i < out.size(); ++i) out[i].bounds = boxes[i];
    return out;
}

std::vector<Overlap> Physics::overlapsOf(const std::vector<ColliderRef>& found) const {
    std::vector<Overlap> out;
    out.reserve(found.size());
    for (const ColliderRef& r : found) {
        Overlap o;
        o.collider = colliderOf(r.user);
        // An entry whose collider no longer resolves is still added, with an empty object, so the
        // result keeps the length of `found`.
        if (Collider* c = o.collider.get()) o.object = c->object().ref();
        out.push_back(o);
    }
    return out;
}

}  // namespace aisle
