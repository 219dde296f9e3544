#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

namespace aisle {
namespace {

// How close two shapes must come to count as touching. Resting contacts sit a hair inside each
// other; a centimetre of slack keeps a box on the floor from flickering between enter and exit.
constexpr float kTouchDistance = 0.01f;
// Resting bodies fall asleep below these speeds (m/s, rad/s), after Bullet's two quiet seconds.
constexpr float kSleepLinear = 0.2f;
constexpr float kSleepAngular = 0.2f;
constexpr int kNone = -1;
constexpr int kEveryGroup = btBroadphaseProxy::AllFilter;

btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Vec3 fromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
Quat fromBt(const btQuaternion& q) {
    return {static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
            static_cast<float>(q.z())};
}
btTransform toBt(Vec3 p, Quat q) {
    return btTransform(toBt(q), toBt(p));
}

bool finite(float f) {
    return std::isfinite(f);
}
bool finite(Vec3 v) {
    return finite(v.x) && finite(v.y) && finite(v.z);
}
bool finite(Quat q) {
    return finite(q.w) && finite(q.x) && finite(q.y) && finite(q.z);
}
bool usableRotation(Quat q) {
    return finite(q) && q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z > 1e-12f;
}

[[noreturn]] void reject(const std::string& what) {
    throw std::invalid_argument("PhysicsWorld: " + what);
}

void checkLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        reject("layer " + std::to_string(layer) + " is outside 0.." +
               std::to_string(kLayerCount - 1));
    }
}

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
}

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
        default:
            reject("unknown collider shape");
    }
    if (!finite(d.centre)) reject("collider centre is not finite");
    if (!usableRotation(d.rotation)) reject("collider rotation is not a usable quaternion");
}

std::unique_ptr<btConvexShape> makeShape(const ColliderDesc& d) {
    switch (d.shape) {
        case Shape::Box:
            return std::make_unique<btBoxShape>(toBt(d.halfExtents));
        case Shape::Sphere:
            return std::make_unique<btSphereShape>(d.radius);
        case Shape::Capsule:
            // Bullet counts only the straight part; a capsule shorter than its caps is a ball.
            return std::make_unique<btCapsuleShape>(d.radius,
                                                    std::max(0.f, d.height - 2 * d.radius));
    }
    return nullptr;
}

// Radius of a ball that fits inside the shape, for the sweep that stops fast bodies.
float innerRadius(const ColliderDesc& d) {
    if (d.shape == Shape::Box) {
        return std::min({d.halfExtents.x, d.halfExtents.y, d.halfExtents.z});
    }
    return d.radius;
}

std::uint32_t nextGeneration(std::uint32_t g) {
    return g + 1 == 0 ? 1 : g + 1;
}

std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

auto reportKey(const ColliderRef& a, const ColliderRef& b) {
    return std::make_tuple(a.collider.index, a.collider.generation, b.collider.index,
                           b.collider.generation);
}
auto reportKey(const ContactReport& r) {
    return reportKey(r.a, r.b);
}
auto reportKey(const TriggerReport& r) {
    return reportKey(r.trigger, r.other);
}

// Walks two lists sorted by key: what only the old one has has ended, what only the new one has
// has begun.
template <class T>
void diff(const std::vector<T>& before, const std::vector<T>& now, std::vector<T>& entered,
          std::vector<T>& exited) {
    std::size_t i = 0, j = 0;
    while (i < before.size() || j < now.size()) {
        if (j == now.size() || (i < before.size() && reportKey(before[i]) < reportKey(now[j]))) {
            exited.push_back(before[i++]);
        } else if (i == before.size() || reportKey(now[j]) < reportKey(before[i])) {
            entered.push_back(now[j++]);
        } else {
            ++i;
            ++j;
        }
    }
}

}  // namespace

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

struct PhysicsWorld::Impl {
    struct ColliderSlot {
        std::uint32_t generation = 1;
        bool live = false;
        std::uint32_t body = 0;
        ColliderDesc desc;
        std::unique_ptr<btConvexShape> shape;
        std::unique_ptr<btCollisionObject> triggerObject;  // while an enabled trigger
    };

    // Every body is one Bullet rigid body holding its solid colliders; each trigger collider is
    // a separate non-responding object that follows it. With exactly one solid collider the
    // Bullet body sits at that collider's pose (its centre of mass, and the only case Bullet's
    // sweep against tunnelling handles); otherwise it is a compound at the body's origin.
    struct BodySlot {
        std::uint32_t generation = 1;
        bool live = false;
        BodyDesc desc;  // everything but the pose, which lives in the rigid body
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> rigid;
        btTransform shift = btTransform::getIdentity();  // body frame to Bullet frame
        std::vector<std::uint32_t> colliders;            // in the order they were added
        std::vector<std::uint32_t> solids;               // compound child order
        btVector3 velocityBeforeStep{0, 0, 0};
    };

