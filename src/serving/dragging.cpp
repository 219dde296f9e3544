#include "serving/dragging.h"

#include "platform/engine.h"
#include "platform/input.h"

namespace aisle {

void Dragging::bind(Ops<Dragging>& ops) {
    ops.addRaw("dragBiscuits", [](Dragging& d, const Arg& a) { d.dragBiscuits(a); });
    ops.addRaw("dragPizza", [](Dragging& d, const Arg& a) { d.dragPizza(a); });
    ops.addRaw("dragWine", [](Dragging& d, const Arg& a) { d.dragWine(a); });
    ops.addRaw("dragIceCream", [](Dragging& d, const Arg& a) { d.dragIceCream(a); });
    ops.addRaw("dragChips", [](Dragging& d, const Arg& a) { d.dragChips(a); });
    ops.addRaw("dragJuice", [](Dragging& d, const Arg& a) { d.dragJuice(a); });
}

void Dragging::moveTo(const ObjectRef& item, Vec2 screen) {
    // No grab offset and no clamping: the item sits exactly under the finger, and stays where
    // it is let go.
    // The item in hand draws over the card, the signs and the other items.
    if (SceneObject* o = item.get()) {
        o->setAsLastSibling();
        o->setPosition({screen.x, screen.y, 0});
    }
}

void Dragging::follow(const ObjectRef& item, const Arg& at) {
    std::optional<Vec2> screen = at.as<Vec2>();
    if (!screen) screen = pointerPosition();
    if (screen) moveTo(item, *screen);
}

std::optional<Vec2> Dragging::pointerPosition() const {
    if (const Input* input = engine().subsystem<Input>()) return input->pointerPosition();
    return std::nullopt;
}

}  // namespace aisle
