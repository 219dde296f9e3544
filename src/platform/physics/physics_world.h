#pragma once
// The 3D physics world: rigid bodies made of colliders, trigger volumes, casts and the reports of
// each fixed step. Bullet does the work behind a pimpl; nothing in this header names it, so the
// game never depends on it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/math.h"

namespace aisle {

inline constexpr int kLayerCount = 32;
inline constexpr std::uint32_t kAllLayers = 0xffffffffu;

// Handles: slot index + generation. A default handle, or one whose body or collider is gone,
// names nothing; calls with it do nothing and getters return nothing.
struct BodyId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    friend bool operator==(BodyId, BodyId) = default;
};

struct ColliderId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    friend bool operator==(ColliderId, ColliderId) = default;
};

struct ConstraintId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    friend bool operator==(ConstraintId, ConstraintId) = default;
};

enum class Motion : std::uint8_t {
    Static,     // never moves by itself; teleport only
    Dynamic,    // driven by gravity, velocity and contacts
    Kinematic,  // moved by moveKinematic, pushes dynamic bodies, nothing pushes it
};

struct BodyDesc {
    std::uint64_t user = 0;  // opaque to the world, handed back in reports and hits
    Vec3 position;
    Quat rotation;
    int layer = 0;  // 0..31
    Motion motion = Motion::Static;
    float mass = 1;  // used while dynamic; must be > 0
    bool useGravity = true;
    float linearDamping = 0;  // 0..1, fraction of velocity lost per second
    float angularDamping = 0.05f;
    bool freezeRotation = false;  // a walking capsule must not tip over
    float friction = 0.5f;
    float restitution = 0;  // 0..1
    // Below these speeds (m/s, rad/s) for two seconds a dynamic body falls asleep. A limp
    // figure resting on its joints' limits trembles slightly: raise them for its parts.
    float sleepLinear = 0.2f;
    float sleepAngular = 0.2f;
};

enum class Shape : std::uint8_t { Box, Sphere, Capsule, Heightfield };

// Ground as a grid of heights: `rows` along the collider's Z, `columns` along its X, row by row.
// Sample (r, c) sits at (c * cellSize, heights[r * columns + c], r * cellSize) in the collider's
// frame, so the grid starts at its origin; between samples the ground is two flat triangles per
// cell. Every height lies within minHeight..maxHeight, the range the shape spans.
struct Heightfield {
    int rows = 0, columns = 0;  // at least 2 each
    float cellSize = 1;
    float minHeight = 0, maxHeight = 0;
    std::vector<float> heights;
};

struct ColliderDesc {
    std::uint64_t user = 0;  // a body may carry colliders of several scene objects
    Shape shape = Shape::Box;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
    float radius = 0.5f;                 // sphere, capsule
    float height = 2;                    // capsule: end to end along local Y, caps included
    // Heightfield: the grid, shared rather than copied (a terrain and its collider hold the same
    // one), and a factor per axis on it (the object's scale). A heightfield is the only collider
    // of a static body and never a trigger.
    std::shared_ptr<const Heightfield> heightfield;
    Vec3 scale{1, 1, 1};
    Vec3 centre;  // pose in the body's frame
    Quat rotation;
    bool enabled = true;
    bool trigger = false;  // triggers report overlaps and never push anything

    static ColliderDesc box(Vec3 halfExtents, Vec3 centre = {});
    static ColliderDesc sphere(float radius, Vec3 centre = {});
    static ColliderDesc capsule(float radius, float height, Vec3 centre = {});
    static ColliderDesc heightfieldOf(std::shared_ptr<const Heightfield> grid,
                                      Vec3 scale = {1, 1, 1}, Vec3 centre = {});
};

enum class ConstraintKind : std::uint8_t {
    Hinge,      // turns about one axis, between two angles
    ConeTwist,  // a ball joint: swings within a cone around the axis and twists about it
};

