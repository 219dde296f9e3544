#pragma once
// Timed sequences: C++20 coroutines owned by a component. A sequence waits scaled seconds, one
// frame, to the end of the frame, until a condition holds or until another sequence ends. It is
// never resumed after its owner is gone: killing it destroys its frame (and the destructors of
// its locals run).
#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/handle.h"

namespace aisle {

class Component;

// A sequence's frame comes from its owner's engine when the sequence is a member of a component
// (or takes one first): starting one is then no trip to the allocator. Any other frame comes from
// the heap. Each block ends in a word naming where it goes back to.
namespace detail {
void* takeFrame(const Component& owner, std::size_t bytes);
void* takeFrame(std::size_t bytes);
void giveFrame(void* frame, std::size_t bytes) noexcept;
}  // namespace detail

// What a suspended sequence waits for, read by the scheduler once it has suspended: the
// awaiter's address (it lives in the frame until the sequence goes on) with the kind of wait in
// its low bits.
enum class WaitKind : std::uintptr_t { None = 0, Seconds, NextFrame, EndOfFrame, Until, For };
inline constexpr std::uintptr_t kWaitKindBits = 7;

class Task {
  public:
    struct promise_type {
        std::uintptr_t waiting = 0;

        template <class Owner, class... Args>
        requires std::derived_from<Owner, Component>
        static void* operator new(std::size_t bytes, Owner& owner, Args&&...) {
            return detail::takeFrame(owner, bytes);
        }
        static void* operator new(std::size_t bytes) { return detail::takeFrame(bytes); }
        static void operator delete(void* frame, std::size_t bytes) noexcept {
            detail::giveFrame(frame, bytes);
        }

        Task get_return_object() {
            return Task{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }

        void wait(WaitKind kind, const void* awaiter = nullptr) {
            waiting = reinterpret_cast<std::uintptr_t>(awaiter) | static_cast<std::uintptr_t>(kind);
        }
        WaitKind kind() const { return static_cast<WaitKind>(waiting & kWaitKindBits); }
        template <class Awaiter>
        const Awaiter& awaiter() const {
            return *reinterpret_cast<const Awaiter*>(waiting & ~kWaitKindBits);
        }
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

// The awaiters only say what they wait for; the scheduler that resumed the sequence queues it
// once it has suspended. Those with something to say are aligned past the kind's bits.
struct alignas(8) WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { h.promise().wait(WaitKind::Seconds, this); }
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { h.promise().wait(WaitKind::NextFrame); }
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { h.promise().wait(WaitKind::EndOfFrame); }
    void await_resume() const noexcept {}
};

// Holds when the condition does, checked at once and then once a frame where next-frame waits
// resume (frames go on while the time scale is frozen, so the condition alone decides).
struct alignas(8) WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Task::Handle h) const { h.promise().wait(WaitKind::Until, this); }
    void await_resume() const noexcept {}
};
// Goes on once the other sequence has ended (run to its end, or stopped, also with its owner):
// at the next pass of next-frame waits. One that is not running (or this very one) does not wait.
struct alignas(8) WaitFor {
    SequenceId other;
    bool await_ready() const noexcept { return other.null(); }
    void await_suspend(Task::Handle h) const { h.promise().wait(WaitKind::For, this); }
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
