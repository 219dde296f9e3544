// Queries: rays, sphere sweeps and sphere overlaps against the world as it is now.
#include <algorithm>
#include <set>
#include <vector>

#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_impl.h"

namespace aisle {

using namespace physics_internal;

// Each query checks its arguments, packs the layer mask and trigger choice into a Bullet callback,
// and runs it against the world, or for boxes against the broadphase alone. The callbacks pass
// candidates through queryAccepts, so refused objects never reach a shape test. Casts keep the
// nearest hit and overlaps gather collider slots. Where Bullet reports an object and a child
// index, colliderAt turns them into a slot, and ref then builds the ids handed back. Bad arguments
// throw, while a cast that goes nowhere simply finds nothing.
bool PhysicsWorld::Impl::queryAccepts(const btCollisionObject* o, std::uint32_t mask,
                                      QueryTriggers t) const {
    // Trigger objects carry their body's index too, so a trigger is filtered by its body's layer.
    const BodySlot& b = bodies[static_cast<std::size_t>(o->getUserIndex())];
    // Bit n of the mask stands for layer n: a body on layer 3 passes mask 8, since 8 >> 3 is 1,
    // and fails mask 7.
    if (((mask >> b.desc.layer) & 1u) == 0) return false;
    if (o->getUserIndex2() != kNone) return t == QueryTriggers::Collide;
    // A body without solids still has a Bullet object, but colliderAt could name no collider for
    // it.
    return !b.solids.empty();
}

struct PhysicsWorld::Impl::RayCallback final : btCollisionWorld::RayResultCallback {
    RayCallback(const Impl& i, std::uint32_t m, QueryTriggers t) : impl(i), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl.queryAccepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask,
                                 triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        // Lowering the closest fraction makes Bullet pass over anything farther along the ray, so
        // the last hit recorded is the nearest.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        // For a compound of convex shapes Bullet puts the child's index in the triangle field.
        // colliderAt ignores it for triggers and single solids.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : kNone;
        // A normal given in the object's own space is turned into world space by rotation alone,
        // as a direction has no position.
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

// Nearest-hit sweep that can leave out one body. A skipBody of kNone leaves out nothing, because
// body indices are never negative.
struct PhysicsWorld::Impl::SweepCallback final : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const Impl& i, std::uint32_t m, QueryTriggers t, int skip)
        : impl(i), mask(m), triggers(t), skipBody(skip) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Skipped before the narrow phase: a ball starting inside a body is costly to test.
        return o->getUserIndex() != skipBody && impl.queryAccepts(o, mask, triggers);
    }
    // A hit at fraction 0 leaves the closest fraction as it was, so a real hit farther on can
    // still be recorded.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
        // Bullet reports some shapes the ball starts in at fraction 0 and others not at all;
        // skipping them all keeps casts from inside consistent.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        // Set only for an accepted hit, so sphereCast reads a null object as no hit.
        object = r.m_hitCollisionObject;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : kNone;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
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

// Bullet reports contact points one at a time, so a collider met at several points arrives
// repeatedly. The set keeps it once, in ascending slot order.
struct PhysicsWorld::Impl::OverlapCallback final : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const Impl& i, const btCollisionObject& q, std::uint32_t m, QueryTriggers t)
        : impl(i), query(q), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The query object names no body slot, so it must be ruled out before queryAccepts looks
        // one up.
        return o != &query && impl.queryAccepts(o, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        // A positive distance is a gap: Bullet also reports points that are near but not touching.
        // Exactly 0 counts as an overlap.
        if (p.getDistance() > 0) return 0;
        // The query may come as either side of the pair; the collider is looked up from the other
        // side, with that side's index.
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

// Zero distance and a zero direction pass here; the casts answer both with no hit.
void PhysicsWorld::Impl::checkCast(Vec3 origin, Vec3 direction, float maxDistance) {
    if (!finite(origin) || !finite(direction)) reject("cast origin or direction is not finite");
    if (!finite(maxDistance) || maxDistance < 0) reject("cast distance must be >= 0");
}

std::optional<CastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                             std::uint32_t layerMask,
                                             QueryTriggers triggers) const {
    Impl::checkCast(origin, direction, maxDistance);
    // Unit length makes maxDistance a true distance whatever length the caller's direction has.
    // With maxDistance 20, a hit at fraction 0.25 lies 5 along the ray.
    const Vec3 dir = direction.normalized();
    if (dir == Vec3{} || maxDistance == 0) return std::nullopt;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    Impl::RayCallback cb(impl(), layerMask, triggers);
    impl().world->rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    const int c = impl().colliderAt(cb.m_collisionObject, cb.child);
    if (c == kNone) return std::nullopt;
    const float fraction = static_cast<float>(cb.m_closestHitFraction);
    return CastHit{impl().ref(static_cast<std::uint32_t>(c)),
                   origin + dir * (fraction * maxDistance), fromBt(cb.normal.normalized()),
                   fraction * maxDistance};
}

