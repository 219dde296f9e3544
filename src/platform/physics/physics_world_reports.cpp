// Contact and trigger reports: which pairs may meet, ignored pairs, layers, and what each step
// found compared with the step before.
#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_impl.h"

namespace aisle {

using namespace physics_internal;

namespace {

// Orders a pair by its first collider, then its second, each by index and then generation. With
// the generation in the key, a new collider in a reused slot makes a different pair: index 5
// generation 1 leaving as index 5 generation 2 arrives gives an exit and an enter.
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
    // Both lists must be sorted by reportKey and hold each key once, as collectReports builds
    // them. With A, C before and B, C now, A goes to exited, B to entered, and C is stepped over
    // in both.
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

// Answers for whole collision objects, not single colliders: the user index names the body slot,
// and the second user index names the trigger collider, or is kNone for the object holding the
// body's solids.
bool PhysicsWorld::Impl::objectsMeet(const btCollisionObject* a, const btCollisionObject* b) const {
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
        if (isJointed(static_cast<std::uint32_t>(a->getUserIndex()),
                      static_cast<std::uint32_t>(b->getUserIndex()))) {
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
    // One pair left unignored is enough. Two solids against three make six pairs; with five
    // ignored the objects still meet, and the points of those five are sifted out later by
    // dropIgnoredPoints and collectReports.
    for (std::size_t i = 0; i < sideA.size; ++i) {
        for (std::size_t j = 0; j < sideB.size; ++j) {
            if (!isIgnored(sideA.begin[i], sideB.begin[j])) return true;
        }
    }
    return false;
}

void PhysicsWorld::Impl::dropIgnoredPoints() {
    if (ignored.empty()) return;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        // Goes from the last point down, because removeContactPoint fills the gap with the last
        // point; counting up would skip the one moved in.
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

Vec3 PhysicsWorld::Impl::meetingVelocity(std::uint32_t body) const {
    const BodySlot& b = bodies[body];
    switch (b.desc.motion) {
        case Motion::Dynamic:
            // The velocity saved ahead of the step, since the solver may have changed the current
            // one: a ball landing at 5 m/s could already read near 0 here.
            return fromBt(b.velocityBeforeStep);
        case Motion::Kinematic:
            return fromBt(b.rigid->getLinearVelocity());
        case Motion::Static:
            break;
    }
    return {};
}

// Flattens Bullet's manifolds into touches, sorts them, keeps one per collider pair and compares
// the result with the lists kept from the last call. Each call replaces those lists, so a second
// call for the same step would find nothing entered or exited.
void PhysicsWorld::Impl::collectReports() {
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
            // Bullet keeps points whose surfaces are still slightly apart, with a positive
            // distance; those beyond kTouchDistance are no touch yet.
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
            // Puts the trigger first, or the lower index of two solids, so a pair has the same key
            // whichever way round Bullet lists it. Solids 7 and 3 become a = 3, b = 7, and the
            // flipped normal still points from b towards a.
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
            // Velocity of a as seen from b. With the normal pointing from b to a, its part along
            // the normal is negative while the two close in.
            nowTouching.push_back(
                {t.a, t.b, fromBt(t.point), fromBt(t.normal),
                 meetingVelocity(t.a.body.index) - meetingVelocity(t.b.body.index)});
        }
    }
    last = StepReports{};
    // The new lists inherit the order of touches, which diff relies on, and must be compared
    // before they are moved into touching and overlapping below.
    diff(touching, nowTouching, last.contactEnter, last.contactExit);
    diff(overlapping, nowOverlapping, last.triggerEnter, last.triggerExit);
    last.triggerStay = nowOverlapping;
    touching = std::move(nowTouching);
    overlapping = std::move(nowOverlapping);
}

void PhysicsWorld::ignoreCollision(ColliderId a, ColliderId b, bool ignore) {
    Impl& w = impl();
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
    // objectsMeet reads the ignored set, so its answer for these two bodies may have changed.
    w.refresh(ba);
    w.refresh(bb);
}

bool PhysicsWorld::isIgnoring(ColliderId a, ColliderId b) const {
    return impl().find(a) && impl().find(b) && impl().isIgnored(a.index, b.index);
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    checkLayer(a);
    checkLayer(b);
    Impl& w = impl();
    if (w.layersMeet(a, b) == collide) return;
    const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
    if (collide) {
        // Both masks are set, which keeps the table symmetric: for layers 2 and 5, mask 2 gains
        // bit 5 (32) and mask 5 gains bit 2 (4).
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
    return impl().layersMeet(a, b);
}

}  // namespace aisle
