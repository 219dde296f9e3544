#pragma once
// An image on the canvas: a colour and an optional picture name (the food pictures among them).
// Switching the component off hides the picture but keeps its object.
#include <string>

#include "platform/component.h"
#include "platform/ui/text.h"

namespace aisle {

class Image : public Component {
public:
    Image() = default;
    explicit Image(Color c, std::string picture = {}) : color(c), picture(std::move(picture)) {}
    Color color{};
    std::string picture;  // empty: a plain coloured rectangle
};

}  // namespace aisle
