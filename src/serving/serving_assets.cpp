#include "serving/serving_assets.h"

#include <array>
#include <cstdint>
#include <string>

#include "platform/assets.h"
#include "serving/level_roster.h"

namespace aisle {

namespace {
// Each food's emoji, in the order of serving::Food.
constexpr std::array<std::uint32_t, serving::kFoodCount> kFoodEmoji{
    0x1F36A,  // Biscuits: cookie
    0x1F35F,  // Chips: french fries
    0x1F377,  // Wine: wine glass
    0x1F366,  // Icecream: soft ice cream
    0x1F9C3,  // Juice: beverage box
    0x1F355,  // Pizza: slice of pizza
};
}  // namespace

void registerServingAssets(Assets& assets) {
    // C6, E6, G6: a bright "yes".
    assets.sounds.add(std::string(sounds::ServeRight),
                      SoundRecipe::chime({{0, 0.16, 1046.5, 1046.5, 0.45, 0.6},
                                          {0.09, 0.16, 1318.5, 1318.5, 0.45, 0.6},
                                          {0.18, 0.3, 1568.0, 1568.0, 0.45, 0.6}}));
    // Two low, sagging buzzes: "no".
    assets.sounds.add(std::string(sounds::ServeWrong),
                      SoundRecipe::chime({{0, 0.22, 233, 207, 0.5, 1.0},  //
                                          {0.2, 0.35, 196, 155, 0.5, 1.0}}));
    for (int f = 0; f < serving::kFoodCount; ++f)
        assets.pictures.add(std::string(serving::foodTag(static_cast<serving::Food>(f))),
                            {kFoodEmoji[static_cast<std::size_t>(f)]});
}

}  // namespace aisle
