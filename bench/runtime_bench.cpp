// The runtime's speed and memory. Every benchmark measures its floor in the same run (plain
// objects side by side, a bare C++20 coroutine, a binary heap, plain allocations, an empty
// engine) and reports counters:
//   <figure>   what the runtime costs         floor_<figure>   the floor beside it
//   x_floor    figure / floor                 target_<...>     what it must stay at or under
// Times are this thread's CPU time, so other work on a shared machine does not count against
// them. Heap use is counted by the operator new/delete below (this binary only), in untimed
// rounds of their own.
//
//   scripts/build.sh release --target aisle_bench
//   bench/check build/release --benchmark_filter=BM_Runtime
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <coroutine>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cpu_time.h"
#include "heap_count.h"
#include "platform/engine.h"

// --- counting allocator --------------------------------------------------------------------
namespace {
struct HeapCount {
    bool on = false;       // counting only in untimed rounds: timed ones see the plain allocator
    std::size_t news = 0;  // allocations made
    long long live = 0;    // bytes held, as the allocator hands them out
};
// Per thread, so workers elsewhere in the binary never blur the main thread's figures.
thread_local HeapCount heap;

// Counts the allocations and bytes of one untimed round.
class Counted {
  public:
    Counted() : news_(heap.news), live_(heap.live) { heap.on = true; }
    ~Counted() { heap.on = false; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    double allocs() const { return static_cast<double>(heap.news - news_); }
    double bytes() const { return static_cast<double>(heap.live) - static_cast<double>(live_); }

  private:
    std::size_t news_;
    long long live_;
};
}  // namespace

// GCC takes the free() inside a replacement operator delete for a mismatch; here it is the point.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (heap.on) {
        ++heap.news;
        heap.live += static_cast<long long>(malloc_usable_size(p));
    }
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    if (heap.on) heap.live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
// The aligned forms too: the runtime's arenas take their slabs with them.
void* operator new(std::size_t n, std::align_val_t a) {
    void* p =
        std::aligned_alloc(static_cast<std::size_t>(a), (n + static_cast<std::size_t>(a) - 1) &
                                                            ~(static_cast<std::size_t>(a) - 1));
    if (!p) throw std::bad_alloc();
    if (heap.on) {
        ++heap.news;
        heap.live += static_cast<long long>(malloc_usable_size(p));
    }
    return p;
}
void operator delete(void* p, std::align_val_t) noexcept {
    operator delete(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    operator delete(p);
}
#pragma GCC diagnostic pop

void aisle::bench::countHeap(bool on) {
    heap.on = on;
}
std::size_t aisle::bench::heapAllocations() {
    return heap.news;
}

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kCount = 10'000;

using bench::cpuNs;

// --- the components measured -----------------------------------------------------------------
class Spinner : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    void update() override { ++ticks; }
    std::uint64_t ticks = 0;
};

class Idle : public Component {};

class Pinger : public Component {
  public:
    static void bind(Ops<Pinger>& ops) { ops.add("ping", &Pinger::ping); }
    Pinger() = default;
    explicit Pinger(int* fired) : fired_(fired) {}
    void ping() { ++*fired_; }
    virtual void pingVirtual() { ++*fired_; }

  private:
    int* fired_ = nullptr;
};

class Listener : public Component {
  public:
    static void bind(Ops<Listener>& ops) { ops.add("hit", &Listener::hit); }
    void hit() { ++hits; }
    virtual void hitVirtual() { ++hits; }
    std::uint64_t hits = 0;
};

class Repeater : public Component {
  public:
    static void bind(Ops<Repeater>& ops) { ops.add("again", &Repeater::again); }
    void again() { invoke("again", 0.1); }
};

// A sequence that waits 1 s once, a member of its component as the game's sequences are (so
// its frame comes from the engine).
class Host : public Component {
  public:
    Task waitOnce(int* done) {
        co_await waitSeconds(1);
        ++*done;
    }
};

