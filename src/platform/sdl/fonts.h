#pragma once
// The two fonts the UI draws with, from Debian packages: DejaVu Sans for text and Noto Color
// Emoji for the pictures drawn from emoji. Rasterises to plain RGBA pixels; the GL side makes
// textures.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"
#include "platform/ui/text.h"

typedef struct _TTF_Font TTF_Font;

namespace aisle::sdl {

struct FontPaths {
    std::string text = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string textPackage = "fonts-dejavu-core";
    std::string emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    std::string emojiPackage = "fonts-noto-color-emoji";
};

// Straight (not premultiplied) RGBA, rows top to bottom.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

class Fonts {
  public:
    // A font that cannot be opened is one error line in `log` naming its package; the UI then
    // draws without it rather than failing.
    Fonts(Log& log, FontPaths paths = {});
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    bool hasText() const { return !textPath_.empty(); }
    bool hasEmoji() const { return emoji_ != nullptr; }

    // White text (tint it when drawing) `pixels` high. Wider than `wrapWidth` (when > 0) it is
    // wrapped into lines aligned as asked.
    bool renderText(std::string_view text, int pixels, int wrapWidth, TextAlign align, Bitmap& out);
    // One emoji (a picture's code point) at the font's own size.
    bool renderEmoji(std::uint32_t codepoint, Bitmap& out);

  private:
    TTF_Font* textAt(int pixels);
    Log& log_;
    bool ttfReady_ = false;
    std::string textPath_;
    std::map<int, TTF_Font*> text_;  // one open face per pixel size in use
    TTF_Font* emoji_ = nullptr;
};

}  // namespace aisle::sdl
