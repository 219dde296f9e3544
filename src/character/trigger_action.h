#pragma once
// Marks an action trigger (a lever, a vault): the player controller reads it when its character
// walks into the trigger's volume. `autoAction` starts the action at once; otherwise the prompt
// `message` shows and the interact button starts it. `target` is the point the action's
// animation is matched to. It does nothing by itself.
#include <string>

#include "platform/component.h"
#include "platform/handle.h"

namespace aisle {

class TriggerAction : public Component {
  public:
    bool autoAction = false;
    std::string message;
    ObjectRef target;
};

}  // namespace aisle
