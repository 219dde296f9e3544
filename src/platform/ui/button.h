#pragma once
// A button: clicked by a press and a release on it. One that is not interactable neither clicks
// nor hides what lies under it from the pointer.
#include "platform/component.h"
#include "platform/ui/ui_event.h"

namespace aisle {

enum class ButtonState { Normal, Pressed, Disabled };

class Button : public Component {
  public:
    static void bind(Ops<Button>& ops) { ops.add("setInteractable", &Button::setInteractable); }

    bool interactable = true;
    void setInteractable(bool on) { interactable = on; }
    UiEvent onClick;

    // What the renderer shows: disabled when not interactable or switched off, pressed while a
    // pointer that went down on it is held over it.
    ButtonState state() const;
    bool held() const { return held_; }

  private:
    friend class Ui;
    bool held_ = false;
};

}  // namespace aisle
