#pragma once
// The physics subsystem: owns the physics world, keeps it in step with the scene's rigid bodies
// and colliders, steps it at the engine's fixed rate and hands each step's reports to the
// components of the objects involved.
//
// Reports go to every component that takes PhysicsReports (platform/reports.h) on both objects
// (and on the objects carrying their rigid bodies, when those differ), active objects only,
// disabled components included — a component that only listens while enabled checks that itself:
//   onCollisionEnter(Collision)  two solid colliders first touch; `other` is the object carrying
//                                the other collider, `normal` points from it towards this side,
//                                `relativeVelocity` is this side's velocity minus the other's
//   onCollisionExit(other)       they part (also when one is switched off or hidden)
//   onTriggerEnter/Stay/Exit     a trigger and a collider overlap: enter once, stay every step
//                                (the entering one included), exit once
//   onTriggerOverlap(overlap)    right after each stay: the same overlap naming both colliders
// Reports are per pair of colliders; within a step, exits come before enters and enters before
// stays. The step's reports are copied before any is delivered, so a
// handler may switch off, hide or destroy anything; a report naming an object that is gone by
// then is dropped.
//
// Layers: a body is on its object's layer; colliders that join a rigid body are on the body's.
// Joints (joint.h) hold a rigid body to another or to the world; they too are brought up to
// date before each step.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_reports.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace aisle {

struct RaycastHit {
    ObjectRef object;  // the scene object carrying the collider hit
    Ref<Collider> collider;
    ObjectRef body;  // the object carrying its rigid body; null when static
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

struct Overlap {
    ObjectRef object;
    Ref<Collider> collider;
    // overlapBounds only: the collider's world box as the broad phase keeps it (a few
    // centimetres larger than its shape).
    std::optional<Aabb> bounds;
};

class Physics : public Subsystem {
  public:
    explicit Physics(Engine& engine);
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    PhysicsWorld& world() { return world_; }
    const PhysicsWorld& world() const { return world_; }

    void fixedStep(double dt) override;

    // Casts and overlaps see the scene as it is now (objects moved since the last step
    // included). Bad arguments (non-finite, negative distance or radius) throw
    // std::invalid_argument.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                      std::uint32_t layerMask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::Ignore);
    // `passThrough`: a rigid body (and every collider on it) the ball does not see.
    std::optional<RaycastHit> sphereCast(Vec3 origin, float radius, Vec3 direction,
                                         float maxDistance, std::uint32_t layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Ignore,
                                         const Rigidbody* passThrough = nullptr);
    std::vector<Overlap> overlapSphere(Vec3 centre, float radius,
                                       std::uint32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore);
    // Colliders whose world box meets `box` (see PhysicsWorld::overlapBounds).
    std::vector<Overlap> overlapBounds(const Aabb& box, std::uint32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore);

    // The scene objects of a hit of world() itself. Many casts in one go can sync() once and
    // then cast through world(), which skips the bringing up to date the casts above do.
    RaycastHit hitFrom(const CastHit& h) const;

    // The pair neither collides nor reports until ignored no more; kept while either collider
    // is switched off and on again, forgotten when either is destroyed.
    void ignoreCollision(const Collider& a, const Collider& b, bool ignore = true);
    bool isIgnoring(const Collider& a, const Collider& b) const;
    void setLayerCollision(int layerA, int layerB, bool collide) {
        world_.setLayerCollision(layerA, layerB, collide);
    }

    // Brings the world up to date with the scene: bodies and colliders switched on or off,
    // changed fields, moved objects. Runs before every step and every cast; callable by hand.
    void sync();

    // --- used by the components ---------------------------------------------------------------
    void track(Collider& c);
    void track(Rigidbody& b);
    void track(Joint& j);
    void changed() { structureDirty_ = true; }
    void release(Collider& c);
    void release(Rigidbody& b);
    void release(Joint& j);

  private:
    template <class T>
    void keep(std::vector<Ref<T>>& list, T& item);  // tracked from now on, once
    void syncBody(Rigidbody& rb);
    void syncCollider(Collider& c);
    void syncJoint(Joint& j);
    void removeFromWorld(Collider& c);
    void applyIgnores(Collider& c);
    void writeBack();
    void deliver();
    std::vector<Overlap> overlapsOf(const std::vector<ColliderRef>& found) const;
    Ref<Collider> colliderOf(std::uint64_t user) const;
    Ref<Rigidbody> bodyOf(std::uint64_t user) const;

    Engine& engine_;
    ReportChannel<PhysicsReports> reports_;
    PhysicsWorld world_;
    std::vector<Ref<Rigidbody>> bodies_;
    std::vector<Ref<Collider>> colliders_;
    std::vector<Ref<Joint>> joints_;
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> ignores_;
    bool structureDirty_ = false;
    bool restructure_ = false;  // within one sync: colliders look for their bodies again
};

}  // namespace aisle
