#pragma once
// A text label: text, font size (in canvas units), colour and alignment inside its rectangle.
// Setting its text is traced, also when the text is the same or empty.
#include <string>
#include <string_view>

#include "platform/ui/graphic.h"

namespace aisle {

enum class TextAlign { Left, Center, Right };

class Text : public Graphic {
  public:
    // Labels let presses through by default, so a caption never steals its button's clicks.
    Text() : Graphic(Color{}, false) {}
    explicit Text(std::string text) : Graphic(Color{}, false), text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    void setText(std::string_view text);

    float fontSize = 28;
    TextAlign align = TextAlign::Center;

  private:
    std::string text_;
};

}  // namespace aisle
