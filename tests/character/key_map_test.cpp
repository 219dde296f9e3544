// The keyboard's stand-in for a pad: each key of the map holds its button, and the keys the
// cabin walks and pauses with press none.
#include "character/key_map.h"

#include <gtest/gtest.h>

#include <string>

#include "character/actions.h"
#include "platform/engine.h"
#include "platform/input.h"

namespace aisle {
namespace {

TEST(KeyMap, EachKeyHoldsItsButtonAndTheWalkingKeysNone) {
    Engine e;
    Input& input = e.addSubsystem<Input>();
    character::installKeyMap(input);
    for (const character::KeyButton& kb : character::kKeyMap) {
        input.pressKey(kb.key);
        e.frame(1.0 / 60);
        EXPECT_TRUE(input.buttonPressed(kb.button)) << kb.key;
        input.releaseKey(kb.key);
        e.frame(1.0 / 60);
        EXPECT_FALSE(input.buttonHeld(kb.button)) << kb.key;
    }
    for (const char* key : {"w", "a", "s", "d", "up", "down", "left", "right", "escape"})
        EXPECT_EQ(input.buttonForKey(key), "") << key;
    // Every button an action can name has a key.
    for (int i = 0; i < kInputNameCount; ++i) {
        const std::string_view name = inputNameText(static_cast<InputName>(i));
        bool found = false;
        for (const character::KeyButton& kb : character::kKeyMap) found |= kb.button == name;
        EXPECT_TRUE(found) << name;
    }
    input.pressKey(std::string(character::kLookRightKey));
    e.frame(1.0 / 60);
    EXPECT_EQ(input.look().x, 1);
}

}  // namespace
}  // namespace aisle
