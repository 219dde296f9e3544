// The registries of sounds and pictures: names kept in the order added, pictures found without
// regard to case, and a name claimed twice with different contents refused.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/install.h"
#include "platform/ui/ui_system.h"

namespace aisle {
namespace {

TEST(Assets, NamesAreFoundAsEachRegistryComparesThem) {
    Assets a;
    a.sounds.add("tick", SoundRecipe::chime({{0, 0.05, 1800, 1500, 0.45, 0}}));
    a.sounds.add("hum", SoundRecipe::loop(Hum{}));
    a.pictures.add("Juice", {0x1F9C3});
    a.pictures.add("Bag", {0x1F6CD});
    const struct {
        const char* name;
        std::optional<std::size_t> sound, picture;
    } cases[] = {
        {"tick", 0, std::nullopt},
        {"hum", 1, std::nullopt},
        {"Tick", std::nullopt, std::nullopt},
        {"Juice", std::nullopt, 0},
        {"juice", std::nullopt, 0},
        {"JUICE", std::nullopt, 0},
        {"bag", std::nullopt, 1},
        {"Juic", std::nullopt, std::nullopt},
        {"Juices", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(a.sounds.find(c.name), c.sound);
        EXPECT_EQ(a.pictures.find(c.name), c.picture);
    }
    EXPECT_EQ(a.pictures.name(0), "Juice");  // kept as registered
    EXPECT_EQ(a.pictures[1].emoji, 0x1F6CDu);
    EXPECT_THROW(a.sounds.require("tock", "sound"), std::logic_error);
}

TEST(Assets, ANameClaimedTwiceMustMeanTheSameThing) {
    Assets a;
    const SoundRecipe blip = SoundRecipe::chime({{0, 0.07, 1320, 1180, 0.5, 0.2}});
    EXPECT_EQ(a.sounds.add("button", blip), 0u);
    EXPECT_EQ(a.sounds.add("button", blip), 0u);  // two set-ups sharing one entry
    EXPECT_EQ(a.sounds.size(), 1u);
    SoundRecipe louder = blip;
    louder.gain = 2;
    EXPECT_THROW(a.sounds.add("button", louder), std::logic_error);
    a.pictures.add("Pizza", {0x1F355});
    EXPECT_THROW(a.pictures.add("pizza", {0x1F36A}),
                 std::logic_error);  // the same name to a picture
    EXPECT_THROW(a.sounds.add("", blip), std::logic_error);
    EXPECT_EQ(a.sounds[0], blip);  // the first one stands
}

TEST(Assets, EachEngineHasItsOwn) {
    Engine one, two;
    one.assets().sounds.add("tick", {});
    EXPECT_TRUE(one.assets().sounds.contains("tick"));
    EXPECT_FALSE(two.assets().sounds.contains("tick"));
}

TEST(Assets, TheClickSoundMustBeOneOfTheEnginesSounds) {
    Engine e;
    installSubsystems(e);
    Ui& ui = *e.subsystem<Ui>();
    EXPECT_EQ(ui.clickSound(), "");  // none until the game picks one
    EXPECT_THROW(ui.setClickSound("button"), std::logic_error);
    e.assets().sounds.add("button", {});
    ui.setClickSound("button");
    EXPECT_EQ(ui.clickSound(), "button");
    ui.setClickSound("");
    EXPECT_EQ(ui.clickSound(), "");
}

}  // namespace
}  // namespace aisle
