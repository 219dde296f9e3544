#include "platform/sdl/fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace aisle::sdl {

namespace {

// The emoji font is a bitmap font with a single strike; any other size fails to open.
constexpr int kEmojiSize = 109;
constexpr int kMaxTextPixels = 512;

bool toBitmap(SDL_Surface* s, Bitmap& out) {
    if (!s) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);  // RGBA bytes
    SDL_FreeSurface(s);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    const auto row = static_cast<std::size_t>(rgba->w) * 4;
    out.rgba.resize(row * static_cast<std::size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.rgba.data() + row * static_cast<std::size_t>(y),
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace

Fonts::Fonts(Log& log, FontPaths paths) : log_(log) {
    if (TTF_Init() != 0) {
        log_.error(std::string("cannot start the font renderer: ") + TTF_GetError());
        return;
    }
    ttfReady_ = true;
    auto missing = [&](const std::string& path, const std::string& package) {
        log_.error("font " + path + " not found: install the Debian package " + package);
    };
    std::error_code ec;
    if (std::filesystem::is_regular_file(paths.text, ec)) {
        textPath_ = paths.text;
        if (!textAt(28)) textPath_.clear();
    }
    if (textPath_.empty()) missing(paths.text, paths.textPackage);
    if (std::filesystem::is_regular_file(paths.emoji, ec))
        emoji_ = TTF_OpenFont(paths.emoji.c_str(), kEmojiSize);
    if (!emoji_) missing(paths.emoji, paths.emojiPackage);
}

Fonts::~Fonts() {
    for (auto& [size, font] : text_) TTF_CloseFont(font);
    if (emoji_) TTF_CloseFont(emoji_);
    if (ttfReady_) TTF_Quit();
}

TTF_Font* Fonts::textAt(int pixels) {
    if (textPath_.empty()) return nullptr;
    pixels = std::clamp(pixels, 4, kMaxTextPixels);
    if (auto it = text_.find(pixels); it != text_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(textPath_.c_str(), pixels);
    if (!f) return nullptr;
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    text_.emplace(pixels, f);
    return f;
}

bool Fonts::renderText(std::string_view text, int pixels, int wrapWidth, TextAlign align,
                       Bitmap& out) {
    TTF_Font* f = textAt(pixels);
    if (!f || text.empty()) return false;
    const std::string s(text);
    const SDL_Color white{255, 255, 255, 255};
    int w = 0, h = 0;
    const bool multiLine = s.find('\n') != std::string::npos;
    if (!multiLine &&
        (wrapWidth <= 0 || (TTF_SizeUTF8(f, s.c_str(), &w, &h) == 0 && w <= wrapWidth)))
        return toBitmap(TTF_RenderUTF8_Blended(f, s.c_str(), white), out);
    TTF_SetFontWrappedAlign(f, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_CENTER);
    return toBitmap(TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), white,
                                                   static_cast<Uint32>(std::max(wrapWidth, 0))),
                    out);
}

bool Fonts::renderEmoji(std::uint32_t codepoint, Bitmap& out) {
    if (!emoji_ || codepoint == 0) return false;
    return toBitmap(TTF_RenderGlyph32_Blended(emoji_, codepoint, SDL_Color{255, 255, 255, 255}),
                    out);
}

}  // namespace aisle::sdl
