#pragma once
// Private to the physics world's own sources: the Bullet side of PhysicsWorld. Nothing outside
// src/platform/physics/physics_world*.cpp includes this header.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/physics/physics_world.h"

namespace aisle {
namespace physics_internal {

// How close two shapes must come to count as touching. Resting contacts sit a hair inside each
// other; a centimetre of slack keeps a box on the floor from flickering between enter and exit.
inline constexpr float kTouchDistance = 0.01f;
inline constexpr int kNone = -1;
inline constexpr int kEveryGroup = btBroadphaseProxy::AllFilter;

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 fromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline Quat fromBt(const btQuaternion& q) {
    return {static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
            static_cast<float>(q.z())};
}
inline btTransform toBt(Vec3 p, Quat q) {
    return btTransform(toBt(q), toBt(p));
}

inline bool usableRotation(Quat q) {
    return finite(q) && q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z > 1e-12f;
}

// Bad arguments throw std::invalid_argument naming the world.
[[noreturn]] void reject(const std::string& what);
void checkLayer(int layer);

inline std::uint32_t nextGeneration(std::uint32_t g) {
    return g + 1 == 0 ? 1 : g + 1;
}

inline std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

// A freed slot when there is one, else a new one at the end.
template <class Slot>
std::uint32_t takeSlot(std::vector<Slot>& slots, std::vector<std::uint32_t>& freed) {
    if (freed.empty()) {
        slots.emplace_back();
        return static_cast<std::uint32_t>(slots.size() - 1);
    }
    const std::uint32_t index = freed.back();
    freed.pop_back();
    return index;
}

}  // namespace physics_internal

struct PhysicsWorld::Impl {
    struct ColliderSlot {
        std::uint32_t generation = 1;
        bool live = false;
        std::uint32_t body = 0;
        ColliderDesc desc;
        std::unique_ptr<btCollisionShape> shape;
        btTransform shapeOffset = btTransform::getIdentity();  // heightfield: to Bullet's centre
        std::unique_ptr<btCollisionObject> triggerObject;      // while an enabled trigger
        void setShape();                                       // from desc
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
        std::vector<std::uint32_t> constraints;          // either side
        btVector3 velocityBeforeStep{0, 0, 0};
    };

    // The joint's frame is kept in each body's own frame (the world's for a world anchor), so
    // it survives the body's Bullet frame moving when its colliders change.
    static constexpr std::uint32_t kWorld = 0xffffffffu;
    struct ConstraintSlot {
        std::uint32_t generation = 1;
        bool live = false;
        ConstraintKind kind = ConstraintKind::Hinge;
        std::uint32_t parent = kWorld, child = 0;
        bool collideConnected = false;
        btTransform inParent, inChild;
        std::unique_ptr<btTypedConstraint> joint;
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

    // Queries (physics_world_queries.cpp).
    struct RayCallback;
    struct SweepCallback;
    struct OverlapCallback;

    // Bullet's stock pools hold 4,096 contact manifolds and as many pair algorithms, written
    // through at construction: megabytes touched before the first frame, for scenes that keep a
    // few hundred pairs. Past a pool, Bullet takes further ones from the heap.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }

    Impl();
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Declared in this order so the world goes first and everything it points at outlives it.
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairFilter filter;
    std::vector<BodySlot> bodies;
    std::vector<ColliderSlot> colliders;
    std::vector<ConstraintSlot> constraints;
    std::vector<std::uint32_t> freeBodies, freeColliders, freeConstraints;
    std::map<std::uint64_t, int> jointed;  // body pairs joined without colliding, and how often
    btRigidBody worldAnchor{btRigidBody::btRigidBodyConstructionInfo(0, nullptr, nullptr)};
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
    btRigidBody* dynamicBody(BodyId id) {
        BodySlot* b = find(id);
        return b && b->desc.motion == Motion::Dynamic ? b->rigid.get() : nullptr;
    }
    ConstraintSlot* find(ConstraintId id) {
        if (id.index >= constraints.size()) return nullptr;
        ConstraintSlot& s = constraints[id.index];
        return s.live && s.generation == id.generation ? &s : nullptr;
    }
    const ConstraintSlot* find(ConstraintId id) const { return const_cast<Impl*>(this)->find(id); }

