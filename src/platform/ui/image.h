#pragma once
// An image on the canvas: a colour and an optional picture name (one of the engine's pictures).
// Switching the component off hides the picture and stops it catching presses, but keeps its
// object.
#include <string>

#include "platform/ui/graphic.h"

namespace aisle {

class Image : public Graphic {
  public:
    Image() = default;
    explicit Image(Color c, std::string picture = {})
        : Graphic(c, true), picture(std::move(picture)) {}
    std::string picture;  // empty: a plain coloured rectangle
    bool round = false;   // a plain one drawn with fully rounded ends: a square becomes a disc
    float ring = 0;       // > 0: only an outline this thick (canvas units), the inside left clear
};

}  // namespace aisle