    // Decides which pairs of Bullet objects may ever touch.
    struct PairFilter final : btOverlapFilterCallback {
        explicit PairFilter(const Impl& i) : impl(i) {}
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return impl.objectsMeet(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                    static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
        const Impl& impl;
    };

    // Bullet's world with one hook: between finding contacts and solving them, so pairs ignored
    // inside a compound are dropped before they push.
    class StepWorld final : public btDiscreteDynamicsWorld {
      public:
        StepWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                  btCollisionConfiguration* c, Impl& i)
            : btDiscreteDynamicsWorld(d, b, s, c), impl_(i) {}
        bool isPredictive(const btPersistentManifold* m) const {
            return m_predictiveManifolds.findLinearSearch(const_cast<btPersistentManifold*>(m)) <
                   m_predictiveManifolds.size();
        }

      protected:
        void calculateSimulationIslands() override {
            impl_.dropIgnoredPoints();
            btDiscreteDynamicsWorld::calculateSimulationIslands();
        }

      private:
        Impl& impl_;
    };

    Impl()
        : dispatcher(&config),
          filter(*this),
          world(std::make_unique<StepWorld>(&dispatcher, &broadphase, &solver, &config, *this)) {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world->setGravity(btVector3(0, -9.81f, 0));
        // Only moving objects get their boxes refreshed; teleports refresh their own.
        world->setForceUpdateAllAabbs(false);
        layerMasks.fill(kAllLayers);
    }

