#pragma once
// The pictures the scenes name, drawn from the colour emoji font: the six food pictures, and
// the passenger's face and the food bag that the serving screens show.
#include <cstdint>
#include <string_view>

namespace aisle::sdl {

inline constexpr int kPictureCount = 8;

// Index 0..5 of "Biscuits", "Chips", "Wine", "Icecream", "Juice", "Pizza", then 6 "Passenger"
// and 7 "Bag", compared without regard to case; -1 for any other name.
int pictureIndex(std::string_view name);
std::string_view pictureName(int index);
// The emoji that shows the picture.
std::uint32_t pictureCodepoint(int index);

}  // namespace aisle::sdl
