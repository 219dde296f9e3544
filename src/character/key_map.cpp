/*
 * Registers the button table and both look keys with the input; the walk key is not mapped here.
 */
#include "character/key_map.h"

#include <string>

#include "platform/input.h"

namespace aisle::character {

void installKeyMap(Input& input) {
    for (const KeyButton& kb : kKeyMap) input.mapKeyToButton(kb.key, kb.button);
    input.mapLookKeys(std::string(kLookLeftKey), std::string(kLookRightKey));
}

}  // namespace aisle::character
