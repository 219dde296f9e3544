#pragma once
// The fighter's screen: health and stamina bars at the top, the prompt of what the player stands
// at above the bottom edge, the lock-on marker's canvas, and the touch buttons in reach of the
// right thumb (the movement stick is the left thumb's). Laid out on the 1280x720 design, which
// every window shape fits whole; captions stay readable on the smallest screen.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/ui/graphic.h"

namespace aisle {
class Canvas;
class CharacterHud;
class Engine;
class RectTransform;
class SceneObject;
class Slider;
class SpriteHealth;
class Text;
}  // namespace aisle

namespace aisle::content {

// A touch button: the input button it stands for and its caption.
struct FightButton {
    std::string_view button;
    std::string_view caption;
};
// Every touch button, in layout order.
const std::vector<FightButton>& fightButtons();

struct FightHud {
    SceneObject* canvas = nullptr;
    CharacterHud* hud = nullptr;
    Slider* health = nullptr;
    Slider* stamina = nullptr;
    Text* prompt = nullptr;  // the player controller's prompt label; hidden until it has one
    Canvas* aimCanvas = nullptr;
    RectTransform* aim = nullptr;       // the marker, anchored at the aim canvas's centre; hidden
    std::vector<SceneObject*> buttons;  // named after the input buttons they press
};

FightHud buildFightHud(Engine& engine, SceneObject* parent = nullptr);

// A bar that fills from the left: a `back` panel with the fill inside it, a slider nobody drags.
Slider& fillBar(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                Color fill, Color back);

// The floating bar over a figure's head (`height` metres above its feet): the health bar over the
// delayed one and the damage counter above them, on a world canvas facing the camera.
SpriteHealth& floatingHealthBar(Engine& engine, SceneObject& figure, float height = 2.05f);

}  // namespace aisle::content