Task waitLong() {
    co_await waitSeconds(1e6);
}

Task loopForever() {
    for (;;) {
        co_await nextFrame();
        co_await waitSeconds(0.05);
        co_await endOfFrame();
    }
}

// The floor for sequences: a bare coroutine that suspends once and is resumed from a list.
struct Bare {
    struct promise_type {
        Bare get_return_object() {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> h;
};

// A member of a plain object, like the sequence it is the floor of: the frames carry the same.
struct BareHost {
    Bare once(int* done) {
        co_await std::suspend_always{};
        ++*done;
    }
};

// Floors are real virtual calls: the compiler may not see through them to the one override this
// file has, which it otherwise would (and then the floor would be no call at all).
#define AISLE_VIRTUAL_FLOOR __attribute__((noinline, optimize("no-devirtualize")))

AISLE_VIRTUAL_FLOOR void updateAll(const std::vector<Spinner*>& spinners) {
    for (Spinner* s : spinners) s->update();
}

AISLE_VIRTUAL_FLOOR void hitAll(const std::vector<Listener*>& listeners) {
    for (Listener* l : listeners) l->hitVirtual();
}

AISLE_VIRTUAL_FLOOR void hitMany(Listener* l, int times) {
    for (int i = 0; i < times; ++i) l->hitVirtual();
}

// Plain objects side by side in one array, and the list of them a loop walks: what per-type
// contiguous storage would give, the floor for every per-component loop.
template <class T>
struct Contiguous {
    explicit Contiguous(int n) : items(new T[static_cast<std::size_t>(n)]) {
        for (int i = 0; i < n; ++i) list.push_back(&items[static_cast<std::size_t>(i)]);
    }
    std::unique_ptr<T[]> items;
    std::vector<T*> list;
};

// A run's ratio against its floor, with the target it must stay under.
void ratio(benchmark::State& state, const std::string& name, double figure, double floor,
           double target) {
    state.counters[name] = floor > 0 ? figure / floor : 0;
    state.counters["target_" + name] = target;
}

// --- per-frame dispatch ----------------------------------------------------------------------
// 10,000 components with a trivial update, 300 frames, against the same objects' virtual
// update called from a plain loop and against as many plain objects side by side. Frame and
// floors alternate so all see the same machine.
void BM_RuntimeUpdateDispatch(benchmark::State& state) {
    constexpr int kFrames = 300;
    Engine e;
    std::vector<Spinner*> spinners;
    for (int i = 0; i < kCount; ++i) spinners.push_back(&e.createObject("Spinner").add<Spinner>());
    Contiguous<Spinner> plain(kCount);
    e.frame(kFrame);  // starts
    double engineNs = 0, scatteredNs = 0, floorNs = 0;
    for (auto _ : state) {
        double ns = 0;
        for (int f = 0; f < kFrames; ++f) {
            const double t0 = cpuNs();
            e.frame(kFrame);
            const double t1 = cpuNs();
            updateAll(spinners);
            const double t2 = cpuNs();
            updateAll(plain.list);
            floorNs += cpuNs() - t2;
            scatteredNs += t2 - t1;
            ns += t1 - t0;
        }
        engineNs += ns;
        state.SetIterationTime(ns * 1e-9);
    }
    double allocs = 0;
    {
        Counted counted;
        for (int f = 0; f < kFrames; ++f) e.frame(kFrame);
        allocs = counted.allocs();
    }
    benchmark::DoNotOptimize(spinners.front()->ticks);
    benchmark::DoNotOptimize(plain.list.front()->ticks);
    const double calls = static_cast<double>(state.iterations()) * kFrames * kCount;
    state.counters["call_ns"] = engineNs / calls;
    state.counters["floor_call_ns"] = floorNs / calls;
    state.counters["scattered_call_ns"] = scatteredNs / calls;
    ratio(state, "x_floor", engineNs, floorNs, 2);
    state.counters["allocs_per_frame"] = allocs / kFrames;
    state.counters["target_allocs_per_frame"] = 0;
}
BENCHMARK(BM_RuntimeUpdateDispatch)->UseManualTime()->Unit(benchmark::kMillisecond);

// 10,000 objects whose component has no per-frame operation, against an engine with none.
void BM_RuntimeIdleObjects(benchmark::State& state) {
    constexpr int kFrames = 1000;
    Engine empty, idle;
    for (int i = 0; i < kCount; ++i) idle.createObject("Idle").add<Idle>();
    empty.frame(kFrame);
    idle.frame(kFrame);
    double idleNs = 0, emptyNs = 0;
    for (auto _ : state) {
        const double t0 = cpuNs();
        for (int f = 0; f < kFrames; ++f) idle.frame(kFrame);
        const double t1 = cpuNs();
        for (int f = 0; f < kFrames; ++f) empty.frame(kFrame);
        emptyNs += cpuNs() - t1;
        idleNs += t1 - t0;
        state.SetIterationTime((t1 - t0) * 1e-9);
    }
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    state.counters["frame_ns"] = idleNs / frames;
    state.counters["floor_frame_ns"] = emptyNs / frames;
    state.counters["extra_ns_per_object"] = (idleNs - emptyNs) / frames / kCount;
    ratio(state, "x_floor", idleNs, emptyNs, 1.5);
}
BENCHMARK(BM_RuntimeIdleObjects)->UseManualTime()->Unit(benchmark::kMicrosecond);

// --- delayed calls ---------------------------------------------------------------------------
// What a binary heap of plain entries costs for the same calls: the floor.
struct PlainCall {
    double due;
    std::uint64_t seq;
    Pinger* target;
};
struct PlainLater {
    bool operator()(const PlainCall& a, const PlainCall& b) const {
        return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
};

AISLE_VIRTUAL_FLOOR void firePlain(std::vector<PlainCall>& heap, double now) {
    while (!heap.empty() && heap.front().due <= now) {
        std::pop_heap(heap.begin(), heap.end(), PlainLater{});
        Pinger* p = heap.back().target;
        heap.pop_back();
        p->pingVirtual();
    }
}

// The delay of call i: spread over 0.05 to 1.05 s in no order, as a scene's many timers are.
double mixedDelay(int i) {
    return 0.05 + static_cast<double>((static_cast<long long>(i) * 7919) % 10007) / 10007.0;
}

// 10,000 calls with mixed delays at 60 Hz, one per component; the argument is ten times the time
// scale. Scheduling them, and the frames until the last has fired, against a binary heap of
// plain entries pushed and popped at the same times, calling the same components.
void BM_RuntimeDelayedCalls(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0)) / 10.0;
    Engine e;
    int fired = 0;
    std::vector<Pinger*> pingers;
    for (int i = 0; i < kCount; ++i)
        pingers.push_back(&e.createObject("Pinger").add<Pinger>(&fired));
    e.setTimeScale(scale);
    e.frame(kFrame);
    // One 1 s call alone: the frame it fires in shows that the scale counts.
    int oneSecondFrames = 0;
    pingers.front()->invoke("ping", 1.0);
    for (e.frame(kFrame); fired == 0; e.frame(kFrame)) ++oneSecondFrames;