    ColliderRef ref(std::uint32_t collider) const {
        const ColliderSlot& c = colliders[collider];
        const BodySlot& b = bodies[c.body];
        return {{collider, c.generation}, {c.body, b.generation}, c.desc.user, b.desc.user};
    }

    static btTransform localPose(const ColliderSlot& c) {
        const btTransform pose = physics_internal::toBt(c.desc.centre, c.desc.rotation);
        return c.desc.shape == Shape::Heightfield ? pose * c.shapeOffset : pose;
    }
    static btTransform bodyPose(const BodySlot& b) {
        return b.rigid->getWorldTransform() * b.shift.inverse();
    }

    // The collider a contact point belongs to: a trigger object is its collider; a body's
    // object is its single solid or the compound child the point names.
    int colliderAt(const btCollisionObject* o, int child) const {
        using physics_internal::kNone;
        if (o->getUserIndex2() != kNone) return o->getUserIndex2();
        const BodySlot& b = bodies[static_cast<std::size_t>(o->getUserIndex())];
        if (b.solids.size() == 1) return static_cast<int>(b.solids[0]);
        if (child >= 0 && static_cast<std::size_t>(child) < b.solids.size()) {
            return static_cast<int>(b.solids[static_cast<std::size_t>(child)]);
        }
        return kNone;
    }

    bool isIgnored(std::uint32_t a, std::uint32_t b) const {
        return !ignored.empty() && ignored.count(physics_internal::pairKey(a, b)) != 0;
    }

    bool layersMeet(int a, int b) const {
        return ((layerMasks[static_cast<std::size_t>(a)] >> b) & 1u) != 0;
    }

    // ---- contacts and triggers (physics_world_reports.cpp) ------------------------------------

    bool objectsMeet(const btCollisionObject* a, const btCollisionObject* b) const;
    void dropIgnoredPoints();
    Vec3 meetingVelocity(std::uint32_t body) const;
    void collectReports();

    // ---- building bodies in the Bullet world (physics_world_bodies.cpp) -----------------------

    void detach(BodySlot& b);
    void applyGravity(BodySlot& b);
    void applyMotion(BodySlot& b);
    void syncTrigger(ColliderSlot& c, const btTransform& pose);
    // Rebuilds the body's shape from its enabled colliders and puts it back into the world at
    // `pose` (body frame). Re-adding also makes Bullet forget pairs our filter would now refuse.
    void attach(std::uint32_t index, const btTransform& pose);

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

    bool holdsHeightfield(const BodySlot& b) const;
    void forgetIgnores(std::uint32_t collider);
    void freeCollider(std::uint32_t c);
    // Teleport: both transforms set, so a kinematic body does not read it as a fast move.
    void place(BodySlot& b, const btTransform& pose);
    void afterMove(BodySlot& b, const btTransform& pose);

    // ---- constraints (physics_world_constraints.cpp) ------------------------------------------

    bool isJointed(std::uint32_t bodyA, std::uint32_t bodyB) const {
        return !jointed.empty() && jointed.count(physics_internal::pairKey(bodyA, bodyB)) != 0;
    }
    // Hands Bullet the joint's frames for where each body's Bullet frame now is.
    void fitConstraint(std::uint32_t constraint);
    // `going`: a body on its way out, left as it is.
    void freeConstraint(std::uint32_t constraint, std::uint32_t going = kWorld);

    // ---- stepping (physics_world.cpp) ---------------------------------------------------------

    void step(float dt);

    // ---- queries (physics_world_queries.cpp) --------------------------------------------------

    bool queryAccepts(const btCollisionObject* o, std::uint32_t mask, QueryTriggers t) const;
    static void checkCast(Vec3 origin, Vec3 direction, float maxDistance);
};

}  // namespace aisle
