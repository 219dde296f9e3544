#pragma once
// The collider shapes a scene puts on its objects. Sizes are in the object's frame and
// grow with its scale, like its drawn shape.
#include <memory>

#include "platform/physics/collider.h"

namespace aisle {

class BoxCollider : public Collider {
  public:
    BoxCollider() = default;
    explicit BoxCollider(Vec3 s, Vec3 c = {}) : size(s), centre(c) {}
    Vec3 size{1, 1, 1};  // full edge lengths
    Vec3 centre{};
    std::optional<ColliderDesc> shape(Vec3 scale) const override;
};

class SphereCollider : public Collider {
  public:
    SphereCollider() = default;
    explicit SphereCollider(float r, Vec3 c = {}) : radius(r), centre(c) {}
    float radius = 0.5f;  // scaled by the largest scale component
    Vec3 centre{};
    std::optional<ColliderDesc> shape(Vec3 scale) const override;
};

// Upright along the object's Y; `height` is end to end, caps included.
class CapsuleCollider : public Collider {
  public:
    CapsuleCollider() = default;
    CapsuleCollider(float r, float h, Vec3 c = {}) : radius(r), height(h), centre(c) {}
    float radius = 0.5f;  // scaled by the larger of the X and Z scales
    float height = 2;     // scaled by the Y scale
    Vec3 centre{};
    std::optional<ColliderDesc> shape(Vec3 scale) const override;
};

// Ground from a grid of heights (see Heightfield): its first sample sits at `centre`, rows run
// along the object's Z and columns along its X, and the object's scale stretches it. Ground
// stays put: under a rigid body, or as a trigger, it is refused (one log line).
class TerrainCollider : public Collider {
  public:
    // Shared, not copied: a terrain and its collider can hold the same grid. Give it a new
    // grid to change the ground; none: no shape yet.
    std::shared_ptr<const Heightfield> heightfield;
    Vec3 centre{};
    // Stretches the grid per axis before the object's scale (a terrain spreads its samples
    // over its width and length this way).
    Vec3 gridScale{1, 1, 1};
    std::optional<ColliderDesc> shape(Vec3 scale) const override;
};

}  // namespace aisle