// Joins `child` to `parent` (none: to the world) at `anchor`, both given in world space as the
// bodies stand when it is made; that pose is angle zero. The frame of the joint: X along `axis`,
// Y along `normal` made perpendicular to it (any perpendicular when none is given), Z = X x Y.
// Angles are the child's turn relative to the parent, in radians.
struct ConstraintDesc {
    ConstraintKind kind = ConstraintKind::Hinge;
    BodyId parent;  // none: the world
    BodyId child;
    Vec3 anchor;
    Vec3 axis{1, 0, 0};  // the hinge's axis; the cone's middle and the twist axis
    Vec3 normal;
    // Hinge: the child turns about the axis (right-handed) from lowerAngle to upperAngle, each
    // within -pi..pi. Equal angles lock it; lower > upper is refused.
    float lowerAngle = -3.14159265f, upperAngle = 3.14159265f;
    // Cone-twist: how far the child's axis may swing towards Y (swingY) and towards Z (swingZ),
    // and how far it may twist either way about the axis, each 0..pi.
    float swingY = 0.7853982f, swingZ = 0.7853982f, twist = 0.7853982f;
    bool collideConnected = false;  // jointed bodies pass through each other unless set
};

struct Aabb {
    Vec3 min, max;
    // Edges included.
    bool contains(Vec3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
               p.z <= max.z;
    }
    friend bool operator==(const Aabb&, const Aabb&) = default;
};

// One side of a report or a hit: the collider, its body and both user values.
struct ColliderRef {
    ColliderId collider;
    BodyId body;
    std::uint64_t user = 0;
    std::uint64_t bodyUser = 0;
    friend bool operator==(const ColliderRef&, const ColliderRef&) = default;
};

// Two solid colliders touching. `a` is the collider with the lower index. `normal` points from b
// towards a; `relativeVelocity` is a's body velocity minus b's, as they met. An exit repeats the
// point and normal of the last step the pair touched.
struct ContactReport {
    ColliderRef a, b;
    Vec3 point;
    Vec3 normal;
    Vec3 relativeVelocity;
    friend bool operator==(const ContactReport&, const ContactReport&) = default;
};

struct TriggerReport {
    ColliderRef trigger, other;
    friend bool operator==(const TriggerReport&, const TriggerReport&) = default;
};

// What one step found, each list ordered by collider indices so runs repeat exactly. Stay lists
// every overlapping pair, the entering step included. A pair also ends when one of its colliders
// is switched off, made (or unmade) a trigger, or destroyed: its exit comes with the next step.
struct StepReports {
    std::vector<ContactReport> contactEnter;
    std::vector<ContactReport> contactExit;
    std::vector<TriggerReport> triggerEnter;
    std::vector<TriggerReport> triggerStay;
    std::vector<TriggerReport> triggerExit;
    friend bool operator==(const StepReports&, const StepReports&) = default;
};

struct CastHit {
    ColliderRef collider;
    Vec3 point;
    Vec3 normal;
    float distance = 0;  // along the cast direction, from the origin
    friend bool operator==(const CastHit&, const CastHit&) = default;
};

// Casts and overlaps skip trigger colliders unless asked: a pick-up area should not block a
// line of sight.
enum class QueryTriggers : std::uint8_t { Ignore, Collide };

