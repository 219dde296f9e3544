#include "platform/scheduler.h"

#include <algorithm>
#include <utility>

#include "platform/component.h"

namespace aisle {

namespace {
// Sub-microsecond slack so that sums of frame times land on the second they aim at.
constexpr double kSlack = 1e-9;
}  // namespace

void Scheduler::TimedQueue::push(const Timed& t) {
    if (head_ == run_.size()) {
        run_.clear();
        head_ = 0;
    }
    if (run_.empty() || !later(run_.back(), t)) {
        run_.push_back(t);
    } else {
        heap_.push_back(t);
        std::push_heap(heap_.begin(), heap_.end(), later);
    }
}

Scheduler::Timed Scheduler::TimedQueue::pop() {
    if (!fromRun()) {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        Timed t = heap_.back();
        heap_.pop_back();
        return t;
    }
    Timed t = run_[head_++];
    // Drop the taken front once it is most of the run (amortised; the capacity stays).
    if (head_ >= 64 && head_ * 2 >= run_.size()) {
        run_.erase(run_.begin(), run_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    return t;
}

void scheduleWait(Scheduler& s, SlotId slot, WaitKind kind, double seconds) {
    s.wait(slot, kind, seconds);
}

void scheduleCondition(Scheduler& s, SlotId slot, std::function<bool()> condition) {
    s.waitUntil(slot, std::move(condition));
}

bool scheduleJoin(Scheduler& s, SlotId slot, SequenceId other) {
    return s.join(slot, other);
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
    nextFrameSwap_.reserve(tasks);
    endOfFrame_.reserve(tasks);
    swap_.reserve(tasks);
    tasks_.reserve(tasks);
    freeTasks_.reserve(tasks);
}

void Scheduler::invoke(const Component& c, OpId op, double delay) {
    calls_.push({time_.time + std::max(0.0, delay), seq_++, c.id_, op});
    ++c.pendingCalls_;
}

void Scheduler::cancel(const Component& c, OpId op) {
    if (c.pendingCalls_ == 0) return;
    auto match = [&](const Timed& t) { return t.target == c.id_ && (op == kNoOp || t.op == op); };
    const std::size_t before = calls_.size() + callsMadeThisPass_.size();
    calls_.removeIf(match);
    // Calls made while the delayed-call pass runs wait beside the queue until it ends.
    std::erase_if(callsMadeThisPass_, match);
    c.pendingCalls_ -=
        static_cast<std::uint32_t>(before - calls_.size() - callsMadeThisPass_.size());
}

void Scheduler::drop(const Component& c) {
    deadCalls_ += c.pendingCalls_;
    c.pendingCalls_ = 0;
    if (worthSweeping(deadCalls_, calls_.size())) sweepCalls();
}

bool Scheduler::callIsDead(const Timed& t) const {
    const Component* c = components_.resolve(t.target);
    return !c || c->retired_;
}

void Scheduler::sweepCalls() {
    const std::size_t before = calls_.size();
    calls_.removeIf([&](const Timed& t) { return callIsDead(t); });
    deadCalls_ -= before - calls_.size();
}

void Scheduler::sweepWaits() {
    const std::size_t before = waits_.size();
    waits_.removeIf([&](const Timed& t) { return !slot(t.target); });
    deadWaits_ -= before - waits_.size();
}

bool Scheduler::isPending(const Component& c, OpId op) const {
    if (c.pendingCalls_ == 0) return false;
    auto match = [&](const Timed& t) { return t.target == c.id_ && t.op == op; };
    return calls_.anyOf(match) ||
           std::any_of(callsMadeThisPass_.begin(), callsMadeThisPass_.end(), match);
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
    // Forget finished sequences of this owner so its list stays short; only when the list
    // reaches a power of two, so an owner running thousands stays linear, not quadratic.
    auto& mine = owner.sequences_;
    if (mine.size() >= 4 && (mine.size() & (mine.size() - 1)) == 0)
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
    if (std::exchange(t->timed, false)) ++deadWaits_;
    if (++t->generation == 0) t->generation = 1;
    freeTasks_.push_back(id.index);
    --liveTasks_;
    if (!joins_.empty()) {
        for (const Join& j : joins_)
            if (j.other == id) joined_.push_back(j.waiter);
        std::erase_if(joins_, [&](const Join& j) { return j.other == id || j.waiter == id; });
    }
    h.destroy();  // runs the destructors of the sequence's locals
    if (worthSweeping(deadWaits_, waits_.size())) sweepWaits();
}

void Scheduler::stop(SequenceId id) {
    TaskSlot* t = slot(id.slot);
    if (!t) return;
    // A sequence that is executing (or started the one that is) is on the stack: it is
    // destroyed once it suspends, never under its own feet.
    if (t->killed ||
        std::find(runningStack_.begin(), runningStack_.end(), id.slot) != runningStack_.end()) {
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
            waits_.push({time_.time + std::max(0.0, seconds), seq_++, id, kNoOp});
            t->timed = true;
            break;
        case WaitKind::NextFrame:
            nextFrame_.push_back({id, time_.frameCount});
            break;
        case WaitKind::EndOfFrame:
            endOfFrame_.push_back(id);
            break;
    }
}

void Scheduler::waitUntil(SlotId id, std::function<bool()> condition) {
    TaskSlot* t = slot(id);
    if (!t || t->killed) return;
    conditions_.push_back({id, std::move(condition)});
}

bool Scheduler::join(SlotId id, SequenceId other) {
    TaskSlot* t = slot(id);
    TaskSlot* o = slot(other.slot);
    if (!t || t->killed || !o || other.slot == id) return false;
    joins_.push_back({id, other.slot});
    return true;
}

void Scheduler::runFrameWaits() {
    // Only what was scheduled before this pass runs now; a zero wait made during the pass goes
    // to the next frame instead of spinning here.
    const std::uint64_t passSeq = seq_;
    // A next-frame wait made earlier in this frame (in start or update) waits for the next one.
    nextFrameSwap_.clear();
    nextFrameSwap_.swap(nextFrame_);
    for (const FrameWait& w : nextFrameSwap_)
        if (w.frame >= time_.frameCount) nextFrame_.push_back(w);
    for (const FrameWait& w : nextFrameSwap_)
        if (w.frame < time_.frameCount) resume(w.target);
    nextFrameSwap_.clear();
    // Then those whose sequence ended, and the conditions, each made before this pass.
    if (!joined_.empty()) {
        std::vector<SlotId> go;
        go.swap(joined_);
        for (SlotId id : go) resume(id);
    }
    if (!conditions_.empty()) {
        conditionsSwap_.clear();
        conditionsSwap_.swap(conditions_);
        for (std::size_t i = 0; i < conditionsSwap_.size(); ++i) {
            ConditionWait& w = conditionsSwap_[i];
            TaskSlot* t = slot(w.target);
            if (!t || t->killed) continue;  // gone with its owner: its condition is not asked
            if (w.condition()) {
                resume(w.target);
            } else {
                conditions_.push_back(std::move(w));
            }
        }
        conditionsSwap_.clear();
    }

    // What the pass itself schedules can sort before older due entries (frame times add up to a
    // hair under the second they aim at), so it is set aside rather than ending the pass.
    const double now = time_.time + kSlack;
    while (!calls_.empty() && calls_.top().due <= now) {
        Timed call = calls_.pop();
        if (call.seq >= passSeq) {
            callsMadeThisPass_.push_back(call);
            continue;
        }
        if (callIsDead(call)) {  // dropped with its component
            --deadCalls_;
            continue;
        }
        Component* c = components_.resolve(call.target);
        --c->pendingCalls_;
        if (c->destroyed()) continue;  // removed, on its way out at the end of the frame
        c->call(call.op);
    }
    for (const Timed& t : callsMadeThisPass_) calls_.push(t);
    callsMadeThisPass_.clear();
    while (!waits_.empty() && waits_.top().due <= now) {
        Timed wait = waits_.pop();
        if (wait.seq >= passSeq) {
            madeThisPass_.push_back(wait);
            continue;
        }
        TaskSlot* t = slot(wait.target);
        if (!t) {  // its sequence ended
            --deadWaits_;
            continue;
        }
        t->timed = false;
        resume(wait.target);
    }
    for (const Timed& t : madeThisPass_) waits_.push(t);
    madeThisPass_.clear();
}

void Scheduler::runEndOfFrame() {
    swap_.clear();
    swap_.swap(endOfFrame_);
    for (SlotId id : swap_) resume(id);
    swap_.clear();
}

}  // namespace aisle
