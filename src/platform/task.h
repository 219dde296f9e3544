#pragma once
// Timed sequences: C++20 coroutines owned by a component. A sequence waits scaled seconds, one
// frame or to the end of the frame. It is never resumed after its owner is gone: killing it
// destroys its frame (and the destructors of its locals run).
#include <coroutine>
#include <exception>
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

inline WaitSeconds waitSeconds(double s) {
    return {s};
}
inline NextFrame nextFrame() {
    return {};
}
inline EndOfFrame endOfFrame() {
    return {};
}

}  // namespace aisle
