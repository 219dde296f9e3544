/*
 * Converts button values to names and back through one shared table.
 */
#include "character/actions.h"

#include <array>

namespace aisle {

namespace {
// Indexed by InputName's value, so the order must match the enum: RB is 4.
constexpr std::array<std::string_view, kInputNameCount> kNames{
    "A",     "B",   "X", "Y", "RB", "LB", "RT", "LT", "LeftStickClick", "RightStickClick",
    "Start", "Back"};
}

// Out-of-range values, negative ones included, give an empty text.
std::string_view inputNameText(InputName name) {
    const auto i = static_cast<std::size_t>(name);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

std::optional<InputName> inputNameFrom(std::string_view text) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == text) return static_cast<InputName>(i);
    return std::nullopt;
}

}  // namespace aisle
