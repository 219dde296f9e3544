#include "platform/component.h"

#include <cxxabi.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/engine.h"
#include "platform/scene_object.h"

namespace aisle {

void Component::release(Component* c) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(Component, id_) == SlotIdPlace<Component>::offset);
#pragma GCC diagnostic pop
    // One that was attached came from its engine's arena, a block of its type's size.
    Engine* engine = c->object_ ? &c->object_->engine() : nullptr;
    const std::size_t bytes = c->object_ ? c->type_->bytes : 0;
    void* block = dynamic_cast<void*>(c);  // the whole object, wherever Component sits in it
    c->~Component();
    if (engine) {
        engine->arena_.give(block, bytes);
    } else {
        ::operator delete(block);
    }
}

void* detail::takeFrame(const Component& owner, std::size_t bytes) {
    // Not yet on an object (a sequence made in a constructor): no engine to take it from.
    return owner.object_ ? owner.engine().scheduler().takeFrame(bytes)
                         : Scheduler::takeHeapFrame(bytes);
}

void Component::setEnabled(bool on) {
    if (enabled_ == on || removed_) return;
    enabled_ = on;
    engine().componentEnabledChanged(*this);
    engine().throwRefusal();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !removed_ && object_->activeInHierarchy();
}

void Component::invoke(std::string_view op, double delaySeconds) {
    OpId id = engine().ops().find(op);
    if (id == kNoOp || !type_->handler(id))
        throw std::logic_error("delayed call to unknown operation \"" + std::string(op) + "\" of " +
                               type_->name);
    if (removed_ || retired_) return;  // gone, or its last calls running: nothing left to call
    engine().scheduler().invoke(*this, id, delaySeconds);
}

void Component::cancelInvoke(std::string_view op) {
    OpId id = op.empty() ? kNoOp : engine().ops().find(op);
    if (!op.empty() && id == kNoOp) return;
    engine().scheduler().cancel(*this, id);
}

bool Component::isInvoking(std::string_view op) const {
    OpId id = engine().ops().find(op);
    return id != kNoOp && engine().scheduler().isPending(*this, id);
}

SequenceId Component::startSequence(Task task) {
    // An inactive object runs no sequences, as in every frame after it is hidden.
    // Nor does a component whose destroy calls are running: it would outlive them.
    if (removed_ || retired_ || !object_->activeInHierarchy()) return {};
    return engine().scheduler().start(*this, std::move(task));
}

void Component::stopSequence(SequenceId id) {
    engine().scheduler().stop(id);
}

void Component::stopAllSequences() {
    engine().scheduler().stopAll(*this);
}

void Component::removeSelf() {
    engine().removeComponent(*this);
}

std::string kindName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? readable.get() : type.name();
}

std::string argKind(const Arg& arg) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return "nothing";
            } else if constexpr (std::is_same_v<V, std::any>) {
                return kindName(v.type());
            } else {
                return parameterKind<V>();
            }
        },
        arg.value());
}

void refuseArgument(Component& c, OpId op, const std::string& wanted, const Arg& arg) {
    c.engine().log().error("message \"" + c.engine().ops().name(op) + "\" to " + c.object().path() +
                           " takes " + wanted + ", got " + argKind(arg) + ": not delivered");
}

bool Component::call(OpId op, const Arg& arg) {
    const Handler* h = type_->handler(op);
    if (!h) return false;
    (*h)(*this, op, arg);
    return true;
}

}  // namespace aisle
