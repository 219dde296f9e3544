#pragma once
// The two fonts the UI draws with, from Debian packages: DejaVu Sans for text and Noto Color
// Emoji for the pictures drawn from emoji. Rasterises to plain RGBA pixels; the GL side makes
// textures. The browser build carries no colour font (10 MB, and PNG glyphs): its pictures are
// baked from it by the desktop build into a file of plain pixels (bake-pictures), which stands
// in for the emoji font wherever one is expected.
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
#ifdef __EMSCRIPTEN__
    std::string emoji = "/pictures/emoji.pictures";
    std::string emojiPackage = "the pictures scripts/build.sh web bakes";
#else
    std::string emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    std::string emojiPackage = "fonts-noto-color-emoji";
#endif
};

// Straight (not premultiplied) RGBA, rows top to bottom.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// Pictures by code point, as a file: "AISLEPIX", a little-endian u32 count, then per picture
// its code point, width and height (u32 each) and its RGBA rows.
using BakedPictures = std::map<std::uint32_t, Bitmap>;
bool writeBakedPictures(const std::string& path, const BakedPictures& pictures, std::string& why);
// False with the reason for a file that is not such a file, or is cut short or damaged.
bool readBakedPictures(const std::string& path, BakedPictures& out, std::string& why);
bool isBakedPictures(const std::string& path);

class Fonts {
  public:
    // A font that cannot be opened is one error line in `log` naming its package; the UI then
    // draws without it rather than failing.
    Fonts(Log& log, FontPaths paths = {});
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    bool hasText() const { return !textPath_.empty(); }
    bool hasEmoji() const { return emoji_ != nullptr || !baked_.empty(); }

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
    BakedPictures baked_;  // in place of the emoji font
};

}  // namespace aisle::sdl
