#pragma once
// The food pictures: picture names as the scenes write them, drawn from the colour emoji font.
#include <cstdint>
#include <string_view>

namespace aisle::sdl {

inline constexpr int kPictureCount = 6;

// Index 0..5 of "Biscuits", "Chips", "Wine", "Icecream", "Juice", "Pizza", compared without
// regard to case; -1 for any other name.
int pictureIndex(std::string_view name);
std::string_view pictureName(int index);
// The emoji that shows the picture.
std::uint32_t pictureCodepoint(int index);

}  // namespace aisle::sdl
