#pragma once
// What one frame draws, gathered from the scene without touching the GPU: the camera, the light,
// the lit shapes and the UI on top in pixels. Building it is separate from submitting it, so both
// can be measured and the list can be tested on a machine without a GPU.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/render.h"
#include "platform/terrain.h"
#include "platform/ui/text.h"

namespace aisle {
class Engine;
}

namespace aisle::sdl {

// How a material name shades: shiny metal, matte fabric, soft skin, glowing markers ...
struct Shading {
    float specular = 0.15f;
    float shininess = 16;
    float emissive = 0;  // 1: drawn in its own colour, unlit
    float wrap = 0;      // light wrapping round the shadow side, for soft things
    friend bool operator==(Shading, Shading) = default;
};
Shading shadingFor(std::string_view material);

struct ShapeDraw {
    ShapeKind kind = ShapeKind::Box;
    Vec3 position;
    Quat rotation;
    Vec3 extents{1, 1, 1};  // the shape's size times the object's world scale
    Color color;
    Shading shading;
    ObjectRef object;
    bool lowPoly = false;  // the fewest-faced meshes: people's pieces, small and many
};

// A terrain, drawn from its data at its corner.
struct TerrainDraw {
    std::shared_ptr<const TerrainData> data;
    Vec3 position;
    ObjectRef object;
};

struct SceneView {
    bool hasCamera = false;  // without one only the UI is drawn, on `background`
    Vec3 eye;
    Quat rotation;
    float fieldOfView = 60, nearPlane = 0.1f, farPlane = 200;
    float clearRadius = 0;
    Color background{0.12f, 0.14f, 0.2f, 1};
    Vec3 lightDirection{-0.3f, -1, 0.4f};
    Color lightColor{1, 1, 1, 1};
    float ambient = 0.35f;
};

// Pixels of the window's drawable, origin at the top left, y down.
struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(PixelRect, PixelRect) = default;
};

enum class UiKind { Rect, Text, Picture };

struct UiDraw {
    UiKind kind = UiKind::Rect;
    PixelRect rect;
    Color color;
    float radius = 0;      // rounded corners, pixels
    float ring = 0;        // > 0: only an outline this many pixels thick
    std::string text;      // Text
    float fontPixels = 0;  // Text: the glyph height in pixels
    TextAlign align = TextAlign::Center;
    const PictureSource* picture = nullptr;  // Picture: where it comes from (the engine's assets)
    PixelRect clip{};                        // w == 0: no clipping
    ObjectRef object;
};

struct DrawList {
    int width = 0, height = 0;  // the drawable, pixels
    SceneView view;
    std::vector<ShapeDraw> shapes;      // scene order
    std::vector<TerrainDraw> terrains;  // scene order
    std::vector<UiDraw> ui;             // back to front
    void clear() {
        view = {};
        shapes.clear();
        terrains.clear();
        ui.clear();
    }
};

// Fills `out` from the engine's active objects for a drawable of width x height pixels.
void buildDrawList(const Engine& engine, int width, int height, DrawList& out);

}  // namespace aisle::sdl
