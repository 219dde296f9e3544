/*
 * Keeps one fixed table of picture names and emoji code points. pictureIndex searches it by name,
 * and the other two functions read an entry by that index. They check the range themselves, so the
 * -1 for an unknown name can be passed on without a check.
 */
#include "platform/sdl/pictures.h"

#include <array>
#include <cctype>

namespace aisle::sdl {

namespace {
struct Picture {
    std::string_view name;
    std::uint32_t codepoint;
};
// The position here is the index callers hold, so changing the order changes what a stored index
// means.
constexpr std::array<Picture, kPictureCount> kPictures{{
    {"Biscuits", 0x1F36A},   // cookie
    {"Chips", 0x1F35F},      // french fries
    {"Wine", 0x1F377},       // wine glass
    {"Icecream", 0x1F366},   // soft ice cream
    {"Juice", 0x1F9C3},      // beverage box
    {"Pizza", 0x1F355},      // slice of pizza
    {"Passenger", 0x1F9D1},  // person
    {"Bag", 0x1F6CD},        // shopping bags
}};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: tolower is undefined for a negative char, which a byte above 127 may be.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

int pictureIndex(std::string_view name) {
    for (int i = 0; i < kPictureCount; ++i)
        if (sameIgnoringCase(name, kPictures[static_cast<std::size_t>(i)].name)) return i;
    return -1;
}

std::string_view pictureName(int index) {
    return index >= 0 && index < kPictureCount ? kPictures[static_cast<std::size_t>(index)].name
                                               : std::string_view{};
}

std::uint32_t pictureCodepoint(int index) {
    return index >= 0 && index < kPictureCount
               ? kPictures[static_cast<std::size_t>(index)].codepoint
               : 0;
}

}  // namespace aisle::sdl
