// Delayed calls by operation name, in scaled game time.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "runtime_probe.h"

namespace aisle {
namespace {

using rtest::Journal;
using rtest::kFrame;
using rtest::Owner;
using rtest::runFrames;

// Notes "<name>.<op>@<frame>" for every call it receives.
class Caller : public Component {
  public:
    static void bind(Ops<Caller>& ops) {
        ops.add("ping", &Caller::ping);
        ops.add("pong", &Caller::pong);
        ops.add("chain", &Caller::chain);
    }
    Caller(Journal& j, std::string name) : j_(j), name_(std::move(name)) {}
    void ping() { note("ping"); }
    void pong() { note("pong"); }
    // Schedules a zero-delay call from inside the firing pass.
    void chain() {
        note("chain");
        invoke("pong", 0);
    }

  private:
    void note(const char* op) {
        // The frame number in each line lets a test check when a call fired as well as in what
        // order.
        j_.add(name_ + "." + op + "@" + std::to_string(engine().time().frameCount));
    }
    Journal& j_;
    std::string name_;
};

struct World {
    // Declared before the engine so that it is destroyed after it: every Caller keeps a reference
    // to the journal.
    Journal j;
    Engine e;
    Caller& make(const std::string& name, SceneObject* parent = nullptr) {
        return e.createObject(name, parent).add<Caller>(j, name);
    }
};

TEST(RuntimeInvoke, FiresAfterItsDelayAtTheFrameTheTimeIsReached) {
    World w;
    Caller& a = w.make("A");
    w.e.frame(kFrame);  // frame 1 runs at time 0
    a.invoke("ping", 1);
    runFrames(w.e, 59);
    EXPECT_TRUE(w.j.lines.empty());
    EXPECT_TRUE(a.isInvoking("ping"));
    // Frame n runs at (n - 1)/60 s and the call is due at 1 s, so frame 60 is still too early and
    // frame 61 is the one.
    w.e.frame(kFrame);
    EXPECT_EQ(w.j.lines, (std::vector<std::string>{"A.ping@61"}));
    EXPECT_FALSE(a.isInvoking("ping"));
}

TEST(RuntimeInvoke, SameNameTwiceRunsTwiceAndTiesFireInSchedulingOrder) {
    World w;
    Caller& a = w.make("A");
    Caller& b = w.make("B");
    a.invoke("ping", 1);
    b.invoke("ping", 1);
    a.invoke("pong", 1);
    a.invoke("ping", 1);
    // Scheduled last but due first: 0.5 s is reached in frame 31. The other four share the 1 s
    // mark and fire in frame 61 in the order written above.
    b.invoke("pong", 0.5);
    runFrames(w.e, 70);
    EXPECT_EQ(w.j.lines, (std::vector<std::string>{"B.pong@31", "A.ping@61", "B.ping@61",
                                                   "A.pong@61", "A.ping@61"}));
}

TEST(RuntimeInvoke, KeepsRunningWhileTheComponentIsDisabled) {
    World w;
    Caller& a = w.make("A");
    a.invoke("ping", 0.5);
    a.setEnabled(false);
    runFrames(w.e, 40);
    EXPECT_EQ(w.j.lines, (std::vector<std::string>{"A.ping@31"}));
}

// Eight operations, so every (component, operation) pair names one call.
class Tally : public Component {
  public:
    static void bind(Ops<Tally>& ops) {
        for (int i = 0; i < 8; ++i)
            ops.addRaw("op" + std::to_string(i), [i](Tally& t, const Arg&) { t.fire(i); });
    }
    Tally(std::vector<std::pair<int, int>>& fired, int index) : fired_(fired), index_(index) {}

