#include "platform/scheduler.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/component.h"

namespace aisle {

namespace {
// Sub-microsecond slack so that sums of frame times land on the second they aim at.
constexpr double kSlack = 1e-9;
}  // namespace

// A frame's block: the frame, then where it goes back to (null: the heap).
namespace {
std::size_t trailerAt(std::size_t bytes) {
    return (bytes + alignof(void*) - 1) & ~(alignof(void*) - 1);
}
std::size_t blockBytes(std::size_t bytes) {
    return trailerAt(bytes) + sizeof(void*);
}
}  // namespace

void* Scheduler::takeFrame(std::size_t bytes) {
    void* block = frames_->arena.take(blockBytes(bytes));
    std::memcpy(static_cast<unsigned char*>(block) + trailerAt(bytes), &frames_, sizeof frames_);
    ++frames_->out;
    return block;
}

void* Scheduler::takeHeapFrame(std::size_t bytes) {
    void* block = ::operator new(blockBytes(bytes));
    std::memset(static_cast<unsigned char*>(block) + trailerAt(bytes), 0, sizeof(Frames*));
    return block;
}

void Scheduler::giveFrame(void* frame, std::size_t bytes) noexcept {
    Frames* home = nullptr;
    std::memcpy(&home, static_cast<unsigned char*>(frame) + trailerAt(bytes), sizeof home);
    if (!home) {
        ::operator delete(frame);
        return;
    }
    home->arena.give(frame, blockBytes(bytes));
    if (--home->out == 0 && home->orphaned) delete home;
}

void* detail::takeFrame(std::size_t bytes) {
    return Scheduler::takeHeapFrame(bytes);
}

void detail::giveFrame(void* frame, std::size_t bytes) noexcept {
    Scheduler::giveFrame(frame, bytes);
}

Scheduler::Scheduler(const Time& time, const SlotTable<Component>& components)
    : frames_(new Frames), time_(time), components_(components) {}

Scheduler::~Scheduler() {
    for (std::uint32_t i = 0; i < taskCount_; ++i)
        if (TaskSlot& t = taskAt(i); t.handle) t.handle.destroy();
    if (frames_->out == 0) {
        delete frames_;
    } else {
        frames_->orphaned = true;
    }
}

void Scheduler::reserve(std::size_t calls, std::size_t tasks) {
    calls_.reserve(calls);
    waits_.reserve(tasks);
    nextFrame_.reserve(tasks);
    nextFrameSwap_.reserve(tasks);
    endOfFrame_.reserve(tasks);
    swap_.reserve(tasks);
    pages_.reserve((tasks + kPageSlots - 1) / kPageSlots);
    freeTasks_.reserve(tasks);
}

void Scheduler::invoke(const Component& c, OpId op, double delay) {
    calls_.push({time_.time + std::max(0.0, delay), seq_++, c.id_, op});
    ++c.pendingCalls_;
}

void Scheduler::cancel(const Component& c, OpId op) {
    if (c.pendingCalls_ == 0) return;
    auto match = [&](const Call& t) { return t.target == c.id_ && (op == kNoOp || t.op == op); };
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

bool Scheduler::callIsDead(const Call& t) const {
    const Component* c = components_.resolve(t.target);
    return !c || c->retired_;
}

void Scheduler::sweepCalls() {
    const std::size_t before = calls_.size();
    calls_.removeIf([&](const Call& t) { return callIsDead(t); });
    deadCalls_ -= before - calls_.size();
}

void Scheduler::sweepWaits() {
    const std::size_t before = waits_.size();
    waits_.removeIf([&](const Wait& w) {
        if (taskAt(w.slot()).handle) return false;
        freeTasks_.push_back(w.slot());  // its sequence ended: the slot is free now
        return true;
    });
    deadWaits_ -= before - waits_.size();
}

void Scheduler::renumberWaits() {
    std::vector<std::uint64_t> made;
    made.reserve(waits_.size());
    waits_.forEach([&](Wait& w) { made.push_back(w.made()); });
    std::sort(made.begin(), made.end());
    waits_.forEach([&](Wait& w) {
        const auto rank = static_cast<std::uint64_t>(
            std::lower_bound(made.begin(), made.end(), w.made()) - made.begin());
        w.seq = rank << kSlotBits | w.slot();
    });
    waitSeq_ = made.size();
}

bool Scheduler::isPending(const Component& c, OpId op) const {
    if (c.pendingCalls_ == 0) return false;
    auto match = [&](const Call& t) { return t.target == c.id_ && t.op == op; };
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
        if (taskCount_ > kSlotMask) {
            Task dropped(h);  // its frame goes
            throw std::length_error("more timed sequences at once than a wait can name");
        }
        if (taskCount_ % kPageSlots == 0)
            pages_.push_back(std::make_unique<TaskSlot[]>(kPageSlots));
        index = taskCount_++;
    }
    TaskSlot& t = taskAt(index);
    if (++t.generation == 0) t.generation = 1;
    t.handle = h;
    const SlotId id{index, t.generation};
    link(owner, index);
    ++liveTasks_;
    resume(id);
    return {id};
}

void Scheduler::link(Component& owner, std::uint32_t index) {
    TaskSlot& t = taskAt(index);
    t.owner = owner.id_.index;
    const std::uint32_t first = owner.firstSequence_;
    if (first == kNoTask) {
        owner.firstSequence_ = t.next = t.prev = index;
        return;
    }
    TaskSlot& head = taskAt(first);
    t.next = first;
    t.prev = head.prev;
    taskAt(head.prev).next = index;
    head.prev = index;
}

void Scheduler::unlink(std::uint32_t index) {
    TaskSlot& t = taskAt(index);
    // The owner is still in the table: it stops its sequences before it goes.
    Component& owner = *components_.at(t.owner);
    if (t.next == index) {
        owner.firstSequence_ = kNoTask;
    } else {
        taskAt(t.prev).next = t.next;
        taskAt(t.next).prev = t.prev;
        if (owner.firstSequence_ == index) owner.firstSequence_ = t.next;
    }
    t.next = t.prev = kNoTask;
}

void Scheduler::resume(SlotId id) {
    TaskSlot* t = slot(id);
    if (!t) return;
    Task::Handle h = t->handle;
    Task::promise_type& p = h.promise();
    running_.push_back({id, false});
    bool ended;
    do {
        p.waiting = 0;
        h.resume();
        ended = running_.back().stopped || h.done();
    } while (!ended && !queueWait(id, p));
    running_.pop_back();
    if (ended) {
        p.waiting = 0;  // whatever it waits for now was never queued
        finish(id);
    }
}

bool Scheduler::queueWait(SlotId id, const Task::promise_type& p) {
    switch (p.kind()) {
        case WaitKind::Seconds:
            waits_.push({time_.time + std::max(0.0, p.awaiter<WaitSeconds>().seconds),
                         waitSeq_++ << kSlotBits | id.index});
            return true;
        case WaitKind::NextFrame:
            nextFrame_.push_back({id, time_.frameCount});
            return true;
        case WaitKind::EndOfFrame:
            endOfFrame_.push_back(id);
            return true;
        case WaitKind::Until:
            conditions_.push_back({id, &p.awaiter<WaitUntil>().condition});
            return true;
        case WaitKind::For: {
            const SlotId other = p.awaiter<WaitFor>().other.slot;
            if (other == id || !slot(other)) return false;
            joins_.push_back({id, other});
            return true;
        }
        case WaitKind::None:
            break;
    }
    return true;  // suspended on something else: it waits to be stopped
}

void Scheduler::finish(SlotId id) {
    TaskSlot* t = slot(id);
    if (!t) return;
    Task::Handle h = t->handle;
    unlink(id.index);
    t->handle = {};
    if (++t->generation == 0) t->generation = 1;
    if (h.promise().kind() == WaitKind::Seconds) {
        ++deadWaits_;  // its entry stays in waits_, and the slot with it until the entry goes
    } else {
        freeTasks_.push_back(id.index);
    }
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
    if (!slot(id.slot)) return;
    for (Running& r : running_)
        if (r.id == id.slot) {
            r.stopped = true;
            return;
        }
    finish(id.slot);
}

void Scheduler::stopAll(const Component& owner) {
    const std::uint32_t first = owner.firstSequence_;
    if (first == kNoTask) return;
    // Stopping one runs its locals' destructors, which may stop others: the list is taken first.
    const std::size_t from = stopping_.size();
    std::uint32_t i = first;
    do {
        stopping_.push_back({i, taskAt(i).generation});
        i = taskAt(i).next;
    } while (i != first);
    for (std::size_t k = from; k < stopping_.size(); ++k) stop({stopping_[k]});
    stopping_.resize(from);
}

void Scheduler::runFrameWaits() {
    // Only what was scheduled before this pass runs now; a zero wait made during the pass goes
    // to the next frame instead of spinning here.
    if (waitSeq_ >= kRenumberWaitsAt) renumberWaits();
    const std::uint64_t passSeq = seq_;
    const std::uint64_t passWaitSeq = waitSeq_;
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
            if (!slot(w.target)) continue;  // gone with its owner: its condition is not asked
            if ((*w.condition)()) {
                resume(w.target);
            } else {
                conditions_.push_back(w);
            }
        }
        conditionsSwap_.clear();
    }

    // What the pass itself schedules can sort before older due entries (frame times add up to a
    // hair under the second they aim at), so it is set aside rather than ending the pass.
    const double now = time_.time + kSlack;
    while (!calls_.empty() && calls_.top().due <= now) {
        Call call = calls_.pop();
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
    for (const Call& t : callsMadeThisPass_) calls_.push(t);
    callsMadeThisPass_.clear();
    while (!waits_.empty() && waits_.top().due <= now) {
        Wait wait = waits_.pop();
        if (wait.made() >= passWaitSeq) {
            madeThisPass_.push_back(wait);
            continue;
        }
        TaskSlot& t = taskAt(wait.slot());
        if (!t.handle) {  // its sequence ended: the slot is free now
            --deadWaits_;
            freeTasks_.push_back(wait.slot());
            continue;
        }
        resume({wait.slot(), t.generation});
    }
    for (const Wait& t : madeThisPass_) waits_.push(t);
    madeThisPass_.clear();
}

void Scheduler::runEndOfFrame() {
    swap_.clear();
    swap_.swap(endOfFrame_);
    for (SlotId id : swap_) resume(id);
    swap_.clear();
}

}  // namespace aisle
