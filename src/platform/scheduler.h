#pragma once
// Delayed calls by operation name and the waits of timed sequences, all in scaled time.
// Waiting costs nothing per frame: due entries sit in a heap and only the due ones are touched.
#include <cstdint>
#include <vector>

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
    bool isPending(const Component& c, OpId op) const;
    std::size_t pendingCalls() const { return calls_.size(); }

    // Timed sequences. start() runs the sequence up to its first wait.
    SequenceId start(Component& owner, Task task);
    void stop(SequenceId id);
    void stopAll(const Component& owner);
    std::size_t runningSequences() const { return liveTasks_; }

    // Frame passes, called by the engine in its frame order.
    void runFrameWaits();  // next-frame waits, due delayed calls, due second-waits
    void runEndOfFrame();

    void reserve(std::size_t calls, std::size_t tasks);

    // Used by the awaiters.
    void wait(SlotId slot, WaitKind kind, double seconds);

private:
    struct Timed {
        double due;
        std::uint64_t seq;
        SlotId target;  // component (calls) or task (waits)
        OpId op;
    };
    struct TaskSlot {
        Task::Handle handle{};
        Component* owner = nullptr;
        std::uint32_t generation = 0;
        bool killed = false;
    };
    TaskSlot* slot(SlotId id) {
        if (id.index >= tasks_.size()) return nullptr;
        TaskSlot& t = tasks_[id.index];
        return t.generation == id.generation && t.handle ? &t : nullptr;
    }
    static bool later(const Timed& a, const Timed& b) {
        return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
    void resume(SlotId slot);
    void finish(SlotId slot);

    const Time& time_;
    const SlotTable<Component>& components_;
    std::uint64_t seq_ = 0;
    std::vector<Timed> calls_;  // min-heap by (due, seq)
    std::vector<Timed> waits_;  // min-heap by (due, seq)
    std::vector<SlotId> nextFrame_, endOfFrame_, swap_;
    std::vector<TaskSlot> tasks_;
    std::vector<std::uint32_t> freeTasks_;
    std::size_t liveTasks_ = 0;
    std::vector<SlotId> runningStack_;
};

}  // namespace aisle
