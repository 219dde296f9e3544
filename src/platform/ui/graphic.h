#pragma once
// What every drawn element shares: a colour and whether it catches the pointer. A graphic that
// is switched off as a component draws nothing and catches nothing.
#include "platform/component.h"

namespace aisle {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
};

class Graphic : public Component {
  public:
    Graphic() = default;
    explicit Graphic(Color c, bool catchesPointer) : color(c), raycastTarget(catchesPointer) {}
    Color color{};
    // Catches presses when on: the element then hides whatever lies under it from the pointer.
    bool raycastTarget = true;
};

}  // namespace aisle