    ~Impl() {
        for (auto& b : bodies) {
            if (b.live) detach(b);
        }
        world.reset();
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Declared in this order so the world goes first and everything it points at outlives it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairFilter filter;
    std::vector<BodySlot> bodies;
    std::vector<ColliderSlot> colliders;
    std::vector<std::uint32_t> freeBodies, freeColliders;
    std::set<std::uint64_t> ignored;
    std::array<std::uint32_t, kLayerCount> layerMasks{};
    std::vector<ContactReport> touching;
    std::vector<TriggerReport> overlapping;
    StepReports last;
    std::unique_ptr<StepWorld> world;

    // ---- lookups ------------------------------------------------------------------------------

    BodySlot* find(BodyId id) {
        if (id.index >= bodies.size()) return nullptr;
        BodySlot& s = bodies[id.index];
        return s.live && s.generation == id.generation ? &s : nullptr;
    }
    const BodySlot* find(BodyId id) const { return const_cast<Impl*>(this)->find(id); }
    ColliderSlot* find(ColliderId id) {
        if (id.index >= colliders.size()) return nullptr;
        ColliderSlot& s = colliders[id.index];
        return s.live && s.generation == id.generation ? &s : nullptr;
    }
    const ColliderSlot* find(ColliderId id) const { return const_cast<Impl*>(this)->find(id); }

    ColliderRef ref(std::uint32_t collider) const {
        const ColliderSlot& c = colliders[collider];
        const BodySlot& b = bodies[c.body];
        return {{collider, c.generation}, {c.body, b.generation}, c.desc.user, b.desc.user};
    }

    static btTransform localPose(const ColliderSlot& c) {
        return toBt(c.desc.centre, c.desc.rotation);
    }
    static btTransform bodyPose(const BodySlot& b) {
        return b.rigid->getWorldTransform() * b.shift.inverse();
    }

    // The collider a contact point belongs to: a trigger object is its collider; a body's
    // object is its single solid or the compound child the point names.
    int colliderAt(const btCollisionObject* o, int child) const {
        if (o->getUserIndex2() != kNone) return o->getUserIndex2();
        const BodySlot& b = bodies[static_cast<std::size_t>(o->getUserIndex())];
        if (b.solids.size() == 1) return static_cast<int>(b.solids[0]);
        if (child >= 0 && static_cast<std::size_t>(child) < b.solids.size()) {
            return static_cast<int>(b.solids[static_cast<std::size_t>(child)]);
        }
        return kNone;
    }

    bool isIgnored(std::uint32_t a, std::uint32_t b) const {
        return !ignored.empty() && ignored.count(pairKey(a, b)) != 0;
    }

    bool layersMeet(int a, int b) const {
        return ((layerMasks[static_cast<std::size_t>(a)] >> b) & 1u) != 0;
    }

    bool objectsMeet(const btCollisionObject* a, const btCollisionObject* b) const {
        if (a->getUserIndex() == b->getUserIndex()) return false;  // a body never meets itself
        const BodySlot& ba = bodies[static_cast<std::size_t>(a->getUserIndex())];
        const BodySlot& bb = bodies[static_cast<std::size_t>(b->getUserIndex())];
        if (!layersMeet(ba.desc.layer, bb.desc.layer)) return false;
        const int ta = a->getUserIndex2(), tb = b->getUserIndex2();
        if (ta != kNone && tb != kNone) return false;  // triggers do not sense each other
        if (ta == kNone && tb == kNone) {
            // Two solids only meet when something can be pushed.
            if (ba.desc.motion != Motion::Dynamic && bb.desc.motion != Motion::Dynamic) {
                return false;
            }
        } else if (ba.desc.motion == Motion::Static && bb.desc.motion == Motion::Static) {
            return false;
        }
        // One side is a trigger collider or all of a body's solids.
        struct Side {
            const std::uint32_t* begin;
            std::size_t size;
        };
        const std::uint32_t oneA = static_cast<std::uint32_t>(ta);
        const std::uint32_t oneB = static_cast<std::uint32_t>(tb);
        const Side sideA = ta != kNone ? Side{&oneA, 1} : Side{ba.solids.data(), ba.solids.size()};
        const Side sideB = tb != kNone ? Side{&oneB, 1} : Side{bb.solids.data(), bb.solids.size()};
        if (sideA.size == 0 || sideB.size == 0) return false;
        if (ignored.empty()) return true;
        for (std::size_t i = 0; i < sideA.size; ++i) {
            for (std::size_t j = 0; j < sideB.size; ++j) {
                if (!isIgnored(sideA.begin[i], sideB.begin[j])) return true;
            }
        }
        return false;
    }

    bool queryAccepts(const btCollisionObject* o, std::uint32_t mask, QueryTriggers t) const {
        const BodySlot& b = bodies[static_cast<std::size_t>(o->getUserIndex())];
        if (((mask >> b.desc.layer) & 1u) == 0) return false;
        if (o->getUserIndex2() != kNone) return t == QueryTriggers::Collide;
        return !b.solids.empty();
    }

    // ---- building bodies in the Bullet world --------------------------------------------------

    void detach(BodySlot& b) {
        world->removeRigidBody(b.rigid.get());
        for (std::uint32_t c : b.colliders) {
            if (colliders[c].triggerObject)
                world->removeCollisionObject(colliders[c].triggerObject.get());
        }
    }

    void applyGravity(BodySlot& b) {
        btRigidBody& r = *b.rigid;
        if (b.desc.motion == Motion::Dynamic && b.desc.useGravity) {
            r.setFlags(r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            r.setGravity(world->getGravity());
        } else {
            r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            r.setGravity(btVector3(0, 0, 0));
        }
    }

    void applyMotion(BodySlot& b) {
        btRigidBody& r = *b.rigid;
        const btVector3 zero(0, 0, 0);
        const int flags = r.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                                    btCollisionObject::CF_KINEMATIC_OBJECT);
        const bool dynamic = b.desc.motion == Motion::Dynamic;
        if (dynamic) {
            btVector3 inertia(0, 0, 0);
            if (b.solids.empty()) {
                inertia.setValue(0.1f, 0.1f, 0.1f);  // a shapeless body still needs to turn sanely
                inertia *= b.desc.mass;
            } else {
                r.getCollisionShape()->calculateLocalInertia(b.desc.mass, inertia);
            }
            r.setMassProps(b.desc.mass, inertia);
            r.setCollisionFlags(flags);
            r.forceActivationState(ACTIVE_TAG);
            r.setDeactivationTime(0);
        } else {
            r.setMassProps(0, zero);
            r.setLinearVelocity(zero);
            r.setAngularVelocity(zero);
            if (b.desc.motion == Motion::Kinematic) {
                r.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
                r.forceActivationState(DISABLE_DEACTIVATION);
            } else {
                r.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
                r.forceActivationState(ACTIVE_TAG);  // the world puts statics to sleep itself
            }
        }
        r.updateInertiaTensor();
        r.setAngularFactor(dynamic && !b.desc.freezeRotation ? 1.f : 0.f);
        if (b.desc.freezeRotation) r.setAngularVelocity(zero);
        applyGravity(b);
        r.setDamping(b.desc.linearDamping, b.desc.angularDamping);
        r.setFriction(b.desc.friction);
        r.setRestitution(b.desc.restitution);
        r.setSleepingThresholds(kSleepLinear, kSleepAngular);
        // A fast single-shape body is swept by a ball inside it so it cannot skip through a wall.
        if (dynamic && b.solids.size() == 1) {
            const float inner = innerRadius(colliders[b.solids[0]].desc);
            r.setCcdMotionThreshold(inner * 0.5f);
            r.setCcdSweptSphereRadius(inner * 0.5f);
        } else {
            r.setCcdMotionThreshold(0);
            r.setCcdSweptSphereRadius(0);
        }
    }

    void syncTrigger(ColliderSlot& c, const btTransform& pose) {
        c.triggerObject->setWorldTransform(pose * localPose(c));
    }

    // Rebuilds the body's shape from its enabled colliders and puts it back into the world at
    // `pose` (body frame). Re-adding also makes Bullet forget pairs our filter would now refuse.
    void attach(std::uint32_t index, const btTransform& pose) {
        BodySlot& b = bodies[index];
        b.solids.clear();
        for (std::uint32_t c : b.colliders) {
            const ColliderDesc& d = colliders[c].desc;
            if (d.enabled && !d.trigger) b.solids.push_back(c);
        }
        std::unique_ptr<btCompoundShape> compound;
        if (b.solids.size() == 1) {
            const ColliderSlot& c = colliders[b.solids[0]];
            b.rigid->setCollisionShape(c.shape.get());
            b.shift = localPose(c);
        } else {
            compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
            for (std::uint32_t c : b.solids) {
                compound->addChildShape(localPose(colliders[c]), colliders[c].shape.get());
            }
            b.rigid->setCollisionShape(compound.get());
            b.shift = btTransform::getIdentity();
        }
        b.compound = std::move(compound);
        applyMotion(b);
        const btTransform t = pose * b.shift;
        b.rigid->setWorldTransform(t);
        b.rigid->setInterpolationWorldTransform(t);
        b.rigid->updateInertiaTensor();
        world->addRigidBody(b.rigid.get(), kEveryGroup, kEveryGroup);

        const bool still = b.desc.motion == Motion::Static;
        for (std::uint32_t c : b.colliders) {
            ColliderSlot& cs = colliders[c];
            if (!cs.desc.enabled || !cs.desc.trigger) {
                cs.triggerObject.reset();
                continue;
            }
            if (!cs.triggerObject) {
                cs.triggerObject = std::make_unique<btCollisionObject>();
                cs.triggerObject->setCollisionShape(cs.shape.get());
                cs.triggerObject->setUserIndex(static_cast<int>(index));
                cs.triggerObject->setUserIndex2(static_cast<int>(c));
            }
            cs.triggerObject->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                                (still ? btCollisionObject::CF_STATIC_OBJECT
                                                       : btCollisionObject::CF_KINEMATIC_OBJECT));
            // A still trigger may sleep: a moving body still wakes the pair up.
            cs.triggerObject->forceActivationState(still ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
            syncTrigger(cs, pose);
            world->addCollisionObject(cs.triggerObject.get(), kEveryGroup, kEveryGroup);
        }
    }

    template <class Change>
    void reshape(std::uint32_t index, Change&& change) {
        BodySlot& b = bodies[index];
        const btTransform pose = bodyPose(b);
        detach(b);
        change(b);
        attach(index, pose);
    }
    void refresh(std::uint32_t index) {
        reshape(index, [](BodySlot&) {});
    }

    void forgetIgnores(std::uint32_t collider) {
        for (auto it = ignored.begin(); it != ignored.end();) {
            const auto lo = static_cast<std::uint32_t>(*it & 0xffffffffu);
            const auto hi = static_cast<std::uint32_t>(*it >> 32);
            it = lo == collider || hi == collider ? ignored.erase(it) : std::next(it);
        }
    }

    void freeCollider(std::uint32_t c) {
        ColliderSlot& s = colliders[c];
        forgetIgnores(c);
        s.triggerObject.reset();
        s.shape.reset();
        s.live = false;
        s.generation = nextGeneration(s.generation);
        freeColliders.push_back(c);
    }

    // Teleport: both transforms set, so a kinematic body does not read it as a fast move.
    void place(BodySlot& b, const btTransform& pose) {
        const btTransform t = pose * b.shift;
        b.rigid->setWorldTransform(t);
        b.rigid->setInterpolationWorldTransform(t);
        afterMove(b, pose);
        if (b.desc.motion == Motion::Dynamic) b.rigid->activate(true);
    }

    void afterMove(BodySlot& b, const btTransform& pose) {
        world->updateSingleAabb(b.rigid.get());
        for (std::uint32_t c : b.colliders) {
            ColliderSlot& cs = colliders[c];
            if (!cs.triggerObject) continue;
            syncTrigger(cs, pose);
            world->updateSingleAabb(cs.triggerObject.get());
        }
    }

    // ---- stepping -----------------------------------------------------------------------------

    void dropIgnoredPoints() {
        if (ignored.empty()) return;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int j = m->getNumContacts() - 1; j >= 0; --j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                const int a = colliderAt(m->getBody0(), p.m_index0);
                const int b = colliderAt(m->getBody1(), p.m_index1);
                if (a != kNone && b != kNone &&
                    isIgnored(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b))) {
                    m->removeContactPoint(j);
                }
            }
        }
    }

    Vec3 meetingVelocity(std::uint32_t body) const {
        const BodySlot& b = bodies[body];
        switch (b.desc.motion) {
            case Motion::Dynamic:
                return fromBt(b.velocityBeforeStep);
            case Motion::Kinematic:
                return fromBt(b.rigid->getLinearVelocity());
            case Motion::Static:
                break;
        }
        return {};
    }

    void collectReports() {
        struct Touch {
            bool trigger;
            ColliderRef a, b;
            float distance;
            btVector3 point, normal;
        };
        std::vector<Touch> touches;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0 || world->isPredictive(m)) continue;
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            const bool trigger0 = o0->getUserIndex2() != kNone;
            const bool trigger1 = o1->getUserIndex2() != kNone;
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                if (p.getDistance() > kTouchDistance) continue;
                const int c0 = colliderAt(o0, p.m_index0);
                const int c1 = colliderAt(o1, p.m_index1);
                if (c0 == kNone || c1 == kNone) continue;
                const auto u0 = static_cast<std::uint32_t>(c0), u1 = static_cast<std::uint32_t>(c1);
                if (isIgnored(u0, u1)) continue;
                Touch t{trigger0 || trigger1,
                        ref(u0),
                        ref(u1),
                        p.getDistance(),
                        (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f,
                        p.m_normalWorldOnB};  // points from object 1 towards object 0
                if (trigger1 || (!trigger0 && u1 < u0)) {
                    std::swap(t.a, t.b);
                    t.normal = -t.normal;
                }
                touches.push_back(t);
            }
        }
        // Deepest point first within each pair, then one entry per pair.
        std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
            return std::make_tuple(x.trigger, reportKey(x.a, x.b), x.distance) <
                   std::make_tuple(y.trigger, reportKey(y.a, y.b), y.distance);
        });
        std::vector<ContactReport> nowTouching;
        std::vector<TriggerReport> nowOverlapping;
        for (std::size_t i = 0; i < touches.size(); ++i) {
            const Touch& t = touches[i];
            if (i > 0 && touches[i - 1].trigger == t.trigger &&
                reportKey(touches[i - 1].a, touches[i - 1].b) == reportKey(t.a, t.b)) {
                continue;
            }
            if (t.trigger) {
                nowOverlapping.push_back({t.a, t.b});
            } else {
                nowTouching.push_back(
                    {t.a, t.b, fromBt(t.point), fromBt(t.normal),
                     meetingVelocity(t.a.body.index) - meetingVelocity(t.b.body.index)});
            }
        }
        last = StepReports{};
        diff(touching, nowTouching, last.contactEnter, last.contactExit);
        diff(overlapping, nowOverlapping, last.triggerEnter, last.triggerExit);
        last.triggerStay = nowOverlapping;
        touching = std::move(nowTouching);
        overlapping = std::move(nowOverlapping);
    }

    void step(float dt) {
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

    // ---- queries ------------------------------------------------------------------------------

    struct RayCallback final : btCollisionWorld::RayResultCallback {
        RayCallback(const Impl& i, std::uint32_t m, QueryTriggers t)
            : impl(i), mask(m), triggers(t) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl.queryAccepts(static_cast<const btCollisionObject*>(proxy->m_clientObject),
                                     mask, triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                                 bool normalInWorldSpace) override {
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : kNone;
            normal = normalInWorldSpace
                         ? r.m_hitNormalLocal
                         : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
        const Impl& impl;
        std::uint32_t mask;
        QueryTriggers triggers;
        int child = kNone;
        btVector3 normal{0, 0, 0};
    };

    struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
        SweepCallback(const Impl& i, std::uint32_t m, QueryTriggers t, int skip)
            : impl(i), mask(m), triggers(t), skipBody(skip) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // Skipped before the narrow phase: a ball starting inside a body is costly to test.
            return o->getUserIndex() != skipBody && impl.queryAccepts(o, mask, triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                                 bool normalInWorldSpace) override {
            // Bullet reports some shapes the ball starts in at fraction 0 and others not at all;
            // skipping them all keeps casts from inside consistent.
            if (r.m_hitFraction <= 0) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            object = r.m_hitCollisionObject;
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : kNone;
            normal = normalInWorldSpace
                         ? r.m_hitNormalLocal
                         : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            point = r.m_hitPointLocal;  // Bullet hands sweeps their hit point in world space
            return r.m_hitFraction;
        }
        const Impl& impl;
        std::uint32_t mask;
        QueryTriggers triggers;
        int skipBody;
        const btCollisionObject* object = nullptr;
        int child = kNone;
        btVector3 normal{0, 0, 0}, point{0, 0, 0};
    };

    struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
        OverlapCallback(const Impl& i, const btCollisionObject& q, std::uint32_t m, QueryTriggers t)
            : impl(i), query(q), mask(m), triggers(t) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return o != &query && impl.queryAccepts(o, mask, triggers);
        }
        btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* w0, int,
                                 int index0, const btCollisionObjectWrapper* w1, int,
                                 int index1) override {
            if (p.getDistance() > 0) return 0;
            const bool queryFirst = w0->getCollisionObject() == &query;
            const int c =
                impl.colliderAt(queryFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                                queryFirst ? index1 : index0);
            if (c != kNone) found.insert(static_cast<std::uint32_t>(c));
            return 0;
        }
        const Impl& impl;
        const btCollisionObject& query;
        std::uint32_t mask;
        QueryTriggers triggers;
        std::set<std::uint32_t> found;
    };

    static void checkCast(Vec3 origin, Vec3 direction, float maxDistance) {
        if (!finite(origin) || !finite(direction)) reject("cast origin or direction is not finite");
        if (!finite(maxDistance) || maxDistance < 0) reject("cast distance must be >= 0");
    }
};

