/*
 * Rasterises text and emoji to RGBA bitmaps with SDL_ttf, and reads and writes the file of baked
 * pictures that can replace the emoji font. The Fonts constructor decides once which sources
 * exist; after that renderText takes a face from a cache by pixel size, and renderEmoji uses the
 * baked pictures if there are any, else the open font. Surfaces from SDL_ttf pass through
 * toBitmap, which frees them. Missing sources show up as a false result.
 */
#include "platform/sdl/fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace aisle::sdl {

namespace {

// The emoji font is a bitmap font with a single strike; any other size fails to open.
constexpr int kEmojiSize = 109;
constexpr int kMaxTextPixels = 512;

// Takes ownership of `s` and frees it on every path. Null is accepted and gives false, so the
// result of a render call can be passed in unchecked.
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
    // Copied row by row because a surface's pitch may be larger than width * 4, while Bitmap has
    // no padding between rows.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.rgba.data() + row * static_cast<std::size_t>(y),
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

constexpr char kPicturesMagic[8] = {'A', 'I', 'S', 'L', 'E', 'P', 'I', 'X'};
// The reader checks these limits before it allocates, so damaged numbers cannot ask for huge
// buffers: one picture takes at most 2048 * 2048 * 4 bytes, 16 MiB.
constexpr std::uint32_t kMaxPictures = 4096;
constexpr std::uint32_t kMaxPictureSide = 2048;

// Written byte by byte, so the file is the same whatever the machine's byte order: 0x0102 goes out
// as 02 01 00 00.
void putU32(std::ostream& out, std::uint32_t v) {
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff),
                       char((v >> 24) & 0xff)};
    out.write(b, 4);
}

// Leaves `v` alone when fewer than four bytes remain.
bool getU32(std::istream& in, std::uint32_t& v) {
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
    v = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
        std::uint32_t(b[3]) << 24;
    return true;
}

}  // namespace

bool writeBakedPictures(const std::string& path, const BakedPictures& pictures, std::string& why) {
    // Written aside and renamed: a build stopped half-way leaves no half a file to load.
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(kPicturesMagic, sizeof kPicturesMagic);
        putU32(out, static_cast<std::uint32_t>(pictures.size()));
        for (const auto& [codepoint, b] : pictures) {
            // The file stores no byte count; the reader works it out from width and height. A 2x3
            // picture must therefore have exactly 24 bytes, or everything after it would be read
            // out of step.
            if (b.width <= 0 || b.height <= 0 ||
                b.rgba.size() != std::size_t(b.width) * std::size_t(b.height) * 4) {
                why = "picture " + std::to_string(codepoint) + " has no pixels";
                return false;
            }
            putU32(out, codepoint);
            putU32(out, static_cast<std::uint32_t>(b.width));
            putU32(out, static_cast<std::uint32_t>(b.height));
            out.write(reinterpret_cast<const char*>(b.rgba.data()),
                      static_cast<std::streamsize>(b.rgba.size()));
        }
        // Pushes out buffered bytes so that a full disk shows in the test below. Stream errors
        // stick, so this one test covers the opening and every write before it. The block then
        // closes the file before it is renamed.
        out.flush();
        if (!out) {
            why = "cannot write " + part;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) {
        why = "cannot rename " + part + " to " + path + ": " + ec.message();
        return false;
    }
    return true;
}

// A file that is missing or shorter than the magic also gives false.
bool isBakedPictures(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[sizeof kPicturesMagic] = {};
    return in.read(magic, sizeof magic) && std::memcmp(magic, kPicturesMagic, sizeof magic) == 0;
}

