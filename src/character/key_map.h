#pragma once
// The keyboard standing in for a game controller, for players without one (mouse-free, the
// left hand on WASD, the right on J K L):
//
//   key          button            action (default)
//   e            A                 interact: pick up, use
//   r            B                 roll
//   space        X                 jump
//   c            Y                 crouch
//   j            RB                attack
//   k            LB                defend (held)
//   g            RT                drop the weapon
//   h            LT                drop the shield
//   shift        LeftStickClick    sprint (on / off)
//   l            RightStickClick   lock on (on / off)
//   return       Start
//   backspace    Back
//   u / o        look left / right: the previous / next locked target
//   alt          (held)            walk instead of run
//
// Walking stays on the arrows and WASD, pausing on Escape.
#include <string_view>

namespace aisle {
class Input;
}

namespace aisle::character {

struct KeyButton {
    std::string_view key, button;
};
inline constexpr KeyButton kKeyMap[] = {
    {"e", "A"},
    {"r", "B"},
    {"space", "X"},
    {"c", "Y"},
    {"j", "RB"},
    {"k", "LB"},
    {"g", "RT"},
    {"h", "LT"},
    {"shift", "LeftStickClick"},
    {"l", "RightStickClick"},
    {"return", "Start"},
    {"backspace", "Back"},
};
inline constexpr std::string_view kLookLeftKey = "u", kLookRightKey = "o";
// Keys push all the way (a run); held with them, this one makes it a walk.
inline constexpr std::string_view kWalkKey = "alt";

void installKeyMap(Input& input);

}  // namespace aisle::character