// The distance returned is how far the ball's centre travels, while the point is where its surface
// touches. A ball of radius 0.5 cast 10 straight at a wall 4 away stops at fraction 0.35: distance
// 3.5, point on the wall at 4.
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
    // find also compares generations, so a stale id skips nothing, even if another body now uses
    // its slot. Skipping a body skips its triggers as well.
    const int skip = impl().find(passThrough) ? static_cast<int>(passThrough.index) : kNone;
    Impl::SweepCallback cb(impl(), layerMask, triggers, skip);
    impl().world->convexSweepTest(&ball, from, to, cb);
    if (!cb.object) return std::nullopt;
    const int c = impl().colliderAt(cb.object, cb.child);
    if (c == kNone) return std::nullopt;
    const float fraction = static_cast<float>(cb.m_closestHitFraction);
    return CastHit{impl().ref(static_cast<std::uint32_t>(c)), fromBt(cb.point),
                   fromBt(cb.normal.normalized()), fraction * maxDistance};
}

std::vector<ColliderRef> PhysicsWorld::overlapSphere(Vec3 centre, float radius,
                                                     std::uint32_t layerMask,
                                                     QueryTriggers triggers) const {
    if (!finite(centre)) reject("overlap centre is not finite");
    if (!finite(radius) || radius <= 0) reject("overlap radius must be positive");
    // The query object only points to the ball, so the ball must live until contactTest returns.
    // Neither is added to the world.
    btSphereShape ball(radius);
    btCollisionObject query;
    query.setCollisionShape(&ball);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
    Impl::OverlapCallback cb(impl(), query, layerMask, triggers);
    impl().world->contactTest(&query, cb);
    std::vector<ColliderRef> out;
    for (std::uint32_t c : cb.found) out.push_back(impl().ref(c));
    return out;
}

// Compares bounding boxes only, so a collider can be returned although its actual shape misses the
// box. When boxes is given, its entry i belongs to entry i of the result.
std::vector<ColliderRef> PhysicsWorld::overlapBounds(const Aabb& box, std::uint32_t layerMask,
                                                     QueryTriggers triggers,
                                                     std::vector<Aabb>* boxes) const {
    if (!finite(box.min) || !finite(box.max)) reject("overlap box is not finite");
    // Equal min and max are accepted, so the box may be flat or a single point.
    if (box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z)
        reject("overlap box has min above max");
    struct Found final : btBroadphaseAabbCallback {
        Found(const Impl& i, const Aabb& b, std::uint32_t m, QueryTriggers t)
            : impl(i), box(b), mask(m), triggers(t) {}
        void keep(std::uint32_t c, const btVector3& lo, const btVector3& hi) {
            found.push_back({c, Aabb{fromBt(lo), fromBt(hi)}});
        }
        bool process(const btBroadphaseProxy* proxy) override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!impl.queryAccepts(o, mask, triggers)) return true;
            if (o->getUserIndex2() != kNone) {
                keep(static_cast<std::uint32_t>(o->getUserIndex2()), proxy->m_aabbMin,
                     proxy->m_aabbMax);
                return true;
            }
            // A body's proxy covers all its solids: with several, keep the ones whose own box
            // meets.
            const auto& b = impl.bodies[static_cast<std::size_t>(o->getUserIndex())];
            // With one solid the proxy's box belongs to that collider alone, so it is used without
            // working it out again.
            if (b.solids.size() == 1) {
                keep(b.solids[0], proxy->m_aabbMin, proxy->m_aabbMax);
                return true;
            }
            // Collider poses are relative to the body's own frame, so the Bullet transform is
            // first brought back to it by undoing the shift.
            const btTransform pose = Impl::bodyPose(b);
            for (std::uint32_t c : b.solids) {
                const auto& slot = impl.colliders[c];
                if (!slot.desc.enabled || !slot.shape) continue;
                btVector3 lo, hi;
                slot.shape->getAabb(pose * Impl::localPose(slot), lo, hi);
                // Boxes meet when they overlap on all three axes. Shared faces count: a collider
                // starting at x = 2 meets a box ending at x = 2.
                if (lo.x() <= box.max.x && hi.x() >= box.min.x && lo.y() <= box.max.y &&
                    hi.y() >= box.min.y && lo.z() <= box.max.z && hi.z() >= box.min.z)
                    keep(c, lo, hi);
            }
            return true;
        }
        const Impl& impl;
        Aabb box;
        std::uint32_t mask;
        QueryTriggers triggers;
        std::vector<std::pair<std::uint32_t, Aabb>> found;
    } cb(impl(), box, layerMask, triggers);
    impl().broadphase.aabbTest(toBt(box.min), toBt(box.max), cb);
    using Hit = std::pair<std::uint32_t, Aabb>;
    // Sorting by slot puts duplicates side by side, which unique needs, and frees the result's
    // order from the broadphase's. Being stable, it keeps the first box reported for a collider.
    std::stable_sort(cb.found.begin(), cb.found.end(),
                     [](const Hit& a, const Hit& b) { return a.first < b.first; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end(),
                               [](const Hit& a, const Hit& b) { return a.first == b.first; }),
                   cb.found.end());
    std::vector<ColliderRef> out;
    out.reserve(cb.found.size());
    // Old contents are dropped even when nothing is found, but a rejected box throws earlier and
    // leaves the caller's vector untouched.
    if (boxes) {
        boxes->clear();
        boxes->reserve(cb.found.size());
    }
    for (const Hit& h : cb.found) {
        out.push_back(impl().ref(h.first));
        if (boxes) boxes->push_back(h.second);
    }
    return out;
}

}  // namespace aisle
