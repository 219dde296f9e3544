// The runtime's speed and memory. Every benchmark measures its floor in the same run (a plain
// loop of virtual calls, a bare C++20 coroutine, an empty engine) and reports counters:
//   <figure>_ns / _bytes   what the runtime costs      floor_<figure>   the floor beside it
//   x_floor                figure / floor              target_<...>     what it must stay under
// Times are this thread's CPU time, so other work on a shared machine does not count against
// them. Heap use is counted by the operator new/delete below (this binary only).
//
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-release --target aisle_bench
//   build-release/bench/aisle_bench --benchmark_filter=BM_Runtime
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <coroutine>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>
#include <vector>

#include "cpu_time.h"
#include "platform/engine.h"

// --- counting allocator --------------------------------------------------------------------
namespace {
struct HeapCount {
    std::size_t news = 0;  // allocations made
    std::size_t live = 0;  // bytes held, as the allocator hands them out
};
// Per thread, so workers elsewhere in the binary never blur the main thread's figures.
thread_local HeapCount heap;
}  // namespace

// GCC takes the free() inside a replacement operator delete for a mismatch; here it is the point.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    ++heap.news;
    heap.live += malloc_usable_size(p);
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    heap.live -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
#pragma GCC diagnostic pop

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
    explicit Pinger(int* fired) : fired_(fired) {}
    void ping() { ++*fired_; }

  private:
    int* fired_;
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

