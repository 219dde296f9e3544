#pragma once
// Timed sequences: C++20 coroutines owned by a component. A sequence waits scaled seconds, one
// frame, to the end of the frame, until a condition holds or until another sequence ends. It is
// never resumed after its owner is gone: killing it destroys its frame (and the destructors of
// its locals run).
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

#include "platform/handle.h"

namespace aisle {

class Scheduler;

class Task {
  public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        SlotId slot{};
        Task get_return_object() {
            return Task{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

  private:
    Handle h_{};
};

// Identifies a running sequence so its owner can stop it.
struct SequenceId {
    SlotId slot{};
    bool null() const { return slot.null(); }
};

enum class WaitKind { Seconds, NextFrame, EndOfFrame };

// Implemented in scheduler.cpp; the awaiters below only forward to it.
void scheduleWait(Scheduler& s, SlotId slot, WaitKind kind, double seconds);
void scheduleCondition(Scheduler& s, SlotId slot, std::function<bool()> condition);
bool scheduleJoin(Scheduler& s, SlotId slot, SequenceId other);

struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const {
        scheduleWait(*h.promise().scheduler, h.promise().slot, WaitKind::Seconds, seconds);
    }
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const {
        scheduleWait(*h.promise().scheduler, h.promise().slot, WaitKind::NextFrame, 0);
    }
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const {
        scheduleWait(*h.promise().scheduler, h.promise().slot, WaitKind::EndOfFrame, 0);
    }
    void await_resume() const noexcept {}
};

// Holds when the condition does, checked at once and then once a frame where next-frame waits
// resume (frames go on while the time scale is frozen, so the condition alone decides).
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Task::Handle h) {
        scheduleCondition(*h.promise().scheduler, h.promise().slot, std::move(condition));
    }
    void await_resume() const noexcept {}
};
// Goes on once the other sequence has ended (run to its end, or stopped, also with its owner):
// at the next pass of next-frame waits. One that is not running (or this very one) does not wait.
struct WaitFor {
    SequenceId other;
    bool await_ready() const noexcept { return other.null(); }
    bool await_suspend(Task::Handle h) const {
        return scheduleJoin(*h.promise().scheduler, h.promise().slot, other);
    }
    void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(double s) {
    return {s};
}
inline NextFrame nextFrame() {
    return {};
}
inline EndOfFrame endOfFrame() {
    return {};
}
inline WaitUntil waitUntil(std::function<bool()> condition) {
    return {std::move(condition)};
}
inline WaitFor waitFor(SequenceId other) {
    return {other};
}

}  // namespace aisle
