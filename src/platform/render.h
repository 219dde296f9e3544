#pragma once
// What the renderer draws of the 3D scene: simple lit shapes chosen by the scene, seen by one
// camera. Headless runs keep these as plain data and draw nothing.
#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

namespace aisle {

enum class ShapeKind { Box, Sphere, Capsule, Cylinder };

// A picture laid on a surface. The game tells surfaces apart by its name; `color` is how it
// looks from a little way off, which is what the renderer draws where it blends pictures.
struct Texture {
    std::string name;
    Color color{1, 1, 1, 1};
};

// What a drawn surface is made of, by the name the scene gives it ("Carpet_Aisle",
// "Concrete" ...), with the picture on it when there is one.
struct Material {
    std::string name;
    std::optional<Texture> mainTexture;
};

// Anything drawn from materials. The list is in the scene's order; an object may carry none.
class Renderer : public Component {
  public:
    const std::vector<Material>& materials() const { return materials_; }
    void setMaterials(std::vector<Material> m) { materials_ = std::move(m); }
    Renderer& addMaterial(Material m) {
        materials_.push_back(std::move(m));
        return *this;
    }
    // Null when there is no material at `index` (negative or past the end).
    const Material* material(int index) const;
    // The name of that material's main texture; null when the material or its texture is missing.
    const std::string* mainTextureName(int index) const;

  private:
    std::vector<Material> materials_;
};

// A shape centred on its object, scaled by the object's scale times `size`, in `color`.
class MeshShape : public Renderer {
  public:
    MeshShape() = default;
    MeshShape(ShapeKind k, Vec3 s, Color c, std::string sh = {})
        : kind(k), size(s), color(c), shading(std::move(sh)) {}
    ShapeKind kind = ShapeKind::Box;
    Vec3 size{1, 1, 1};
    Color color{0.8f, 0.8f, 0.8f, 1};
    std::string shading;  // e.g. "fabric", "metal", "skin": how the renderer lights it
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
