/*
 * Turns a pointer's first down and its up into one press and one release on the input, under the
 * same source number. The list of holding pointers keeps a repeated down or a stray up from
 * reaching the input.
 */
#include "platform/ui/touch_button.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/input.h"

namespace aisle {

void TouchButton::pointerDown(int pointer) {
    if (!isButtonName(button) || !isActiveAndEnabled()) return;
    if (std::find(pointers_.begin(), pointers_.end(), pointer) != pointers_.end()) return;
    pointers_.push_back(pointer);
    if (Input* input = engine().subsystem<Input>())
        input->pressButton(button, kTouchSource + pointer);
}

void TouchButton::pointerUp(int pointer) {
    auto it = std::find(pointers_.begin(), pointers_.end(), pointer);
    if (it == pointers_.end()) return;
    pointers_.erase(it);
    if (Input* input = engine().subsystem<Input>())
        input->releaseButton(button, kTouchSource + pointer);
}

void TouchButton::releaseAll() {
    // pointerUp erases from pointers_, so the loop needs a copy.
    const std::vector<int> held = pointers_;
    for (int p : held) pointerUp(p);
}

}  // namespace aisle