    std::vector<PlainCall> plain;
    plain.reserve(kCount);
    double scheduleNs = 0, fireNs = 0, floorScheduleNs = 0, floorFireNs = 0;
    for (auto _ : state) {
        fired = 0;
        const double t0 = cpuNs();
        for (int i = 0; i < kCount; ++i)
            pingers[static_cast<std::size_t>(i)]->invoke("ping", mixedDelay(i));
        const double t1 = cpuNs();
        int frames = 0;
        while (fired < kCount && frames < 1000) {
            e.frame(kFrame);
            ++frames;
        }
        const double t2 = cpuNs();
        if (fired != kCount) state.SkipWithError("not every call fired");

        // The floor: the same entries into a heap, then popped frame by frame.
        const double now0 = e.time().time;
        std::uint64_t seq = 0;
        const double b0 = cpuNs();
        for (int i = 0; i < kCount; ++i) {
            plain.push_back({now0 + mixedDelay(i), seq++, pingers[static_cast<std::size_t>(i)]});
            std::push_heap(plain.begin(), plain.end(), PlainLater{});
        }
        const double b1 = cpuNs();
        for (int f = 1; !plain.empty(); ++f) firePlain(plain, now0 + f * kFrame * scale + 1e-9);
        const double b2 = cpuNs();
        scheduleNs += t1 - t0;
        fireNs += t2 - t1;
        floorScheduleNs += b1 - b0;
        floorFireNs += b2 - b1;
        state.SetIterationTime((t2 - t0) * 1e-9);
    }
    double allocs = 0;
    {
        Counted counted;
        fired = 0;
        for (int i = 0; i < kCount; ++i)
            pingers[static_cast<std::size_t>(i)]->invoke("ping", mixedDelay(i));
        const double before = counted.allocs();
        int frames = 0;
        for (; fired < kCount && frames < 1000; ++frames) e.frame(kFrame);
        allocs = (counted.allocs() - before) / std::max(frames, 1);
    }
    const double calls = static_cast<double>(state.iterations()) * kCount;
    state.counters["schedule_ns"] = scheduleNs / calls;
    state.counters["floor_schedule_ns"] = floorScheduleNs / calls;
    ratio(state, "x_floor_schedule", scheduleNs, floorScheduleNs, 2);
    state.counters["fire_ns"] = fireNs / calls;
    state.counters["floor_fire_ns"] = floorFireNs / calls;
    ratio(state, "x_floor_fire", fireNs, floorFireNs, 2);
    state.counters["one_second_fires_at_frame"] = oneSecondFrames + 1;
    state.counters["allocs_per_frame"] = allocs;
    state.counters["target_allocs_per_frame"] = 0;
}
BENCHMARK(BM_RuntimeDelayedCalls)->Arg(10)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- timed sequences -------------------------------------------------------------------------
// 10,000 sequences that wait 1 s once, spread over `owners` components, against bare
// coroutines created, run to their first suspension, resumed from a list and destroyed.
void BM_RuntimeSequences(benchmark::State& state) {
    const int owners = static_cast<int>(state.range(0));
    int done = 0;
    auto start = [&done](Host* h) { h->startSequence(h->waitOnce(&done)); };
    // Memory per waiting sequence, the first time on a fresh engine: the coroutine frame and
    // every table that grows for it.
    double bytesPerSequence = 0;
    {
        Engine fresh;
        std::vector<Host*> hosts;
        for (int i = 0; i < owners; ++i) hosts.push_back(&fresh.createObject("Host").add<Host>());
        Counted counted;
        for (int i = 0; i < kCount; ++i) start(hosts[static_cast<std::size_t>(i % owners)]);
        bytesPerSequence = counted.bytes() / kCount;
    }
    Engine e;
    std::vector<Host*> hosts;
    for (int i = 0; i < owners; ++i) hosts.push_back(&e.createObject("Host").add<Host>());
    e.frame(kFrame);
    int waitFrames = 0;
    done = 0;
    for (int i = 0; i < kCount; ++i) start(hosts[static_cast<std::size_t>(i % owners)]);
    for (e.frame(kFrame); done == 0; e.frame(kFrame)) ++waitFrames;

    double createNs = 0, waitNs = 0, resumeNs = 0, floorCreateNs = 0, floorResumeNs = 0;
    BareHost bareHost;
    std::vector<Bare> bare;
    bare.reserve(kCount);
    for (auto _ : state) {
        done = 0;
        const double t0 = cpuNs();
        for (int i = 0; i < kCount; ++i) start(hosts[static_cast<std::size_t>(i % owners)]);
        const double t1 = cpuNs();
        for (int f = 0; f < waitFrames; ++f) e.frame(kFrame);
        const double t2 = cpuNs();
        e.frame(kFrame);
        const double t3 = cpuNs();
        if (done != kCount) state.SkipWithError("not every sequence resumed in one frame");

        int bareDone = 0;
        const double b0 = cpuNs();
        for (int i = 0; i < kCount; ++i) {
            bare.push_back(bareHost.once(&bareDone));
            bare.back().h.resume();  // to its first suspension, as a sequence starts
        }
        const double b1 = cpuNs();
        for (Bare& b : bare) {
            b.h.resume();
            b.h.destroy();
        }
        const double b2 = cpuNs();
        bare.clear();
        benchmark::DoNotOptimize(bareDone);
        createNs += t1 - t0;
        waitNs += t2 - t1;
        resumeNs += t3 - t2;
        floorCreateNs += b1 - b0;
        floorResumeNs += b2 - b1;
        state.SetIterationTime((t1 - t0 + t3 - t2) * 1e-9);
    }
    double allocs = 0;
    {
        done = 0;
        for (int i = 0; i < kCount; ++i) start(hosts[static_cast<std::size_t>(i % owners)]);
        Counted counted;
        for (int f = 0; f <= waitFrames; ++f) e.frame(kFrame);
        allocs = counted.allocs() / (waitFrames + 1);
    }
    const double n = static_cast<double>(state.iterations()) * kCount;
    state.counters["create_ns"] = createNs / n;
    state.counters["floor_create_ns"] = floorCreateNs / n;
    state.counters["resume_ns"] = resumeNs / n;
    state.counters["floor_resume_ns"] = floorResumeNs / n;
    ratio(state, "x_floor", createNs + resumeNs, floorCreateNs + floorResumeNs, 2);
    state.counters["bytes_per_sequence"] = bytesPerSequence;
    state.counters["target_bytes_per_sequence"] = 128;
    state.counters["wait_ns_per_frame"] =
        waitNs / (static_cast<double>(state.iterations()) * waitFrames);
    state.counters["allocs_per_frame"] = allocs;
}
BENCHMARK(BM_RuntimeSequences)
    ->ArgName("owners")
    ->Arg(kCount)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- named messages --------------------------------------------------------------------------
constexpr int kDeliveries = 1'000'000;

// 1,000,000 deliveries to one receiver, by literal name and by a name resolved once, against a
// plain virtual call.
void BM_RuntimeMessageByName(benchmark::State& state) {
    Engine e;
    SceneObject& o = e.createObject("Target");
    Listener& l = o.add<Listener>();
    const OpId hit = e.op("hit");
    double nameNs = 0, idNs = 0, floorNs = 0;
    for (auto _ : state) {
        const double t0 = cpuNs();
        for (int i = 0; i < kDeliveries; ++i) o.sendMessage("hit");
        const double t1 = cpuNs();
        for (int i = 0; i < kDeliveries; ++i) o.sendMessage(hit);
        const double t2 = cpuNs();
        hitMany(&l, kDeliveries);
        floorNs += cpuNs() - t2;
        nameNs += t1 - t0;
        idNs += t2 - t1;
        state.SetIterationTime((t1 - t0) * 1e-9);
    }
    benchmark::DoNotOptimize(l.hits);
    const double n = static_cast<double>(state.iterations()) * kDeliveries;
    state.counters["by_name_ns"] = nameNs / n;
    state.counters["target_by_name_ns"] = 20;
    state.counters["by_id_ns"] = idNs / n;
    state.counters["floor_by_id_ns"] = floorNs / n;  // a plain virtual call
    ratio(state, "x_floor_by_id", idNs, floorNs, 2);
}
BENCHMARK(BM_RuntimeMessageByName)->UseManualTime()->Unit(benchmark::kMillisecond);

// One message to 10,000 receivers: /0 one object carrying them all, /1 10,000 objects of one
// receiver each. Against a virtual call to each of as many plain objects side by side.
void BM_RuntimeMessageFanOut(benchmark::State& state) {
    const bool manyObjects = state.range(0) == 1;
    Engine e;
    std::vector<SceneObject*> targets;
    std::vector<Listener*> listeners;
    for (int i = 0; i < kCount; ++i) {
        if (manyObjects || targets.empty()) targets.push_back(&e.createObject("Crowd"));
        listeners.push_back(&targets.back()->add<Listener>());
    }
    Contiguous<Listener> plain(kCount);
    const OpId hit = e.op("hit");
    double ns = 0, scatteredNs = 0, floorNs = 0;
    for (auto _ : state) {
        const double t0 = cpuNs();
        for (SceneObject* o : targets) o->sendMessage(hit);
        const double t1 = cpuNs();
        hitAll(listeners);
        const double t2 = cpuNs();
        hitAll(plain.list);
        floorNs += cpuNs() - t2;
        scatteredNs += t2 - t1;
        ns += t1 - t0;
        state.SetIterationTime((t1 - t0) * 1e-9);
    }
    benchmark::DoNotOptimize(listeners.front()->hits);
    benchmark::DoNotOptimize(plain.list.front()->hits);
    const double n = static_cast<double>(state.iterations()) * kCount;
    state.counters["delivery_ns"] = ns / n;
    state.counters["floor_delivery_ns"] = floorNs / n;
    state.counters["scattered_virtual_call_ns"] = scatteredNs / n;
    ratio(state, "x_floor", ns, floorNs, 2);
}
BENCHMARK(BM_RuntimeMessageFanOut)
    ->ArgName("objects")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A message nobody handles: a name never heard of, and a known name this object has no
// receiver for.
void BM_RuntimeMessageUnhandled(benchmark::State& state) {
    Engine e;
    SceneObject& o = e.createObject("Deaf");
    o.add<Idle>();
    e.createObject("Other").add<Listener>();  // makes "hit" a known name
    double unknownNs = 0, unhandledNs = 0;
    for (auto _ : state) {
        const double t0 = cpuNs();
        for (int i = 0; i < kDeliveries; ++i) o.sendMessage("nobodyHasThis");
        const double t1 = cpuNs();
        for (int i = 0; i < kDeliveries; ++i) o.sendMessage("hit");
        unhandledNs += cpuNs() - t1;
        unknownNs += t1 - t0;
        state.SetIterationTime((t1 - t0) * 1e-9);
    }
    const double n = static_cast<double>(state.iterations()) * kDeliveries;
    state.counters["unknown_name_ns"] = unknownNs / n;
    state.counters["target_unknown_name_ns"] = 20;
    state.counters["no_receiver_ns"] = unhandledNs / n;
    state.counters["target_no_receiver_ns"] = 20;
}
BENCHMARK(BM_RuntimeMessageUnhandled)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- subsystem reports -----------------------------------------------------------------------
class TapReports {
  public:
    static constexpr std::string_view kReports = "tap";
    virtual void onTap(int) {}

