#pragma once
// A behaviour attached to a scene object. Lifecycle: awake (once, when the object is first
// active), enable, start (once, before its first frame), update / fixedUpdate / lateUpdate while
// enabled and active, disable, destroy. Reports from subsystems (contacts, triggers ...) come
// through their report interfaces (platform/reports.h), not through hooks here.
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/ops.h"
#include "platform/task.h"

namespace aisle {

class Engine;
class SceneObject;

// Which per-step calls a type wants; declare `static constexpr unsigned kPhases = ...` in the
// component. Types that declare none cost nothing per frame.
enum Phase : unsigned { kNoPhase = 0, kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4 };

class Component {
  public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    // A component made by SceneObject::add goes back to its engine's arena. (Inline, calling out:
    // GCC takes an out-of-line one for a free of the Component part of a class that has another
    // base first.)
    void operator delete(Component* c, std::destroying_delete_t) { release(c); }

    SceneObject& object() const { return *object_; }
    Engine& engine() const;  // inline, in scene_object.h
    const TypeInfo& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool destroyed() const { return removed_; }

    // The handle table is the engine's, so these want engine.h where they are used.
    template <class E = Engine>
    Ref<Component> ref() const {
        return {&static_cast<const E&>(engine()).components_, id_};
    }
    template <class T, class E = Engine>
    Ref<T> refAs() const {
        return Ref<T>(&static_cast<const E&>(engine()).components_, id_);
    }

    // Delayed call of one of this component's own named operations, in scaled seconds. An
    // operation the type does not have is a programming error and throws std::logic_error.
    void invoke(std::string_view op, double delaySeconds);
    void cancelInvoke(std::string_view op = {});
    bool isInvoking(std::string_view op) const;

    SequenceId startSequence(Task task);
    void stopSequence(SequenceId id);
    void stopAllSequences();

    // Deferred to the end of the frame.
    void removeSelf();

    // Runs a named operation of this component at once; false when the type has none.
    bool call(OpId op, const Arg& arg = kNoArg);

  protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

  private:
    friend class Engine;
    friend class SceneObject;
    friend class Scheduler;
    friend void* detail::takeFrame(const Component&, std::size_t);
    static void release(Component* c);

    // The engine is its object's; the table of handles, the engine's; its block's size, its
    // type's: a component keeps only what is its own. Its handle first (the slot table reads it
    // there).
    SlotId id_{};
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    // What a message or a pass tests, beside what it reads first.
    std::uint8_t phases_ = 0;
    bool enabled_ : 1 = true;
    bool awoken_ : 1 = false;
    bool started_ : 1 = false;
    bool startQueued_ : 1 = false;
    bool enabledCalled_ : 1 = false;  // onEnable ran and onDisable has not
    bool removed_ : 1 = false;
    bool retired_ : 1 = false;     // its destroy calls ran; never again, also not with its object
    std::uint32_t startSlot_ = 0;  // its place in the start queue while queued
    mutable std::uint32_t pendingCalls_ = 0;     // its delayed calls the scheduler holds
    std::uint32_t firstSequence_ = 0xffffffffu;  // its sequences' ring in the scheduler's slots
    std::uint32_t passSlot_[3] = {};             // its place in each pass list it is in
};

}  // namespace aisle
