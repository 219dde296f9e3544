#include "platform/scheduler.h"

#include <algorithm>

#include "platform/component.h"

namespace aisle {

namespace {
// Sub-microsecond slack so that sums of frame times land on the second they aim at.
constexpr double kSlack = 1e-9;
}  // namespace

void scheduleWait(Scheduler& s, SlotId slot, WaitKind kind, double seconds) {
    s.wait(slot, kind, seconds);
}

Scheduler::Scheduler(const Time& time, const SlotTable<Component>& components)
    : time_(time), components_(components) {}

Scheduler::~Scheduler() {
    for (TaskSlot& t : tasks_)
        if (t.handle) t.handle.destroy();
}

void Scheduler::reserve(std::size_t calls, std::size_t tasks) {
    calls_.reserve(calls);
    waits_.reserve(tasks);
    nextFrame_.reserve(tasks);
    endOfFrame_.reserve(tasks);
    swap_.reserve(tasks);
    tasks_.reserve(tasks);
    freeTasks_.reserve(tasks);
}

void Scheduler::invoke(const Component& c, OpId op, double delay) {
    calls_.push_back({time_.time + std::max(0.0, delay), seq_++, c.id_, op});
    std::push_heap(calls_.begin(), calls_.end(), later);
}

void Scheduler::cancel(const Component& c, OpId op) {
    auto gone = [&](const Timed& t) { return t.target == c.id_ && (op == kNoOp || t.op == op); };
    auto end = std::remove_if(calls_.begin(), calls_.end(), gone);
    if (end != calls_.end()) {
        calls_.erase(end, calls_.end());
        std::make_heap(calls_.begin(), calls_.end(), later);
    }
}

bool Scheduler::isPending(const Component& c, OpId op) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Timed& t) { return t.target == c.id_ && t.op == op; });
}

SequenceId Scheduler::start(Component& owner, Task task) {
    Task::Handle h = task.release();
    if (!h) return {};
    std::uint32_t index;
    if (!freeTasks_.empty()) {
        index = freeTasks_.back();
        freeTasks_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(tasks_.size());
        tasks_.push_back({});
    }
    TaskSlot& t = tasks_[index];
    if (++t.generation == 0) t.generation = 1;
    t.handle = h;
    t.owner = &owner;
    t.killed = false;
    SlotId id{index, t.generation};
    h.promise().scheduler = this;
    h.promise().slot = id;
    ++liveTasks_;
    // Forget finished sequences of this owner so its list stays short.
    auto& mine = owner.sequences_;
    mine.erase(std::remove_if(mine.begin(), mine.end(), [&](SlotId s) { return !slot(s); }),
               mine.end());
    mine.push_back(id);
    resume(id);
    return {id};
}

void Scheduler::resume(SlotId id) {
    TaskSlot* t = slot(id);
    if (!t || t->killed) return;
    runningStack_.push_back(id);
    Task::Handle h = t->handle;
    h.resume();
    runningStack_.pop_back();
    t = slot(id);  // tasks_ may have grown while it ran
    if (t && (t->killed || h.done())) finish(id);
}

void Scheduler::finish(SlotId id) {
    TaskSlot* t = slot(id);
    if (!t) return;
    Task::Handle h = t->handle;
    t->handle = {};
    t->owner = nullptr;
    t->killed = false;
    if (++t->generation == 0) t->generation = 1;
    freeTasks_.push_back(id.index);
    --liveTasks_;
    h.destroy();  // runs the destructors of the sequence's locals
}

void Scheduler::stop(SequenceId id) {
    TaskSlot* t = slot(id.slot);
    if (!t) return;
    // A sequence that is executing (or started the one that is) is on the stack: it is
    // destroyed once it suspends, never under its own feet.
    if (t->killed || std::find(runningStack_.begin(), runningStack_.end(), id.slot) !=
                         runningStack_.end()) {
        t->killed = true;
        return;
    }
    finish(id.slot);
}

void Scheduler::stopAll(const Component& owner) {
    for (SlotId s : owner.sequences_) stop({s});
}

void Scheduler::wait(SlotId id, WaitKind kind, double seconds) {
    TaskSlot* t = slot(id);
    if (!t || t->killed) return;
    switch (kind) {
        case WaitKind::Seconds:
            waits_.push_back({time_.time + std::max(0.0, seconds), seq_++, id, kNoOp});
            std::push_heap(waits_.begin(), waits_.end(), later);
            break;
        case WaitKind::NextFrame:
            nextFrame_.push_back(id);
            break;
        case WaitKind::EndOfFrame:
            endOfFrame_.push_back(id);
            break;
    }
}

void Scheduler::runFrameWaits() {
    // Only what was scheduled before this pass runs now; a zero wait made during the pass goes
    // to the next frame instead of spinning here.
    const std::uint64_t passSeq = seq_;
    swap_.clear();
    swap_.swap(nextFrame_);
    for (SlotId id : swap_) resume(id);
    swap_.clear();

    const double now = time_.time + kSlack;
    while (!calls_.empty() && calls_.front().due <= now && calls_.front().seq < passSeq) {
        std::pop_heap(calls_.begin(), calls_.end(), later);
        Timed call = calls_.back();
        calls_.pop_back();
        Component* c = components_.resolve(call.target);
        if (!c || c->destroyed()) continue;  // dropped with its component
        c->call(call.op);
    }
    while (!waits_.empty() && waits_.front().due <= now && waits_.front().seq < passSeq) {
        std::pop_heap(waits_.begin(), waits_.end(), later);
        SlotId id = waits_.back().target;
        waits_.pop_back();
        resume(id);
    }
}

void Scheduler::runEndOfFrame() {
    swap_.clear();
    swap_.swap(endOfFrame_);
    for (SlotId id : swap_) resume(id);
    swap_.clear();
}

}  // namespace aisle