  protected:
    ~TapReports() = default;
};

class Tapped : public Component, public TakesReports<TapReports> {
  public:
    void onTap(int n) override { hits += static_cast<std::uint64_t>(n); }
    std::uint64_t hits = 0;
};

AISLE_VIRTUAL_FLOOR void tapMany(TapReports* r, int times) {
    for (int i = 0; i < times; ++i) r->onTap(1);
}

// 1,000,000 reports to an object of four components, one of which takes them (a player: its
// body, the order controller, two that do not listen), against a plain virtual call to that one.
void BM_RuntimeReports(benchmark::State& state) {
    Engine e;
    SceneObject& o = e.createObject("Player");
    o.add<Idle>();
    Tapped& t = o.add<Tapped>();
    o.add<Listener>();
    o.add<Idle>();
    ReportChannel<TapReports> taps(e.ops());
    double ns = 0, floorNs = 0;
    for (auto _ : state) {
        const double t0 = cpuNs();
        for (int i = 0; i < kDeliveries; ++i) taps.deliver(o, [](TapReports& r) { r.onTap(1); });
        const double t1 = cpuNs();
        tapMany(&t, kDeliveries);
        floorNs += cpuNs() - t1;
        ns += t1 - t0;
        state.SetIterationTime((t1 - t0) * 1e-9);
    }
    benchmark::DoNotOptimize(t.hits);
    const double n = static_cast<double>(state.iterations()) * kDeliveries;
    state.counters["report_ns"] = ns / n;
    state.counters["floor_report_ns"] = floorNs / n;
    ratio(state, "x_floor", ns, floorNs, 8);
}
BENCHMARK(BM_RuntimeReports)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- scene objects ---------------------------------------------------------------------------
// What plain C++ does for an object with one component: the object, its list of components and
// the component, three allocations.
struct PlainComponent {
    virtual ~PlainComponent() = default;
    std::uint64_t state = 0;
};
struct PlainObject {
    std::string name;
    std::vector<std::unique_ptr<PlainComponent>> components;
};

AISLE_VIRTUAL_FLOOR void plainCreateDestroy(std::vector<PlainObject*>& made) {
    for (int i = 0; i < kCount; ++i) {
        auto* o = new PlainObject{"Crate", {}};
        o->components.push_back(std::make_unique<PlainComponent>());
        made.push_back(o);
    }
    for (PlainObject* o : made) delete o;
    made.clear();
}

// The other work a scene carries beside the objects measured: /0 none, /1 10,000 delayed calls
// waiting, /2 100,000 of them, /3 10,000 components updating every frame.
void loadEngine(Engine& e, int load, int* fired) {
    if (load == 1 || load == 2) {
        const int calls = load == 1 ? kCount : 10 * kCount;
        for (int i = 0; i < kCount; ++i) {
            Pinger& p = e.createObject("Waiting").add<Pinger>(fired);
            for (int c = i; c < calls; c += kCount) p.invoke("ping", 1e6 + c);
        }
    } else if (load == 3) {
        for (int i = 0; i < kCount; ++i) e.createObject("Spinner").add<Spinner>();
    }
    e.frame(kFrame);
}

// 10,000 objects with one component each, created, destroyed and freed by the next flush,
// against three plain allocations and frees per object.
void BM_RuntimeCreateDestroy(benchmark::State& state) {
    const int load = static_cast<int>(state.range(0));
    std::vector<SceneObject*> made;
    made.reserve(kCount);
    std::vector<PlainObject*> plainMade;
    plainMade.reserve(kCount);
    // The first time on a fresh engine: every table grows for these objects.
    double bytesPerObject = 0;
    {
        Engine fresh;
        Counted counted;
        for (int i = 0; i < kCount; ++i) fresh.createObject("Crate").add<Idle>();
        bytesPerObject = counted.bytes() / kCount;
    }
    double plainBytes = 0;
    {
        Counted counted;
        auto* o = new PlainObject{"Crate", {}};
        o->components.push_back(std::make_unique<PlainComponent>());
        plainBytes = counted.bytes();
        delete o;
    }
    Engine e;
    int fired = 0;
    loadEngine(e, load, &fired);
    double ns = 0, floorNs = 0;
    for (auto _ : state) {
        const double t0 = cpuNs();
        for (int i = 0; i < kCount; ++i) {
            SceneObject& o = e.createObject("Crate");
            o.add<Idle>();
            made.push_back(&o);
        }
        for (SceneObject* o : made) e.destroy(*o);
        e.frame(kFrame);
        const double t1 = cpuNs();
        plainCreateDestroy(plainMade);
        floorNs += cpuNs() - t1;
        made.clear();
        ns += t1 - t0;
        state.SetIterationTime((t1 - t0) * 1e-9);
    }
    double allocs = 0;
    {
        Counted counted;
        for (int i = 0; i < kCount; ++i) e.destroy(e.createObject("Crate").add<Idle>().object());
        e.frame(kFrame);
        allocs = counted.allocs() / kCount;
    }
    const double n = static_cast<double>(state.iterations()) * kCount;
    state.counters["object_ns"] = ns / n;
    state.counters["floor_object_ns"] = floorNs / n;
    ratio(state, "x_floor", ns, floorNs, 2);
    state.counters["bytes_per_object"] = bytesPerObject;
    state.counters["floor_bytes_per_object"] = plainBytes;
    state.counters["target_bytes_per_object"] = 256;
    state.counters["allocs_per_object"] = allocs;
}
BENCHMARK(BM_RuntimeCreateDestroy)
    ->ArgName("load")
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One object made and destroyed a frame (a sound, a step mark), with a delayed call and a
// sequence of its own, beside the other work of `load` (see loadEngine): what the destroy adds
// to a frame, against the same in an empty engine in the same run. A destroy costs what the
// object holds, whatever else waits or updates.
void BM_RuntimeDestroyOne(benchmark::State& state) {
    constexpr int kRounds = 100;
    const int load = static_cast<int>(state.range(0));
    int fired = 0;
    Engine loaded, empty;
    loadEngine(loaded, load, &fired);
    loadEngine(empty, 0, &fired);
    // Frames with a destroy and frames without, alternating; the difference is the destroy.
    auto round = [&](Engine& e, double& withNs, double& withoutNs) {
        for (int r = 0; r < kRounds; ++r) {
            const double t0 = cpuNs();
            Pinger& p = e.createObject("Mark").add<Pinger>(&fired);
            p.invoke("ping", 1e6);
            p.startSequence(waitLong());
            e.destroy(p.object());
            e.frame(kFrame);
            const double t1 = cpuNs();
            e.frame(kFrame);
            const double t2 = cpuNs();
            withNs += t1 - t0;
            withoutNs += t2 - t1;
        }
    };
    double loadedWith = 0, loadedWithout = 0, emptyWith = 0, emptyWithout = 0;
    for (auto _ : state) {
        double with = 0, without = 0;
        round(loaded, with, without);
        loadedWith += with;
        loadedWithout += without;
        round(empty, emptyWith, emptyWithout);
        state.SetIterationTime(std::max(0.0, with - without) * 1e-9);
    }
    const double n = static_cast<double>(state.iterations()) * kRounds;
    const double figure = std::max(0.0, loadedWith - loadedWithout) / n;
    const double floor = std::max(1.0, emptyWith - emptyWithout) / n;
    state.counters["destroy_ns"] = figure;
    state.counters["floor_destroy_ns"] = floor;
    state.counters["frame_ns"] = loadedWithout / n;
    ratio(state, "x_floor", figure, floor, 2);
}
BENCHMARK(BM_RuntimeDestroyOne)
    ->ArgName("load")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// --- steady state ----------------------------------------------------------------------------
// Dispatch, delayed calls that schedule themselves again and looping sequences, after a
// warm-up: a frame must not touch the heap.
void BM_RuntimeSteadyStateFrame(benchmark::State& state) {
    Engine e;
    for (int i = 0; i < kCount; ++i) e.createObject("Spinner").add<Spinner>();
    for (int i = 0; i < 1000; ++i) {
        SceneObject& o = e.createObject("Busy");
        o.add<Repeater>().invoke("again", 0.001 * i);
        o.add<Idle>().startSequence(loopForever());
    }
    for (int f = 0; f < 600; ++f) e.frame(kFrame);
    for (auto _ : state) e.frame(kFrame);
    constexpr int kCounted = 600;
    double allocs = 0;
    {
        Counted counted;
        for (int f = 0; f < kCounted; ++f) e.frame(kFrame);
        allocs = counted.allocs();
    }
    state.counters["allocs_per_frame"] = allocs / kCounted;
    state.counters["target_allocs_per_frame"] = 0;
}
BENCHMARK(BM_RuntimeSteadyStateFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aisle
