#pragma once
// Small builders the scenes share: canvases, panels, labels, buttons and the loading overlay,
// in one look (colours, sizes) so every screen feels like the same game.
#include <string>

#include "platform/math.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace aisle {
class Engine;
class SceneObject;
class Button;
class Slider;
}  // namespace aisle

namespace aisle::content {

namespace palette {
inline constexpr Color sky{0.53f, 0.74f, 0.92f, 1};
inline constexpr Color navy{0.09f, 0.16f, 0.33f, 1};
inline constexpr Color navyGlass{0.09f, 0.16f, 0.33f, 0.86f};
inline constexpr Color cream{0.99f, 0.96f, 0.88f, 1};
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color ink{0.12f, 0.12f, 0.16f, 1};
inline constexpr Color accent{0.96f, 0.55f, 0.16f, 1};  // buttons
inline constexpr Color good{0.22f, 0.66f, 0.34f, 1};
inline constexpr Color bad{0.84f, 0.2f, 0.2f, 1};
inline constexpr Color shade{0, 0, 0, 0.6f};
inline constexpr Color locked{0.45f, 0.47f, 0.52f, 1};
}  // namespace palette

// Anchors as fractions of the parent: {0.5, 0.5} the centre, {0, 1} the top-left corner.
namespace at {
inline constexpr Vec2 centre{0.5f, 0.5f};
inline constexpr Vec2 top{0.5f, 1};
inline constexpr Vec2 bottom{0.5f, 0};
inline constexpr Vec2 topLeft{0, 1};
inline constexpr Vec2 topRight{1, 1};
inline constexpr Vec2 bottomLeft{0, 0};
inline constexpr Vec2 bottomRight{1, 0};
}  // namespace at

// A screen-space canvas at the root of the scene (or under `parent`), 1280x720 reference.
SceneObject& canvas(Engine& engine, std::string name, int sortOrder, SceneObject* parent = nullptr);
// A plain coloured rectangle.
SceneObject& panel(SceneObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                   Color color);
// A rectangle filling its parent.
SceneObject& cover(SceneObject& parent, std::string name, Color color);
// A text label.
Text& label(SceneObject& parent, std::string name, std::string text, Vec2 anchor, Vec2 position,
            Vec2 size, float fontSize, Color color = palette::white,
            TextAlign align = TextAlign::Center);
// A button with a caption; bind its onClick afterwards.
Button& button(SceneObject& parent, std::string name, std::string caption, Vec2 anchor,
               Vec2 position, Vec2 size, Color color = palette::accent);
// A picture (one of the food pictures, by name) at a place.
SceneObject& picture(SceneObject& parent, std::string name, std::string pictureName, Vec2 anchor,
                     Vec2 position, Vec2 size);

// The on-screen movement stick at the bottom-left: a ring ("Stick") to drag within and the knob
// that follows the finger ("StickKnob"), both under `hud`.
struct StickParts {
    SceneObject& base;
    SceneObject& knob;
};
StickParts movementStick(SceneObject& hud);

// The loading overlay every delayed scene switch shows: a full-screen shade, a title, a bar
// that fills in 5 s and its percentage. Hidden.
SceneObject& loadingOverlay(SceneObject& canvasObject, std::string name = "Loading");

}  // namespace aisle::content