// ---- PhysicsWorld -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

void PhysicsWorld::setGravity(Vec3 g) {
    if (!finite(g)) reject("gravity is not finite");
    impl_->world->setGravity(toBt(g));
    for (auto& b : impl_->bodies) {
        if (b.live) impl_->applyGravity(b);
    }
}

Vec3 PhysicsWorld::gravity() const {
    return fromBt(impl_->world->getGravity());
}

BodyId PhysicsWorld::createBody(const BodyDesc& desc) {
    checkBody(desc);
    Impl& w = *impl_;
    std::uint32_t index;
    if (!w.freeBodies.empty()) {
        index = w.freeBodies.back();
        w.freeBodies.pop_back();
    } else {
        index = static_cast<std::uint32_t>(w.bodies.size());
        w.bodies.emplace_back();
    }
    auto& b = w.bodies[index];
    b.live = true;
    b.desc = desc;
    b.desc.rotation = desc.rotation.normalized();
    b.colliders.clear();
    b.solids.clear();
    b.velocityBeforeStep.setZero();
    b.compound = std::make_unique<btCompoundShape>(false, 0);
    b.rigid = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(0, nullptr, b.compound.get()));
    b.rigid->setUserIndex(static_cast<int>(index));
    b.rigid->setUserIndex2(kNone);
    w.attach(index, toBt(desc.position, b.desc.rotation));
    return {index, b.generation};
}

