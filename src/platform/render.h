#pragma once
// What the renderer draws of the 3D scene: simple lit shapes chosen by the scene, seen by one
// camera. Headless runs keep these as plain data and draw nothing.
#include <string>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

namespace aisle {

enum class ShapeKind { Box, Sphere, Capsule, Cylinder };

// A shape centred on its object, scaled by the object's scale times `size`.
class MeshShape : public Component {
  public:
    MeshShape() = default;
    MeshShape(ShapeKind k, Vec3 s, Color c, std::string m = {})
        : kind(k), size(s), color(c), material(std::move(m)) {}
    ShapeKind kind = ShapeKind::Box;
    Vec3 size{1, 1, 1};
    Color color{0.8f, 0.8f, 0.8f, 1};
    std::string material;  // e.g. "fabric", "metal", "skin": the renderer may shade by it
};

// The camera the 3D scene is seen through; the first active one wins.
class Camera : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearPlane = 0.1f;
    float farPlane = 200;
    // Shapes smaller than this (metres, every side) that come nearer the eye than it are left
    // out, so a camera passing close to scenery (the seats beside a camera over a narrow aisle)
    // looks past it instead of into it. Walls and floors, bigger, and people are always drawn.
    float clearRadius = 0;
    Color background{0.55f, 0.7f, 0.85f, 1};

    // Where a world point shows on a screen, as the renderer draws it: x and y in pixels from
    // the bottom-left corner, z its depth along the view (negative behind the camera, where x
    // and y are mirrored through the centre).
    Vec3 worldToScreen(Vec3 world, Screen screen) const;
};

class Engine;
// The camera the scene is seen through: the first enabled Camera on a shown object, in scene
// order; null when there is none. It walks every object, so keep what it returns (as a Ref)
// while it stays on.
Camera* mainCamera(const Engine& engine);

// A directional light; without one the renderer uses a soft light from above.
class Light : public Component {
  public:
    Vec3 direction{-0.3f, -1, 0.4f};
    Color color{1, 1, 1, 1};
    float ambient = 0.35f;
};

}  // namespace aisle
