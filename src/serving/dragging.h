#pragma once
// Serve panel dragging: each operation puts one food item under the finger. The scene binds
// them to the drag events of the items' images, so they run on every pointer move of a drag.
#include <optional>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace aisle {

class Dragging : public Component {
  public:
    static void bind(Ops<Dragging>& ops);

    ObjectRef biscuits, pizza, Wine, IceCream, Chips, Juice;

    // Put the item under the pointer. Bound to an item's drag event, they get the pointer's
    // screen position (a Vec2); called without one, they read the input's pointer.
    void dragBiscuits(const Arg& at = {}) { follow(biscuits, at); }
    void dragPizza(const Arg& at = {}) { follow(pizza, at); }
    void dragWine(const Arg& at = {}) { follow(Wine, at); }
    void dragIceCream(const Arg& at = {}) { follow(IceCream, at); }
    void dragChips(const Arg& at = {}) { follow(Chips, at); }
    void dragJuice(const Arg& at = {}) { follow(Juice, at); }

    // Screen pixels from the bottom-left corner; the panel is drawn in screen space.
    static void moveTo(const ObjectRef& item, Vec2 screen);

  private:
    void follow(const ObjectRef& item, const Arg& at);
    std::optional<Vec2> pointerPosition() const;
};

// A component with nothing to do; the scene keeps it on the first level's panel.
class Level1 : public Component {};

}  // namespace aisle
