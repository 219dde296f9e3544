#pragma once
// A canvas: the root of a screen-space interface. It is designed at a reference resolution and
// scaled to the real screen; its object sits at the screen's bottom-left corner with that scale,
// so world positions under it are screen pixels. Canvases with a higher sort order draw on top
// and take presses first.
//
// A world canvas floats at a point of the scene instead (a bar over a character's head): each
// frame it is projected through the main camera, centred on that point, facing the screen and
// sized by its distance (`unitSize` metres a canvas unit); behind the camera it is neither drawn
// nor pressed. Its own object still carries screen pixels, like any canvas, so it takes its
// point from another object: `placedAt`, or its parent.
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace aisle {

class Camera;
class Engine;
class SceneObject;

// The screen the interface is shown on, in pixels. Headless runs use 1280x720.
struct Screen {
    int width = 1280;
    int height = 720;
    friend bool operator==(Screen, Screen) = default;
};

class Canvas : public Component {
  public:
    Canvas() = default;
    explicit Canvas(int order) : sortOrder(order) {}

    // How the reference rectangle maps onto a screen of another shape.
    enum class Scale {
        // The whole reference rectangle fits in the screen, scaled by the tighter side: nothing
        // designed inside it is ever cut off, and the extra room goes to the longer side.
        Fit,
        // A blend of the width's and the height's scale by `match` (0 width, 1 height).
        Blend,
    };

    Vec2 referenceResolution{1280, 720};
    Scale scale = Scale::Fit;
    float match = 0.5f;  // Blend only
    int sortOrder = 0;

    enum class Space { Screen, World };
    Space space = Space::Screen;
    // World only: the object it floats at (null: its parent), the offset from that object's
    // position in world axes, and the metres one canvas unit spans at any distance.
    ObjectRef placedAt;
    Vec3 worldOffset{};
    float unitSize = 0.01f;

    // Canvas units to screen pixels for a screen.
    float scaleFactor(Screen screen) const;
    float scaleFactor() const;
    // The canvas's size in its own units (the screen divided by the scale).
    Vec2 size() const;
    // A screen point (pixels from the bottom-left corner) in canvas units from the screen's
    // centre, where an element anchored at the canvas's centre has its anchored position. The
    // outermost canvas's scale counts: it is the one that scales the interface.
    Vec2 fromScreenCentre(Vec2 pixels) const;
    // A canvas inside another canvas's objects only sorts its part; the outermost one places
    // and scales the interface.
    bool isRoot() const;
    // Puts the object at the screen's corner with the current scale (root canvases only); a
    // world canvas is placed through the main camera.
    void fit();
    // A world canvas: projected through `camera` onto the current screen.
    void place(const Camera* camera);
    // A screen canvas always; a world canvas while its point lies in front of the camera.
    bool onScreen() const { return onScreen_; }
    // The point a world canvas floats at.
    Vec3 worldPoint() const;

  protected:
    void onEnable() override;

  private:
    void setScale(float k);
    bool onScreen_ = true;
};

// The nearest enabled canvas at or above an object; null when it is not on one.
Canvas* canvasOf(const SceneObject& object);
// The screen of an engine: its UI's, or the headless default when it has none.
Screen screenOf(const Engine& engine);

}  // namespace aisle
