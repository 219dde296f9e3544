#pragma once
// Delayed calls by operation name and the waits of timed sequences, all in scaled time.
// Waiting costs nothing per frame: entries sit in time order and only the due ones are touched.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/arena.h"
#include "platform/handle.h"
#include "platform/ops.h"
#include "platform/task.h"
#include "platform/time.h"

namespace aisle {

class Component;

class Scheduler {
  public:
    Scheduler(const Time& time, const SlotTable<Component>& components);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Delayed calls. The caller has checked that the component's type has the operation.
    void invoke(const Component& c, OpId op, double delay);
    // Drops the component's pending calls of one operation (kNoOp: all of them).
    void cancel(const Component& c, OpId op);
    // Drops every call of a component on its way out, in the time of its own calls: they stay
    // queued, never to fire, until they come due or the queue is mostly such and is swept.
    void drop(const Component& c);
    bool isPending(const Component& c, OpId op) const;
    std::size_t pendingCalls() const { return calls_.size() - deadCalls_; }

    // Timed sequences. start() runs the sequence up to its first wait.
    SequenceId start(Component& owner, Task task);
    void stop(SequenceId id);
    void stopAll(const Component& owner);
    std::size_t runningSequences() const { return liveTasks_; }

    // Frame passes, called by the engine in its frame order.
    void runFrameWaits();  // next-frame waits, due delayed calls, due second-waits
    void runEndOfFrame();

    void reserve(std::size_t calls, std::size_t tasks);

    // Where the frames of the owners' sequences come from and go back to.
    void* takeFrame(std::size_t bytes);
    static void* takeHeapFrame(std::size_t bytes);
    static void giveFrame(void* frame, std::size_t bytes) noexcept;

