#pragma once
// A text label. Setting its text is traced, also when the text is the same or empty.
#include <string>
#include <string_view>

#include "platform/component.h"

namespace aisle {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
};

enum class TextAlign { Left, Center, Right };

class Text : public Component {
public:
    Text() = default;
    explicit Text(std::string text) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    void setText(std::string_view text);

    float fontSize = 28;
    Color color{};
    TextAlign align = TextAlign::Center;

private:
    std::string text_;
};

}  // namespace aisle
