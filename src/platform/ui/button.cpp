/*
 * Derives the drawn state on demand, with disabled taking precedence over held.
 */
#include "platform/ui/button.h"

namespace aisle {

ButtonState Button::state() const {
    if (!interactable || !isActiveAndEnabled()) return ButtonState::Disabled;
    return held_ ? ButtonState::Pressed : ButtonState::Normal;
}

}  // namespace aisle