bool readBakedPictures(const std::string& path, BakedPictures& out, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot open " + path;
        return false;
    }
    char magic[sizeof kPicturesMagic] = {};
    std::uint32_t count = 0;
    if (!in.read(magic, sizeof magic) || std::memcmp(magic, kPicturesMagic, sizeof magic) != 0 ||
        !getU32(in, count)) {
        why = path + " is not a file of baked pictures";
        return false;
    }
    if (count > kMaxPictures) {
        why = path + " says it holds " + std::to_string(count) + " pictures";
        return false;
    }
    // Filled aside and moved to `out` only at the very end, so a failed read leaves the caller's
    // pictures as they were.
    BakedPictures read;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t codepoint = 0, w = 0, h = 0;
        if (!getU32(in, codepoint) || !getU32(in, w) || !getU32(in, h)) {
            why = path + " is cut short";
            return false;
        }
        if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide) {
            why = path + ": picture " + std::to_string(codepoint) + " is " + std::to_string(w) +
                  "x" + std::to_string(h);
            return false;
        }
        Bitmap b;
        b.width = static_cast<int>(w);
        b.height = static_cast<int>(h);
        b.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
        if (!in.read(reinterpret_cast<char*>(b.rgba.data()),
                     static_cast<std::streamsize>(b.rgba.size()))) {
            why = path + " is cut short";
            return false;
        }
        // If a code point appears twice, the later picture replaces the earlier one.
        read[codepoint] = std::move(b);
    }
    // Bytes left over mean that the count or a size does not fit the content, so the whole file is
    // refused.
    if (in.peek() != std::char_traits<char>::eof()) {
        why = path + " has more in it than its pictures";
        return false;
    }
    out = std::move(read);
    return true;
}

// If SDL_ttf does not start, both sources stay empty and ttfReady_ stays false, which keeps the
// destructor from calling TTF_Quit.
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
        // Opening one size proves that the file is a usable font, and the face stays in the cache.
        // textPath_ has to be set first because textAt gives up on an empty path; clearing it
        // again makes hasText false.
        if (!textAt(28)) textPath_.clear();
    }
    if (textPath_.empty()) missing(paths.text, paths.textPackage);
    // Recognised by content, not by file name. Once the magic matches, the path is never tried as
    // a font, even if reading the pictures fails.
    if (isBakedPictures(paths.emoji)) {
        std::string why;
        if (!readBakedPictures(paths.emoji, baked_, why)) log_.error("no pictures: " + why);
        return;
    }
    if (std::filesystem::is_regular_file(paths.emoji, ec))
        emoji_ = TTF_OpenFont(paths.emoji.c_str(), kEmojiSize);
    if (!emoji_) missing(paths.emoji, paths.emojiPackage);
}

Fonts::~Fonts() {
    // Every face has to be closed before TTF_Quit shuts the library down.
    for (auto& [size, font] : text_) TTF_CloseFont(font);
    if (emoji_) TTF_CloseFont(emoji_);
    if (ttfReady_) TTF_Quit();
}

// The cache owns the face, so callers must not close it. Sizes are clamped before the lookup: 2
// and 4 share one face, as do 900 and 512. A failed opening is not remembered and is tried again
// on the next call.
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
    // SDL_ttf needs a terminated string, which a string_view does not promise.
    const std::string s(text);
    const SDL_Color white{255, 255, 255, 255};
    int w = 0, h = 0;
    const bool multiLine = s.find('\n') != std::string::npos;
    // Text without a line break that fits, or has no width limit, is drawn as a single line, where
    // alignment plays no part. If measuring fails, the wrapped path is taken.
    if (!multiLine &&
        (wrapWidth <= 0 || (TTF_SizeUTF8(f, s.c_str(), &w, &h) == 0 && w <= wrapWidth)))
        return toBitmap(TTF_RenderUTF8_Blended(f, s.c_str(), white), out);
    // The alignment is stored in the cached face, which other texts of this size share, so it is
    // set anew before each wrapped rendering.
    TTF_SetFontWrappedAlign(f, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_CENTER);
    // A width of 0 breaks only at the newlines. Negative widths are raised to 0, since the
    // unsigned cast would turn them into huge ones.
    return toBitmap(TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), white,
                                                   static_cast<Uint32>(std::max(wrapWidth, 0))),
                    out);
}

bool Fonts::renderEmoji(std::uint32_t codepoint, Bitmap& out) {
    if (codepoint == 0) return false;
    if (!baked_.empty()) {
        auto it = baked_.find(codepoint);
        // With baked pictures loaded, a code point they lack is simply not drawn; the font is not
        // asked.
        if (it == baked_.end()) return false;
        out = it->second;
        return true;
    }
    if (!emoji_) return false;
    return toBitmap(TTF_RenderGlyph32_Blended(emoji_, codepoint, SDL_Color{255, 255, 255, 255}),
                    out);
}

}  // namespace aisle::sdl
