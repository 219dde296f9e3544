/*
 * Resolves an operation's name to its id when the binding is added, so invoke only has to find the
 * target and call it. Show and hide bindings sit in the same list, marked by kNoOp, and so keep
 * their place in the order.
 */
#include "platform/ui/ui_event.h"

#include <stdexcept>

#include "platform/engine.h"

namespace aisle {

UiEvent& UiEvent::add(Component& target, std::string_view op, Arg argument) {
    OpId id = target.engine().ops().find(op);
    // A name can have an id and still have no handler in this target's type, so both are checked.
    if (id == kNoOp || !target.type().handler(id))
        throw std::logic_error("event bound to unknown operation \"" + std::string(op) + "\" of " +
                               target.type().name + " on " + target.object().path());
    bindings_.push_back({target.ref(), {}, id, std::string(op), std::move(argument)});
    return *this;
}

UiEvent& UiEvent::addSetActive(SceneObject& object, bool on) {
    bindings_.push_back({{}, object.ref(), kNoOp, "setActive", Arg(on)});
    return *this;
}

void UiEvent::invoke(const Arg& passed) const {
    // A handler may rebind this very event (or destroy its owner): run from a copy.
    const std::vector<Binding> run = bindings_;
    for (const Binding& b : run) {
        if (b.op == kNoOp) {
            if (SceneObject* o = b.object.get()) o->setActive(b.argument.as<bool>().value_or(true));
            continue;
        }
        // Looked up at its turn, since an earlier binding may have destroyed this target.
        Component* c = b.target.get();
        if (!c || c->destroyed()) continue;
        c->call(b.op, b.argument.empty() ? passed : b.argument);
    }
}

}  // namespace aisle