  private:
    void fire(int op) { fired_.push_back({index_, op}); }
    std::vector<std::pair<int, int>>& fired_;
    int index_;
};

TEST(RuntimeInvoke, CallsFireByDueTimeThenSchedulingOrderHoweverTheyArrive) {
    Engine e;
    std::vector<std::pair<int, int>> fired;
    std::vector<Tally*> tallies;
    for (int i = 0; i < 60; ++i) tallies.push_back(&e.createObject("T").add<Tally>(fired, i));
    struct Call {
        double due;
        int seq, tally, op;
        bool cancelled = false;
    };
    std::vector<Call> calls;
    Random rng(5);
    int seq = 0;
    auto schedule = [&](int tally, int op, double delay) {
        // The due time is worked out just before invoke in the same frame, so it starts from the
        // same game time as the engine's own.
        calls.push_back({e.time().time + delay, seq++, tally, op});
        tallies[tally]->invoke("op" + std::to_string(op), delay);
    };
    // A long run in due order first, then calls in any order while it drains.
    for (int i = 0; i < 200; ++i) schedule(i % 60, i / 60, 0.01 * i);
    for (int frame = 0; frame < 90; ++frame) {
        e.frame(kFrame);
        for (int k = 0; k < 3; ++k) {
            const int pair = 200 + frame * 3 + k;  // 470 pairs at most: 60 tallies x 8 ops
            // Carries on from the first run's pairs: 200 becomes tally 20, op3, and 469 becomes
            // tally 49, op7. No pair is used twice, which lets a fired pair stand for one call.
            schedule(pair % 60, pair / 60, rng.range(0, 200) / 100.0);
        }
        if (frame == 40) {
            tallies[7]->cancelInvoke("op5");
            // Drops what tally 8 has pending at this point. Its later calls, such as op7 scheduled
            // in round 76, are not in the model yet and stay expected.
            tallies[8]->cancelInvoke();
            // Only calls still ahead are marked, since those already due have fired; the small
            // margin absorbs rounding in the summed frame times.
            for (Call& c : calls)
                if (c.due > e.time().time + 1e-6)  // not fired yet
                    c.cancelled = c.cancelled || (c.tally == 7 && c.op == 5) || c.tally == 8;
        }
    }
    EXPECT_FALSE(tallies[8]->isInvoking("op6"));
    // 200 frames are about 3.3 s, longer than the longest delay, so the queue must be empty at the
    // end.
    runFrames(e, 200);
    std::vector<Call> live;
    for (const Call& c : calls)
        if (!c.cancelled) live.push_back(c);
    std::stable_sort(live.begin(), live.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    std::vector<std::pair<int, int>> expected;
    for (const Call& c : live) expected.push_back({c.tally, c.op});
    ASSERT_EQ(fired.size(), expected.size());
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(e.scheduler().pendingCalls(), 0u);
}

enum class Gone { DestroyObject, DestroyParent, RemoveSelf };

TEST(RuntimeInvoke, DroppedWhenItsComponentIsDestroyed) {
    for (Gone gone : {Gone::DestroyObject, Gone::DestroyParent, Gone::RemoveSelf}) {
        SCOPED_TRACE(static_cast<int>(gone));
        World w;
        SceneObject& parent = w.e.createObject("Parent");
        Caller& a = w.make("A", &parent);
        a.invoke("ping", 1);
        a.invoke("pong", 0.5);
        runFrames(w.e, 10);
        switch (gone) {
            case Gone::DestroyObject:
                w.e.destroy(a.object());
                break;
            case Gone::DestroyParent:
                w.e.destroy(parent);
                break;
            case Gone::RemoveSelf:
                a.removeSelf();
                break;
        }
        w.e.frame(kFrame);
        // A new component of the same type takes the freed slot; the old calls are not its own.
        Caller& b = w.make("B");
        EXPECT_EQ(b.ref().id().index, 0u);
        // Two seconds pass both old due times, 0.5 s and 1 s. B scheduled nothing, so any line
        // would come from a call that outlived its component.
        runFrames(w.e, 120);
        EXPECT_TRUE(w.j.lines.empty()) << ::testing::PrintToString(w.j.lines);
        EXPECT_EQ(w.e.scheduler().pendingCalls(), 0u);
    }
}

TEST(RuntimeInvoke, UnknownOperationThrowsWhereItIsScheduled) {
    World w;
    Caller& a = w.make("A");
    Owner& plain = w.e.createObject("Plain").add<Owner>();
    try {
        a.invoke("pnig", 1);
        FAIL() << "a misspelt operation must not be a silent no-op";
    } catch (const std::logic_error& err) {
        // The message must quote the unknown name, so a misspelling can be found from the error
        // alone.
        EXPECT_NE(std::string(err.what()).find("\"pnig\""), std::string::npos) << err.what();
    }
    // Known to the engine (Caller has it) but not to this type.
    EXPECT_THROW(plain.invoke("ping", 1), std::logic_error);
    EXPECT_EQ(w.e.scheduler().pendingCalls(), 0u);
}

struct ScaleCase {
    double scale;
    double delay;
    std::uint64_t frames;  // frames after the one it was scheduled in, at 60 Hz
};
// The test library finds this by its name and argument type and uses it to print the case.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.delay << " s at time scale " << c.scale;
}

class TimeScaled : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TimeScaled, FiresAfterScaledTime) {
    const ScaleCase& p = GetParam();
    World w;
    Caller& a = w.make("A");
    w.e.setTimeScale(p.scale);
    runFrames(w.e, 5);
    // Five frames have run, so the count starts from there. At scale 2 a frame adds 2/60 s and a 1
    // s delay takes 30 frames: frame 35. A delay of 0 still waits for the next one, frame 6.
    a.invoke("ping", p.delay);
    runFrames(w.e, static_cast<int>(p.frames) + 10);
    EXPECT_EQ(w.j.lines, (std::vector<std::string>{"A.ping@" + std::to_string(5 + p.frames)}));
}

INSTANTIATE_TEST_SUITE_P(Runtime, TimeScaled,
                         ::testing::Values(ScaleCase{1, 1, 60}, ScaleCase{2, 1, 30},
                                           ScaleCase{0.5, 1, 120}, ScaleCase{1, 0, 1},
                                           ScaleCase{2, 5, 150}));

Task countNextFrames(int* frames) {
    // Has no end of its own: it runs until its owner or the engine goes, counting one for each
    // frame it is resumed in.
    for (;;) {
        co_await nextFrame();
        ++*frames;
    }
}

TEST(RuntimeInvoke, TimeScaleZeroFreezesCallsButNotFrames) {
    World w;
    Caller& a = w.make("A");
    int frames = 0;
    a.startSequence(countNextFrames(&frames));
    a.invoke("ping", 1);
    runFrames(w.e, 31);  // half-way
    w.e.setTimeScale(0);
    runFrames(w.e, 600);
    EXPECT_TRUE(w.j.lines.empty());
    EXPECT_EQ(frames, 631);
    EXPECT_EQ(w.e.time().frameCount, 631u);
    w.e.setTimeScale(1);
    // The remaining 0.5 s takes 30 frames once time runs again: 631 + 30 = 661. The 600 frozen
    // frames add nothing to the game time.
    runFrames(w.e, 30);
    EXPECT_EQ(w.j.lines, (std::vector<std::string>{"A.ping@661"}));
}

// A zero-delay call made while calls fire goes to the next frame; it must not hold back the
// calls already due in this one. At time scale 2 the frame times add up to just under whole
// seconds, which is when the new call sorts first.
TEST(RuntimeInvoke, ZeroDelayCallMadeWhileFiringDoesNotHoldBackDueCalls) {
    World w;
    Caller& a = w.make("A");
    Caller& b = w.make("B");
    w.e.setTimeScale(2);
    // A is scheduled first, so chain runs ahead of B's ping though both are due together. Thirty
    // steps of 2/60 s reach 1 s in frame 31, and pong, made there with no delay, must wait for
    // frame 32.
    a.invoke("chain", 1);
    b.invoke("ping", 1);
    runFrames(w.e, 40);
    EXPECT_EQ(w.j.lines, (std::vector<std::string>{"A.chain@31", "B.ping@31", "A.pong@32"}));
}

}  // namespace
}  // namespace aisle
