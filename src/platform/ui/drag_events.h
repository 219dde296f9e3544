#pragma once
// Drag events of an element: begin (the first pointer move after a press on it), every pointer
// move while it is dragged, and end (the release). Each event passes the pointer's screen
// position (a Vec2, pixels from the bottom-left corner) to bindings without a fixed argument.
#include "platform/component.h"
#include "platform/math.h"
#include "platform/ui/ui_event.h"

namespace aisle {

class DragEvents : public Component {
  public:
    UiEvent onBeginDrag;
    UiEvent onDrag;
    UiEvent onEndDrag;

    bool dragging() const { return dragging_; }

  private:
    friend class Ui;
    bool dragging_ = false;
};

}  // namespace aisle