Task waitOnce(int* done) {
    co_await waitSeconds(1);
    ++*done;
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

Bare bareOnce(int* done) {
    co_await std::suspend_always{};
    ++*done;
}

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

// --- per-frame dispatch ----------------------------------------------------------------------
// 10,000 components with a trivial update, 300 frames, against the same objects' virtual
// update called from a plain loop. Frame and floor alternate so both see the same machine.
void BM_RuntimeUpdateDispatch(benchmark::State& state) {
    constexpr int kFrames = 300;
    Engine e;
    std::vector<Spinner*> spinners;
    for (int i = 0; i < kCount; ++i) spinners.push_back(&e.createObject("Spinner").add<Spinner>());
    e.frame(kFrame);  // starts
    double engineNs = 0, floorNs = 0;
    std::size_t allocs = 0;
    for (auto _ : state) {
        double ns = 0;
        for (int f = 0; f < kFrames; ++f) {
            const std::size_t news = heap.news;
            const double t0 = cpuNs();
            e.frame(kFrame);
            const double t1 = cpuNs();
            allocs += heap.news - news;
            updateAll(spinners);
            floorNs += cpuNs() - t1;
            ns += t1 - t0;
        }
        engineNs += ns;
        state.SetIterationTime(ns * 1e-9);
    }
    benchmark::DoNotOptimize(spinners.front()->ticks);
    const double calls = static_cast<double>(state.iterations()) * kFrames * kCount;
    state.counters["call_ns"] = engineNs / calls;
    state.counters["floor_call_ns"] = floorNs / calls;
    state.counters["x_floor"] = engineNs / floorNs;
    state.counters["target_x_floor"] = 2;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / (static_cast<double>(state.iterations()) * kFrames);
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
}
BENCHMARK(BM_RuntimeIdleObjects)->UseManualTime()->Unit(benchmark::kMicrosecond);

// --- delayed calls ---------------------------------------------------------------------------
// 10,000 calls of 1 s at 60 Hz, one per component; the argument is ten times the time scale.
// Scheduling, the frames spent waiting (timed together) and the frame they fire in.
void BM_RuntimeDelayedCalls(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0)) / 10.0;
    Engine e;
    int fired = 0;
    std::vector<Pinger*> pingers;
    for (int i = 0; i < kCount; ++i)
        pingers.push_back(&e.createObject("Pinger").add<Pinger>(&fired));
    e.setTimeScale(scale);
    e.frame(kFrame);
    // A first round finds how many frames pass before the calls are due.
    int waitFrames = 0;
    for (Pinger* p : pingers) p->invoke("ping", 1.0);
    for (e.frame(kFrame); fired == 0; e.frame(kFrame)) ++waitFrames;
    double scheduleNs = 0, waitNs = 0, fireNs = 0;
    std::size_t allocs = 0;
    for (auto _ : state) {
        fired = 0;
        const double t0 = cpuNs();
        for (Pinger* p : pingers) p->invoke("ping", 1.0);
        const double t1 = cpuNs();
        const std::size_t news = heap.news;
        for (int f = 0; f < waitFrames; ++f) e.frame(kFrame);
        const double t2 = cpuNs();
        if (fired != 0) state.SkipWithError("a call fired early");
        e.frame(kFrame);
        const double t3 = cpuNs();
        allocs += heap.news - news;
        if (fired != kCount) state.SkipWithError("not every call fired in one frame");
        scheduleNs += t1 - t0;
        waitNs += t2 - t1;
        fireNs += t3 - t2;
        state.SetIterationTime((t3 - t0) * 1e-9);
    }
    const double calls = static_cast<double>(state.iterations()) * kCount;
    state.counters["schedule_ns"] = scheduleNs / calls;
    state.counters["target_schedule_ns"] = 60;
    state.counters["wait_ns_per_frame"] =
        waitNs / (static_cast<double>(state.iterations()) * waitFrames);
    state.counters["target_wait_ns_per_frame"] = 1000;
    state.counters["fire_ns"] = fireNs / calls;
    state.counters["target_fire_ns"] = 100;
    state.counters["fires_after_frames"] = waitFrames + 1;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / (static_cast<double>(state.iterations()) * (waitFrames + 1));
}
BENCHMARK(BM_RuntimeDelayedCalls)->Arg(10)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- timed sequences -------------------------------------------------------------------------
// 10,000 sequences that wait 1 s once, spread over `owners` components, against bare
// coroutines created, run to their first suspension, resumed from a list and destroyed.
void BM_RuntimeSequences(benchmark::State& state) {
    const int owners = static_cast<int>(state.range(0));
    int done = 0;
    // Memory per waiting sequence, the first time on a fresh engine: the coroutine frame and
    // every table that grows for it.
    double bytesPerSequence = 0;
    {
        Engine fresh;
        std::vector<Idle*> hosts;
        for (int i = 0; i < owners; ++i) hosts.push_back(&fresh.createObject("Host").add<Idle>());
        const std::size_t live = heap.live;
        for (int i = 0; i < kCount; ++i) hosts[i % owners]->startSequence(waitOnce(&done));
        bytesPerSequence = static_cast<double>(heap.live - live) / kCount;
    }
    Engine e;
    std::vector<Idle*> hosts;
    for (int i = 0; i < owners; ++i) hosts.push_back(&e.createObject("Host").add<Idle>());
    e.frame(kFrame);
    int waitFrames = 0;
    done = 0;
    for (int i = 0; i < kCount; ++i) hosts[i % owners]->startSequence(waitOnce(&done));
    for (e.frame(kFrame); done == 0; e.frame(kFrame)) ++waitFrames;

    double createNs = 0, waitNs = 0, resumeNs = 0, floorCreateNs = 0, floorResumeNs = 0;
    std::size_t allocs = 0;
    std::vector<Bare> bare;
    bare.reserve(kCount);
    for (auto _ : state) {
        done = 0;
        const double t0 = cpuNs();
        for (int i = 0; i < kCount; ++i) hosts[i % owners]->startSequence(waitOnce(&done));
        const double t1 = cpuNs();
        const std::size_t news = heap.news;
        for (int f = 0; f < waitFrames; ++f) e.frame(kFrame);
        const double t2 = cpuNs();
        e.frame(kFrame);
        const double t3 = cpuNs();
        allocs += heap.news - news;
        if (done != kCount) state.SkipWithError("not every sequence resumed in one frame");

        int bareDone = 0;
        const double b0 = cpuNs();
        for (int i = 0; i < kCount; ++i) {
            bare.push_back(bareOnce(&bareDone));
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
    const double n = static_cast<double>(state.iterations()) * kCount;
    state.counters["create_ns"] = createNs / n;
    state.counters["floor_create_ns"] = floorCreateNs / n;
    state.counters["resume_ns"] = resumeNs / n;
    state.counters["floor_resume_ns"] = floorResumeNs / n;
    state.counters["x_floor"] = (createNs + resumeNs) / (floorCreateNs + floorResumeNs);
    state.counters["target_x_floor"] = 2;
    state.counters["bytes_per_sequence"] = bytesPerSequence;
    state.counters["target_bytes"] = 256;
    state.counters["wait_ns_per_frame"] =
        waitNs / (static_cast<double>(state.iterations()) * waitFrames);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / (static_cast<double>(state.iterations()) * (waitFrames + 1));
}
BENCHMARK(BM_RuntimeSequences)
    ->ArgName("owners")
    ->Arg(kCount)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- named messages --------------------------------------------------------------------------
constexpr int kDeliveries = 1'000'000;

// 1,000,000 deliveries to one receiver, by literal name and by a name resolved once.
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
    state.counters["target_by_id_ns"] = 3;
    state.counters["floor_virtual_call_ns"] = floorNs / n;
}
BENCHMARK(BM_RuntimeMessageByName)->UseManualTime()->Unit(benchmark::kMillisecond);

// One message to an object carrying 10,000 receivers.
void BM_RuntimeMessageFanOut(benchmark::State& state) {
    Engine e;
    SceneObject& o = e.createObject("Crowd");
    std::vector<Listener*> listeners;
    for (int i = 0; i < kCount; ++i) listeners.push_back(&o.add<Listener>());
    const OpId hit = e.op("hit");
    double ns = 0, floorNs = 0;
    for (auto _ : state) {
        const double t0 = cpuNs();
        o.sendMessage(hit);
        const double t1 = cpuNs();
        hitAll(listeners);
        floorNs += cpuNs() - t1;
        ns += t1 - t0;
        state.SetIterationTime((t1 - t0) * 1e-9);
    }
    benchmark::DoNotOptimize(listeners.front()->hits);
    const double n = static_cast<double>(state.iterations()) * kCount;
    state.counters["delivery_ns"] = ns / n;
    state.counters["target_delivery_ns"] = 5;
    state.counters["floor_virtual_call_ns"] = floorNs / n;
}
BENCHMARK(BM_RuntimeMessageFanOut)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
    state.counters["no_receiver_ns"] = unhandledNs / n;
    state.counters["target_ns"] = 20;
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
    state.counters["floor_virtual_call_ns"] = floorNs / n;
    state.counters["x_floor"] = ns / floorNs;
    state.counters["target_x_floor"] = 8;
}
BENCHMARK(BM_RuntimeReports)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- scene objects ---------------------------------------------------------------------------
// 10,000 objects with one component each, created, destroyed and freed by the next flush.
void BM_RuntimeCreateDestroy(benchmark::State& state) {
    std::vector<SceneObject*> made;
    made.reserve(kCount);
    // The first time on a fresh engine: every table grows for these objects.
    double bytesPerObject = 0;
    {
        Engine fresh;
        const std::size_t live = heap.live;
        for (int i = 0; i < kCount; ++i) fresh.createObject("Crate").add<Idle>();
        bytesPerObject = static_cast<double>(heap.live - live) / kCount;
    }
    Engine e;
    e.frame(kFrame);
    double ns = 0;
    std::size_t allocs = 0;
    for (auto _ : state) {
        const std::size_t news = heap.news;
        const double t0 = cpuNs();
        for (int i = 0; i < kCount; ++i) {
            SceneObject& o = e.createObject("Crate");
            o.add<Idle>();
            made.push_back(&o);
        }
        for (SceneObject* o : made) e.destroy(*o);
        e.frame(kFrame);
        const double t1 = cpuNs();
        allocs += heap.news - news;
        made.clear();
        ns += t1 - t0;
        state.SetIterationTime((t1 - t0) * 1e-9);
    }
    const double n = static_cast<double>(state.iterations()) * kCount;
    state.counters["object_ns"] = ns / n;
    state.counters["target_object_ns"] = 200;
    state.counters["bytes_per_object"] = bytesPerObject;
    state.counters["target_bytes"] = 512;
    state.counters["allocs_per_object"] = static_cast<double>(allocs) / n;
}
BENCHMARK(BM_RuntimeCreateDestroy)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    std::size_t allocs = 0, frames = 0;
    for (auto _ : state) {
        const std::size_t news = heap.news;
        e.frame(kFrame);
        allocs += heap.news - news;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["target_allocs_per_frame"] = 0;
}
BENCHMARK(BM_RuntimeSteadyStateFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aisle
