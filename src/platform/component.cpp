#include "platform/component.h"

#include <stdexcept>
#include <string>

#include "platform/engine.h"
#include "platform/scene_object.h"

namespace aisle {

void Component::setEnabled(bool on) {
    if (enabled_ == on || removed_) return;
    enabled_ = on;
    engine_->componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !removed_ && object_->activeInHierarchy();
}

void Component::invoke(std::string_view op, double delaySeconds) {
    OpId id = engine_->ops().find(op);
    if (id == kNoOp || !type_->handler(id))
        throw std::logic_error("delayed call to unknown operation \"" + std::string(op) + "\" of " +
                               type_->name);
    if (removed_ || retired_) return;  // gone, or its last calls running: nothing left to call
    engine_->scheduler().invoke(*this, id, delaySeconds);
}

void Component::cancelInvoke(std::string_view op) {
    OpId id = op.empty() ? kNoOp : engine_->ops().find(op);
    if (!op.empty() && id == kNoOp) return;
    engine_->scheduler().cancel(*this, id);
}

bool Component::isInvoking(std::string_view op) const {
    OpId id = engine_->ops().find(op);
    return id != kNoOp && engine_->scheduler().isPending(*this, id);
}

SequenceId Component::startSequence(Task task) {
    // An inactive object runs no sequences, as in every frame after it is hidden.
    // Nor does a component whose destroy calls are running: it would outlive them.
    if (removed_ || retired_ || !object_->activeInHierarchy()) return {};
    return engine_->scheduler().start(*this, std::move(task));
}

void Component::stopSequence(SequenceId id) {
    engine_->scheduler().stop(id);
}

void Component::stopAllSequences() {
    engine_->scheduler().stopAll(*this);
}

void Component::removeSelf() {
    engine_->removeComponent(*this);
}

bool Component::call(OpId op, const Arg& arg) {
    const Handler* h = type_->handler(op);
    if (!h) return false;
    (*h)(*this, arg);
    return true;
}

}  // namespace aisle