void PhysicsWorld::destroyBody(BodyId id) {
    Impl::BodySlot* b = impl_->find(id);
    if (!b) return;
    impl_->detach(*b);
    for (std::uint32_t c : b->colliders) impl_->freeCollider(c);
    b->colliders.clear();
    b->solids.clear();
    b->rigid.reset();
    b->compound.reset();
    b->live = false;
    b->generation = nextGeneration(b->generation);
    impl_->freeBodies.push_back(id.index);
}

bool PhysicsWorld::contains(BodyId id) const {
    return impl_->find(id) != nullptr;
}

std::size_t PhysicsWorld::bodyCount() const {
    return static_cast<std::size_t>(std::count_if(impl_->bodies.begin(), impl_->bodies.end(),
                                                  [](const auto& b) { return b.live; }));
}

ColliderId PhysicsWorld::addCollider(BodyId body, const ColliderDesc& desc) {
    checkCollider(desc);
    Impl& w = *impl_;
    if (!w.find(body)) return {};
    std::uint32_t index;
    if (!w.freeColliders.empty()) {
        index = w.freeColliders.back();
        w.freeColliders.pop_back();
    } else {
        index = static_cast<std::uint32_t>(w.colliders.size());
        w.colliders.emplace_back();
    }
    auto& c = w.colliders[index];
    c.live = true;
    c.body = body.index;
    c.desc = desc;
    c.desc.rotation = desc.rotation.normalized();
    c.shape = makeShape(c.desc);
    w.reshape(body.index, [&](Impl::BodySlot& b) { b.colliders.push_back(index); });
    return {index, c.generation};
}