// A moved-from world may only be destroyed or assigned to.
class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    PhysicsWorld(PhysicsWorld&&) noexcept;
    PhysicsWorld& operator=(PhysicsWorld&&) noexcept;

    void setGravity(Vec3 gravity);  // default (0, -9.81, 0)
    Vec3 gravity() const;

    // Bad descriptors (layer out of range, non-positive sizes or mass, non-finite numbers) throw
    // std::invalid_argument and leave the world as it was.
    BodyId createBody(const BodyDesc& desc);
    void destroyBody(BodyId body);  // its colliders go with it
    bool contains(BodyId body) const;
    std::size_t bodyCount() const;

    // A stale body gives back a default (stale) collider id.
    ColliderId addCollider(BodyId body, const ColliderDesc& desc);
    void destroyCollider(ColliderId collider);
    bool contains(ColliderId collider) const;
    std::optional<ColliderDesc> collider(ColliderId collider) const;  // current settings
    std::optional<BodyId> bodyOf(ColliderId collider) const;
    std::vector<ColliderId> colliders(BodyId body) const;  // in the order they were added

    void setColliderEnabled(ColliderId collider, bool enabled);
    void setColliderTrigger(ColliderId collider, bool trigger);
    std::optional<Aabb> bounds(ColliderId collider) const;  // world box, also while disabled

    // Teleports: no sweep, velocity kept, the body wakes up.
    void setPosition(BodyId body, Vec3 position);
    void setRotation(BodyId body, Quat rotation);
    void setPose(BodyId body, Vec3 position, Quat rotation);
    std::optional<Vec3> position(BodyId body) const;
    std::optional<Quat> rotation(BodyId body) const;
    // Kinematic bodies only: reach this pose by the end of the next step, pushing what is in
    // the way and taking the matching velocity.
    void moveKinematic(BodyId body, Vec3 position, Quat rotation);

    // Dynamic bodies only; the velocity of the centre of mass (the single collider's centre for
    // a one-collider body, the body's origin otherwise). Setting it wakes the body.
    void setLinearVelocity(BodyId body, Vec3 velocity);
    std::optional<Vec3> linearVelocity(BodyId body) const;
    void setAngularVelocity(BodyId body, Vec3 radiansPerSecond);
    std::optional<Vec3> angularVelocity(BodyId body) const;

    // Dynamic bodies only, world space, waking the body. An impulse (N s) changes the velocity
    // at once; a force (N) acts through the next step only, so a steady push is applied every
    // step. Off the centre of mass either one also turns the body.
    void applyImpulse(BodyId body, Vec3 impulse, Vec3 point);
    void applyForce(BodyId body, Vec3 force, Vec3 point);
    void applyCentralImpulse(BodyId body, Vec3 impulse);
    void applyCentralForce(BodyId body, Vec3 force);
    // The centre of mass in world space (see linearVelocity).
    std::optional<Vec3> centreOfMass(BodyId body) const;

    // At rest: a dynamic body the world has put to sleep, or any static body. Kinematic bodies
    // never sleep. A jointed group falls asleep and wakes as one.
    bool isSleeping(BodyId body) const;
    void wake(BodyId body);

    void setMotion(BodyId body, Motion motion);
    std::optional<Motion> motion(BodyId body) const;
    void setUseGravity(BodyId body, bool useGravity);
    void setLayer(BodyId body, int layer);
    std::optional<int> layer(BodyId body) const;

    // Bad descriptors (no child, a stale body, parent and child the same, angles out of range,
    // non-finite numbers, an axis of no length) throw std::invalid_argument. A constraint goes
    // when either of its bodies does; it holds through changes of shape, motion or layer.
    ConstraintId createConstraint(const ConstraintDesc& desc);
    void destroyConstraint(ConstraintId constraint);
    bool contains(ConstraintId constraint) const;
    std::size_t constraintCount() const;
    std::vector<ConstraintId> constraints(BodyId body) const;  // either side, in creation order
    // The hinge's angle now (none for a cone-twist or a stale id).
    std::optional<float> hingeAngle(ConstraintId constraint) const;

    // An ignored pair neither collides nor reports, until it is ignored no more. Forgotten when
    // either collider is destroyed.
    void ignoreCollision(ColliderId a, ColliderId b, bool ignore = true);
    bool isIgnoring(ColliderId a, ColliderId b) const;

    // Which layers meet, for contacts and triggers alike; all pairs on by default.
    void setLayerCollision(int layerA, int layerB, bool collide);
    bool layersCollide(int layerA, int layerB) const;

    // One fixed step of dt seconds (> 0); afterwards reports() holds what it found.
    void step(float dt);
    const StepReports& reports() const;

    // Nearest hit within maxDistance along direction (normalised here). A cast that starts
    // inside a collider does not report that collider.
    std::optional<CastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                   std::uint32_t layerMask = kAllLayers,
                                   QueryTriggers triggers = QueryTriggers::Ignore) const;
    // `passThrough`: a body the ball goes through unseen (the caster's own, say), never tested.
    std::optional<CastHit> sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                      std::uint32_t layerMask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::Ignore,
                                      BodyId passThrough = {}) const;
    // Every enabled collider overlapping the sphere, ordered by collider index.
    std::vector<ColliderRef> overlapSphere(Vec3 centre, float radius,
                                           std::uint32_t layerMask = kAllLayers,
                                           QueryTriggers triggers = QueryTriggers::Ignore) const;
    // Every enabled collider whose world box meets `box`, ordered by collider index. Boxes only
    // (the broad phase's, a few centimetres larger than the shapes), no shapes: much cheaper
    // than an overlap where many colliders are near, for a search that tests each candidate
    // itself afterwards. `boxes`, when given, gets those boxes, one for each collider found.
    std::vector<ColliderRef> overlapBounds(const Aabb& box, std::uint32_t layerMask = kAllLayers,
                                           QueryTriggers triggers = QueryTriggers::Ignore,
                                           std::vector<Aabb>* boxes = nullptr) const;

  private:
    struct Impl;
    Impl& impl() const;
    mutable std::unique_ptr<Impl> impl_;
};

}  // namespace aisle
