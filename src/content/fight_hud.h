#pragma once
// The fighter's screen: health and stamina bars at the top, the prompt of what the player stands
// at above the bottom edge, the lock-on marker's canvas, and the touch buttons in reach of the
// right thumb (the movement stick is the left thumb's). Laid out on the 1280x720 design, which
// every window shape fits whole; captions stay readable on the smallest screen.
#include <string_view>
#include <vector>

namespace aisle {
class Canvas;
class CharacterHud;
class Engine;
class RectTransform;
class SceneObject;
class Slider;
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

}  // namespace aisle::content
