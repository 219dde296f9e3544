/*
 * Describes collider components to the physics world, works out the world boxes around them, and
 * tells the physics subsystem when a collider is switched or destroyed. Each concrete shape()
 * scales its own fields, bounds() places that description with the object's pose and boxes it, and
 * colliderBounds() merges such boxes over an object or its descendants. The boxes are worked out
 * from the scene's transforms, not from the physics world, so they need no step to be current.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene_object.h"

namespace aisle {

namespace {

Vec3 absolute(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

}  // namespace

std::optional<Aabb> Collider::bounds() const {
    const SceneObject& o = object();
    // A mirrored object has negative scale components, and sizes must stay positive, so shape() is
    // given their absolute values.
    std::optional<ColliderDesc> d = shape(absolute(o.lossyScale()));
    if (!d) return std::nullopt;
    const Quat objectRotation = o.rotation();
    const Quat q = objectRotation * d->rotation;
    const Vec3 centre = o.position() + objectRotation.rotate(d->centre);
    Vec3 extent;
    switch (d->shape) {
        case Shape::Box: {
            const Vec3 h = d->halfExtents;
            // Turning each half edge by itself and adding the absolute results gives the tightest
            // upright box. Half extents 2, 1, 1 turned 90 degrees about Y give 1, 1, 2.
            extent = absolute(q.rotate({h.x, 0, 0})) + absolute(q.rotate({0, h.y, 0})) +
                     absolute(q.rotate({0, 0, h.z}));
            break;
        }
        case Shape::Sphere:
            extent = {d->radius, d->radius, d->radius};
            break;
        case Shape::Capsule: {
            // Only the stretch between the cap centres turns. Height 2 with radius 0.5 leaves 0.5;
            // a capsule shorter than its diameter leaves 0 and is boxed as a sphere.
            const float half = std::max(0.f, d->height * 0.5f - d->radius);
            extent = absolute(q.rotate({0, half, 0})) + Vec3{d->radius, d->radius, d->radius};
            break;
        }
        case Shape::Heightfield: {
            // The grid's box starts at its first sample, at the collider's centre.
            const Heightfield& g = *d->heightfield;
            // A row of n samples spans n - 1 cells: 5 columns at cell size 2 and scale 1 are 8
            // wide, so h.x is 4.
            const Vec3 h{0.5f * static_cast<float>(g.columns - 1) * g.cellSize * d->scale.x,
                         0.5f * (g.maxHeight - g.minHeight) * d->scale.y,
                         0.5f * static_cast<float>(g.rows - 1) * g.cellSize * d->scale.z};
            const Vec3 middle{h.x, 0.5f * (g.minHeight + g.maxHeight) * d->scale.y, h.z};
            const Vec3 mid = centre + q.rotate(middle);
            extent = absolute(q.rotate({h.x, 0, 0})) + absolute(q.rotate({0, h.y, 0})) +
                     absolute(q.rotate({0, 0, h.z}));
            return Aabb{mid - extent, mid + extent};
        }
    }
    return Aabb{centre - extent, centre + extent};
}

Rigidbody* Collider::attachedRigidbody() const {
    return attached_.get();
}

bool Collider::inWorld() const {
    const Physics* p = engine().subsystem<Physics>();
    return p && p->world().contains(id_);
}

void Collider::onEnable() {
    if (Physics* p = engine().subsystem<Physics>()) p->track(*this);
}

void Collider::onDisable() {
    // The collider stays in the world until the next sync finds it switched off and removes it.
    if (Physics* p = engine().subsystem<Physics>()) p->changed();
}

void Collider::onDestroy() {
    // This cannot wait for a sync, which drops dead handles from its list without touching the
    // world; the ids must be given back while the component still holds them.
    if (Physics* p = engine().subsystem<Physics>()) p->release(*this);
}

std::optional<ColliderDesc> BoxCollider::shape(Vec3 scale) const {
    return ColliderDesc::box((size * 0.5f).scaled(scale), centre.scaled(scale));
}

std::optional<ColliderDesc> SphereCollider::shape(Vec3 scale) const {
    return ColliderDesc::sphere(radius * std::max({scale.x, scale.y, scale.z}),
                                centre.scaled(scale));
}

std::optional<ColliderDesc> TerrainCollider::shape(Vec3 scale) const {
    if (!heightfield) return std::nullopt;
    return ColliderDesc::heightfieldOf(heightfield, scale.scaled(gridScale), centre.scaled(scale));
}

std::optional<ColliderDesc> CapsuleCollider::shape(Vec3 scale) const {
    return ColliderDesc::capsule(radius * std::max(scale.x, scale.z), height * scale.y,
                                 centre.scaled(scale));
}

}  // namespace aisle

namespace aisle {

namespace {
void grow(std::optional<Aabb>& box, const Aabb& b) {
    if (!box) {
        box = b;
        return;
    }
    box->min = {std::min(box->min.x, b.min.x), std::min(box->min.y, b.min.y),
                std::min(box->min.z, b.min.z)};
    box->max = {std::max(box->max.x, b.max.x), std::max(box->max.y, b.max.y),
                std::max(box->max.z, b.max.z)};
}
void addOwn(std::optional<Aabb>& box, const SceneObject& o) {
    for (const auto& c : o.components())
        if (const auto* col = dynamic_cast<const Collider*>(c.get());
            col && !col->destroyed() && col->enabled())
            if (auto b = col->bounds()) grow(box, *b);
}
void addBelow(std::optional<Aabb>& box, const SceneObject& o) {
    for (const SceneObject* child : o.children()) {
        // Skipping a hidden child skips its whole subtree too, so testing each child's own switch
        // is enough.
        if (!child->activeSelf()) continue;
        addOwn(box, *child);
        addBelow(box, *child);
    }
}
}  // namespace

std::optional<Aabb> colliderBounds(const SceneObject& object) {
    std::optional<Aabb> box;
    addOwn(box, object);
    if (!box) addBelow(box, object);
    return box;
}

}  // namespace aisle
