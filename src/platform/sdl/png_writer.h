#pragma once
// Saves RGB pixels as a PNG file (what --screenshot writes).
#include <cstdint>
#include <string>
#include <vector>

namespace aisle::sdl {

// Rows top to bottom, 3 bytes a pixel. False (with the reason in `why`) when the file cannot be
// written; a half-written file is removed.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
              std::string& why);

}  // namespace aisle::sdl