void PhysicsWorld::destroyCollider(ColliderId id) {
    Impl& w = *impl_;
    if (!w.find(id)) return;
    const std::uint32_t body = w.colliders[id.index].body;
    w.reshape(body, [&](Impl::BodySlot& b) {
        b.colliders.erase(std::find(b.colliders.begin(), b.colliders.end(), id.index));
        w.freeCollider(id.index);
    });
}

bool PhysicsWorld::contains(ColliderId id) const {
    return impl_->find(id) != nullptr;
}

std::optional<ColliderDesc> PhysicsWorld::collider(ColliderId id) const {
    const auto* c = impl_->find(id);
    if (!c) return std::nullopt;
    return c->desc;
}

std::optional<BodyId> PhysicsWorld::bodyOf(ColliderId id) const {
    const auto* c = impl_->find(id);
    if (!c) return std::nullopt;
    return BodyId{c->body, impl_->bodies[c->body].generation};
}

std::vector<ColliderId> PhysicsWorld::colliders(BodyId id) const {
    std::vector<ColliderId> out;
    if (const auto* b = impl_->find(id)) {
        for (std::uint32_t c : b->colliders) out.push_back({c, impl_->colliders[c].generation});
    }
    return out;
}

void PhysicsWorld::setColliderEnabled(ColliderId id, bool enabled) {
    auto* c = impl_->find(id);
    if (!c || c->desc.enabled == enabled) return;
    impl_->reshape(c->body, [&](Impl::BodySlot&) { c->desc.enabled = enabled; });
}

