#pragma once
// A scene-configurable event: an ordered list of bound operations, each a target component, one
// of its named operations (from its type's registration table) and a fixed argument. Buttons,
// sliders and drag events use it; any component may keep one for its own hooks.
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/ops.h"

namespace aisle {

class SceneObject;

class UiEvent {
  public:
    struct Binding {
        Ref<Component> target;  // null for a show/hide binding
        ObjectRef object;       // the object a show/hide binding switches
        OpId op = kNoOp;
        std::string opName;
        Arg argument;  // empty: the operation gets what the event passes (a position, a value)
    };

    // Binds one of the target's named operations. An operation its type does not have is a
    // mistake in the scene and throws std::logic_error here, not silently at the first click.
    UiEvent& add(Component& target, std::string_view op, Arg argument = {});
    // Shows or hides an object, the scenes' most common wiring.
    UiEvent& addSetActive(SceneObject& object, bool on);

    // Runs the bindings in order. Targets that are gone are skipped; a binding without a fixed
    // argument receives `passed`. Bindings added or cleared while it runs take effect next time.
    void invoke(const Arg& passed = {}) const;

    const std::vector<Binding>& bindings() const { return bindings_; }
    bool empty() const { return bindings_.empty(); }
    void clear() { bindings_.clear(); }

  private:
    std::vector<Binding> bindings_;
};

}  // namespace aisle