  private:
    struct Call {
        double due;
        std::uint64_t seq;
        SlotId target;  // the component
        OpId op;
    };
    // A second-wait: the order it was made in, then its sequence's slot, in one word. The slot
    // of a sequence that ends while its wait is queued is kept until the entry is gone, so the
    // slot alone names the sequence.
    struct Wait {
        double due;
        std::uint64_t seq;
        std::uint32_t slot() const { return static_cast<std::uint32_t>(seq & kSlotMask); }
        std::uint64_t made() const { return seq >> kSlotBits; }
    };
    static constexpr unsigned kSlotBits = 24;
    static constexpr std::uint64_t kSlotMask = (std::uint64_t{1} << kSlotBits) - 1;
    // Past this many second-waits their order is numbered afresh (once in a lifetime or never).
    static constexpr std::uint64_t kRenumberWaitsAt =
        (std::uint64_t{1} << (64 - kSlotBits)) - (std::uint64_t{1} << 32);
    struct FrameWait {
        SlotId target;
        std::uint64_t frame;  // the frame it was made in; resumes in a later one
    };
    struct ConditionWait {
        SlotId target;
        const std::function<bool()>* condition;  // in the waiting sequence's frame
    };
    struct Join {
        SlotId waiter;
        SlotId other;
    };
    static constexpr std::uint32_t kNoTask = 0xffffffffu;
    // A running sequence. Each owner's sequences are a ring through their slots, in the order
    // they started (the owner keeps the first), so stopping them all costs what it owns.
    struct TaskSlot {
        Task::Handle handle{};
        std::uint32_t generation = 0;
        std::uint32_t owner = 0;  // the owner's slot among the components
        std::uint32_t next = kNoTask, prev = kNoTask;
    };
    // Slots in pages that never move: no slack beyond the last page, no copying as they grow.
    static constexpr unsigned kPageBits = 8;
    static constexpr std::uint32_t kPageSlots = 1u << kPageBits;
    TaskSlot& taskAt(std::uint32_t index) {
        return pages_[index >> kPageBits][index & (kPageSlots - 1)];
    }
    TaskSlot* slot(SlotId id) {
        if (id.index >= taskCount_) return nullptr;
        TaskSlot& t = taskAt(id.index);
        return t.generation == id.generation && t.handle ? &t : nullptr;
    }
    // The sequences executing now, innermost last; one stopped meanwhile is ended once it
    // suspends, never under its own feet.
    struct Running {
        SlotId id;
        bool stopped;
    };
    // A function object, not a function: the heap operations inline it.
    struct Later {
        template <class Timed>
        bool operator()(const Timed& a, const Timed& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    static constexpr Later later{};
    // Timed entries in (due, seq) order. Most arrive in due order (one delay used over and
    // over), so those queue up in a sorted run taken from the front; only the rest pays for
    // the heap.
    template <class Timed>
    class TimedQueue {
      public:
        void push(const Timed& t) {
            if (head_ == run_.size()) {
                run_.clear();
                head_ = 0;
            } else if (run_.size() == run_.capacity() && head_ * 2 >= run_.size()) {
                // Full, and mostly taken: drop the taken front rather than grow (amortised).
                run_.erase(run_.begin(), run_.begin() + static_cast<std::ptrdiff_t>(head_));
                head_ = 0;
            }
            if (run_.empty() || !later(run_.back(), t)) {
                grow(run_);
                run_.push_back(t);
            } else {
                grow(heap_);
                heap_.push_back(t);
                std::push_heap(heap_.begin(), heap_.end(), later);
            }
        }
        bool empty() const { return head_ == run_.size() && heap_.empty(); }
        std::size_t size() const { return run_.size() - head_ + heap_.size(); }
        const Timed& top() const { return fromRun() ? run_[head_] : heap_.front(); }
        Timed pop() {
            if (fromRun()) return run_[head_++];
            std::pop_heap(heap_.begin(), heap_.end(), later);
            Timed t = heap_.back();
            heap_.pop_back();
            return t;
        }
        template <class Pred>
        void removeIf(Pred gone) {
            if (empty()) return;
            run_.erase(
                std::remove_if(run_.begin() + static_cast<std::ptrdiff_t>(head_), run_.end(), gone),
                run_.end());
            auto end = std::remove_if(heap_.begin(), heap_.end(), gone);
            if (end != heap_.end()) {
                heap_.erase(end, heap_.end());
                std::make_heap(heap_.begin(), heap_.end(), later);
            }
        }
        template <class Pred>
        bool anyOf(Pred match) const {
            return std::any_of(run_.begin() + static_cast<std::ptrdiff_t>(head_), run_.end(),
                               match) ||
                   std::any_of(heap_.begin(), heap_.end(), match);
        }
        void reserve(std::size_t n) { run_.reserve(n); }
        // Every entry, to change in place without changing their order.
        template <class F>
        void forEach(F f) {
            for (std::size_t i = head_; i < run_.size(); ++i) f(run_[i]);
            for (Timed& t : heap_) f(t);
        }

      private:
        // By a quarter, not double: thousands waiting keep little idle room.
        static void grow(std::vector<Timed>& v) {
            if (v.size() == v.capacity()) v.reserve(v.size() + v.size() / 4 + 16);
        }
        bool fromRun() const {
            return head_ < run_.size() && (heap_.empty() || !later(run_[head_], heap_.front()));
        }
        std::vector<Timed> run_;  // sorted; run_[head_] is the next
        std::size_t head_ = 0;
        std::vector<Timed> heap_;  // min-heap by (due, seq)
    };
    void resume(SlotId slot);
    // Queues what a suspended sequence waits for; false when that is nothing (it goes on).
    bool queueWait(SlotId id, const Task::promise_type& p);
    void link(Component& owner, std::uint32_t index);
    void unlink(std::uint32_t index);
    void finish(SlotId slot);
    // Entries of dropped calls and ended sequences are left where they are and skipped when
    // they come due; once they are most of a queue, one sweep takes them all.
    static bool worthSweeping(std::size_t dead, std::size_t size) {
        return dead > 64 && dead * 2 > size;
    }
    bool callIsDead(const Call& t) const;
    void sweepCalls();
    void sweepWaits();
    void renumberWaits();

    // Where the owners' frames come from. A frame made here may be started elsewhere (another
    // engine's component) or kept unstarted: the blocks then outlive this scheduler, until the
    // last goes back.
    struct Frames {
        Arena arena;
        std::size_t out = 0;
        bool orphaned = false;
    };
    Frames* frames_;
    const Time& time_;
    const SlotTable<Component>& components_;
    std::uint64_t seq_ = 0;      // delayed calls in the order made
    std::uint64_t waitSeq_ = 0;  // second-waits in the order made
    TimedQueue<Call> calls_;     // delayed calls
    TimedQueue<Wait> waits_;     // second-waits of sequences
    std::size_t deadCalls_ = 0;  // dropped entries still in calls_ or callsMadeThisPass_
    std::size_t deadWaits_ = 0;  // entries of ended sequences still in waits_ or madeThisPass_
    std::vector<FrameWait> nextFrame_, nextFrameSwap_;
    std::vector<ConditionWait> conditions_, conditionsSwap_;
    std::vector<Join> joins_;     // waiting for a running sequence
    std::vector<SlotId> joined_;  // theirs ended: they go on at the next pass
    std::vector<SlotId> endOfFrame_, swap_;
    std::vector<Wait> madeThisPass_;       // waits due already, but made while the pass ran
    std::vector<Call> callsMadeThisPass_;  // the same for delayed calls
    std::vector<std::unique_ptr<TaskSlot[]>> pages_;
    std::uint32_t taskCount_ = 0;  // slots made, in pages_
    std::vector<std::uint32_t> freeTasks_;
    std::size_t liveTasks_ = 0;
    std::vector<Running> running_;
    std::vector<SlotId> stopping_;  // stopAll's list, nested calls after it
};

}  // namespace aisle