void PhysicsWorld::setColliderTrigger(ColliderId id, bool trigger) {
    auto* c = impl_->find(id);
    if (!c || c->desc.trigger == trigger) return;
    impl_->reshape(c->body, [&](Impl::BodySlot&) { c->desc.trigger = trigger; });
}

std::optional<Aabb> PhysicsWorld::bounds(ColliderId id) const {
    const auto* c = impl_->find(id);
    if (!c) return std::nullopt;
    const btTransform t = Impl::bodyPose(impl_->bodies[c->body]) * Impl::localPose(*c);
    btVector3 lo, hi;
    c->shape->getAabb(t, lo, hi);
    return Aabb{fromBt(lo), fromBt(hi)};
}

void PhysicsWorld::setPosition(BodyId id, Vec3 position) {
    if (auto r = rotation(id)) setPose(id, position, *r);
}

void PhysicsWorld::setRotation(BodyId id, Quat q) {
    if (auto p = position(id)) setPose(id, *p, q);
}

void PhysicsWorld::setPose(BodyId id, Vec3 position, Quat q) {
    if (!finite(position) || !usableRotation(q)) reject("pose is not finite");
    if (auto* b = impl_->find(id)) impl_->place(*b, toBt(position, q.normalized()));
}

std::optional<Vec3> PhysicsWorld::position(BodyId id) const {
    const auto* b = impl_->find(id);
    if (!b) return std::nullopt;
    return fromBt(Impl::bodyPose(*b).getOrigin());
}

std::optional<Quat> PhysicsWorld::rotation(BodyId id) const {
    const auto* b = impl_->find(id);
    if (!b) return std::nullopt;
    return fromBt(Impl::bodyPose(*b).getRotation());
}

void PhysicsWorld::moveKinematic(BodyId id, Vec3 position, Quat q) {
    if (!finite(position) || !usableRotation(q)) reject("pose is not finite");
    auto* b = impl_->find(id);
    if (!b || b->desc.motion != Motion::Kinematic) return;
    // Only the target is set: Bullet derives the velocity from where the body was.
    const btTransform pose = toBt(position, q.normalized());
    b->rigid->setWorldTransform(pose * b->shift);
    impl_->afterMove(*b, pose);
}

void PhysicsWorld::setLinearVelocity(BodyId id, Vec3 v) {
    if (!finite(v)) reject("velocity is not finite");
    auto* b = impl_->find(id);
    if (!b || b->desc.motion != Motion::Dynamic) return;
    b->rigid->setLinearVelocity(toBt(v));
    b->rigid->activate(true);
}

std::optional<Vec3> PhysicsWorld::linearVelocity(BodyId id) const {
    const auto* b = impl_->find(id);
    if (!b) return std::nullopt;
    return fromBt(b->rigid->getLinearVelocity());
}

void PhysicsWorld::setAngularVelocity(BodyId id, Vec3 v) {
    if (!finite(v)) reject("angular velocity is not finite");
    auto* b = impl_->find(id);
    if (!b || b->desc.motion != Motion::Dynamic || b->desc.freezeRotation) return;
    b->rigid->setAngularVelocity(toBt(v));
    b->rigid->activate(true);
}

std::optional<Vec3> PhysicsWorld::angularVelocity(BodyId id) const {
    const auto* b = impl_->find(id);
    if (!b) return std::nullopt;
    return fromBt(b->rigid->getAngularVelocity());
}

bool PhysicsWorld::isSleeping(BodyId id) const {
    const auto* b = impl_->find(id);
    if (!b) return false;
    switch (b->desc.motion) {
        case Motion::Static:
            return true;
        case Motion::Kinematic:
            return false;
        case Motion::Dynamic:
            break;
    }
    return b->rigid->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::wake(BodyId id) {
    auto* b = impl_->find(id);
    if (b && b->desc.motion == Motion::Dynamic) b->rigid->activate(true);
}

void PhysicsWorld::setMotion(BodyId id, Motion m) {
    if (m != Motion::Static && m != Motion::Dynamic && m != Motion::Kinematic) {
        reject("unknown motion");
    }
    auto* b = impl_->find(id);
    if (!b || b->desc.motion == m) return;
    impl_->reshape(id.index, [&](Impl::BodySlot& s) { s.desc.motion = m; });
}

std::optional<Motion> PhysicsWorld::motion(BodyId id) const {
    const auto* b = impl_->find(id);
    if (!b) return std::nullopt;
    return b->desc.motion;
}

void PhysicsWorld::setUseGravity(BodyId id, bool useGravity) {
    auto* b = impl_->find(id);
    if (!b || b->desc.useGravity == useGravity) return;
    b->desc.useGravity = useGravity;
    impl_->applyGravity(*b);
    if (b->desc.motion == Motion::Dynamic) b->rigid->activate(true);
}

void PhysicsWorld::setLayer(BodyId id, int layer) {
    checkLayer(layer);
    auto* b = impl_->find(id);
    if (!b || b->desc.layer == layer) return;
    impl_->reshape(id.index, [&](Impl::BodySlot& s) { s.desc.layer = layer; });
}

std::optional<int> PhysicsWorld::layer(BodyId id) const {
    const auto* b = impl_->find(id);
    if (!b) return std::nullopt;
    return b->desc.layer;
}

void PhysicsWorld::ignoreCollision(ColliderId a, ColliderId b, bool ignore) {
    Impl& w = *impl_;
    if (!w.find(a) || !w.find(b) || a == b) return;
    const std::uint64_t key = pairKey(a.index, b.index);
    if (ignore == (w.ignored.count(key) != 0)) return;
    if (ignore) {
        w.ignored.insert(key);
    } else {
        w.ignored.erase(key);
    }
    const std::uint32_t ba = w.colliders[a.index].body, bb = w.colliders[b.index].body;
    if (ba == bb) return;  // a body never meets itself anyway
    w.refresh(ba);
    w.refresh(bb);
}

bool PhysicsWorld::isIgnoring(ColliderId a, ColliderId b) const {
    return impl_->find(a) && impl_->find(b) && impl_->isIgnored(a.index, b.index);
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    checkLayer(a);
    checkLayer(b);
    Impl& w = *impl_;
    if (w.layersMeet(a, b) == collide) return;
    const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
    if (collide) {
        w.layerMasks[ua] |= 1u << b;
        w.layerMasks[ub] |= 1u << a;
    } else {
        w.layerMasks[ua] &= ~(1u << b);
        w.layerMasks[ub] &= ~(1u << a);
    }
    for (std::uint32_t i = 0; i < w.bodies.size(); ++i) {
        const auto& s = w.bodies[i];
        if (s.live && (s.desc.layer == a || s.desc.layer == b)) w.refresh(i);
    }
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    checkLayer(a);
    checkLayer(b);
    return impl_->layersMeet(a, b);
}

void PhysicsWorld::step(float dt) {
    if (!finite(dt) || dt <= 0) reject("step needs a positive, finite dt");
    impl_->step(dt);
}

const StepReports& PhysicsWorld::reports() const {
    return impl_->last;
}

std::optional<CastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                             std::uint32_t layerMask,
                                             QueryTriggers triggers) const {
    Impl::checkCast(origin, direction, maxDistance);
    const Vec3 dir = direction.normalized();
    if (dir == Vec3{} || maxDistance == 0) return std::nullopt;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    Impl::RayCallback cb(*impl_, layerMask, triggers);
    impl_->world->rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    const int c = impl_->colliderAt(cb.m_collisionObject, cb.child);
    if (c == kNone) return std::nullopt;
    const float fraction = static_cast<float>(cb.m_closestHitFraction);
    return CastHit{impl_->ref(static_cast<std::uint32_t>(c)),
                   origin + dir * (fraction * maxDistance), fromBt(cb.normal.normalized()),
                   fraction * maxDistance};
}

std::optional<CastHit> PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction,
                                                float maxDistance, std::uint32_t layerMask,
                                                QueryTriggers triggers, BodyId passThrough) const {
    Impl::checkCast(origin, direction, maxDistance);
    if (!finite(radius) || radius <= 0) reject("sphere cast radius must be positive");
    const Vec3 dir = direction.normalized();
    if (dir == Vec3{} || maxDistance == 0) return std::nullopt;
    const btSphereShape ball(radius);
    const btTransform from(btQuaternion::getIdentity(), toBt(origin));
    const btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * maxDistance));
    const int skip = impl_->find(passThrough) ? static_cast<int>(passThrough.index) : kNone;
    Impl::SweepCallback cb(*impl_, layerMask, triggers, skip);
    impl_->world->convexSweepTest(&ball, from, to, cb);
    if (!cb.object) return std::nullopt;
    const int c = impl_->colliderAt(cb.object, cb.child);
    if (c == kNone) return std::nullopt;
    const float fraction = static_cast<float>(cb.m_closestHitFraction);
    return CastHit{impl_->ref(static_cast<std::uint32_t>(c)), fromBt(cb.point),
                   fromBt(cb.normal.normalized()), fraction * maxDistance};
}

std::vector<ColliderRef> PhysicsWorld::overlapSphere(Vec3 centre, float radius,
                                                     std::uint32_t layerMask,
                                                     QueryTriggers triggers) const {
    if (!finite(centre)) reject("overlap centre is not finite");
    if (!finite(radius) || radius <= 0) reject("overlap radius must be positive");
    btSphereShape ball(radius);
    btCollisionObject query;
    query.setCollisionShape(&ball);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
    Impl::OverlapCallback cb(*impl_, query, layerMask, triggers);
    impl_->world->contactTest(&query, cb);
    std::vector<ColliderRef> out;
    for (std::uint32_t c : cb.found) out.push_back(impl_->ref(c));
    return out;
}

}  // namespace aisle
