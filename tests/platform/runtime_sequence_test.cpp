// Timed sequences: owned by their component, never resumed once the owner is gone, their frames
// destroyed (locals' destructors run) when they stop. Run under ASan, a resume into a freed frame
// or owner is a hard failure, not a flaky one.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "runtime_probe.h"

namespace aisle {
namespace {

using rtest::FrameGuard;
using rtest::Journal;
using rtest::kFrame;
using rtest::Owner;
using rtest::runFrames;

enum class Wait { Seconds, NextFrame, EndOfFrame, Until, ForOther };

Task oneFrame() {
    co_await nextFrame();
}

// A sequence that takes a component first (as a member does: its object) has its frame from
// that component's engine; any other from the heap. `From` picks which.
template <class From>
Task waitLoopFrom(From, Journal* j, Wait wait, int* resumes, Component* owner) {
    FrameGuard guard(j, "frame destroyed");
    int frames = 0;
    for (;;) {
        switch (wait) {
            case Wait::Until:
                co_await waitUntil([&frames] { return ++frames % 3 == 0; });
                break;
            case Wait::ForOther: {
                const SequenceId other = owner->startSequence(oneFrame());
                if (other.null()) {
                    co_await nextFrame();  // an owner on its way out starts nothing
                } else {
                    co_await aisle::waitFor(other);
                }
                break;
            }
            case Wait::Seconds:
                co_await waitSeconds(0.25);
                break;
            case Wait::NextFrame:
                co_await nextFrame();
                break;
            case Wait::EndOfFrame:
                co_await endOfFrame();
                break;
        }
        ++*resumes;
    }
}

Task waitLoop(Journal* j, Wait wait, int* resumes, Component* owner = nullptr) {
    return waitLoopFrom<std::nullptr_t>(nullptr, j, wait, resumes, owner);
}

// Level/Holder carries the owner; Other is a second scene to switch to.
void buildLevel(Engine& e) {
    SceneObject& root = e.createObject("Level");
    e.createObject("Holder", &root).add<Owner>();
}

enum class Gone {
    DestroyObject,
    DestroyParent,
    RemoveOwner,
    Hide,
    HideParent,
    StopAll,
    SceneSwitch
};

struct OwnerGoneCase {
    const char* name;
    Wait wait;
    Gone gone;
    bool immediate;            // stops at once; otherwise at the end-of-frame flush
    bool engineFrame = false;  // the frame from the owner's engine, as a member's is
};

void PrintTo(const OwnerGoneCase& c, std::ostream* os) {
    *os << c.name;
}

class OwnerGone : public ::testing::TestWithParam<OwnerGoneCase> {};

TEST_P(OwnerGone, SequenceIsNeverResumedAndItsFrameIsDestroyed) {
    const OwnerGoneCase& p = GetParam();
    Journal j;
    int resumes = 0;
    Engine e;
    e.registerScene("Level", buildLevel);
    e.registerScene("Other", [](Engine& en) { en.createObject("Other"); });
    e.startWith("Level");
    SceneObject& holder = *e.find("Holder");
    Owner& owner = *holder.get<Owner>();
    ASSERT_FALSE(owner
                     .startSequence(p.engineFrame ? waitLoopFrom<Component&>(owner, &j, p.wait,
                                                                             &resumes, &owner)
                                                  : waitLoop(&j, p.wait, &resumes, &owner))
                     .null());
    runFrames(e, 40);
    ASSERT_GT(resumes, 0) << "the sequence should run while its owner lives";

    switch (p.gone) {
        case Gone::DestroyObject:
            e.destroy(holder);
            break;
        case Gone::DestroyParent:
            e.destroy(*e.find("Level"));
            break;
        case Gone::RemoveOwner:
            owner.removeSelf();
            break;
        case Gone::Hide:
            holder.setActive(false);
            break;
        case Gone::HideParent:
            e.find("Level")->setActive(false);
            break;
        case Gone::StopAll:
            owner.stopAllSequences();
            break;
        case Gone::SceneSwitch:
            e.loadScene("Other");
            break;
    }
    EXPECT_EQ(j.count("frame destroyed"), p.immediate ? 1 : 0);
    e.frame(kFrame);  // the flush
    EXPECT_EQ(j.count("frame destroyed"), 1);
    EXPECT_EQ(e.scheduler().runningSequences(), 0u);
    const int atStop = resumes;
    runFrames(e, 120);
    EXPECT_EQ(resumes, atStop);
    EXPECT_EQ(j.count("frame destroyed"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, OwnerGone,
    ::testing::Values(
        OwnerGoneCase{"SecondsDestroyObject", Wait::Seconds, Gone::DestroyObject, false},
        OwnerGoneCase{"NextFrameDestroyObject", Wait::NextFrame, Gone::DestroyObject, false},
        OwnerGoneCase{"EndOfFrameDestroyObject", Wait::EndOfFrame, Gone::DestroyObject, false},
        OwnerGoneCase{"SecondsDestroyParent", Wait::Seconds, Gone::DestroyParent, false},
        OwnerGoneCase{"NextFrameRemoveOwner", Wait::NextFrame, Gone::RemoveOwner, false},
        OwnerGoneCase{"SecondsRemoveOwner", Wait::Seconds, Gone::RemoveOwner, false},
        OwnerGoneCase{"SecondsHide", Wait::Seconds, Gone::Hide, true},
        OwnerGoneCase{"EndOfFrameHideParent", Wait::EndOfFrame, Gone::HideParent, true},
        OwnerGoneCase{"NextFrameStopAll", Wait::NextFrame, Gone::StopAll, true},
        OwnerGoneCase{"SecondsSceneSwitch", Wait::Seconds, Gone::SceneSwitch, false},
        OwnerGoneCase{"EndOfFrameSceneSwitch", Wait::EndOfFrame, Gone::SceneSwitch, false},
        OwnerGoneCase{"UntilDestroyObject", Wait::Until, Gone::DestroyObject, false},
        OwnerGoneCase{"UntilRemoveOwner", Wait::Until, Gone::RemoveOwner, false},
        OwnerGoneCase{"UntilHide", Wait::Until, Gone::Hide, true},
        OwnerGoneCase{"UntilSceneSwitch", Wait::Until, Gone::SceneSwitch, false},
        OwnerGoneCase{"ForOtherDestroyParent", Wait::ForOther, Gone::DestroyParent, false},
        OwnerGoneCase{"ForOtherRemoveOwner", Wait::ForOther, Gone::RemoveOwner, false},
        OwnerGoneCase{"ForOtherHideParent", Wait::ForOther, Gone::HideParent, true},
        OwnerGoneCase{"ForOtherStopAll", Wait::ForOther, Gone::StopAll, true},
        OwnerGoneCase{"EngineFrameSecondsDestroyObject", Wait::Seconds, Gone::DestroyObject, false,
                      true},
        OwnerGoneCase{"EngineFrameNextFrameHide", Wait::NextFrame, Gone::Hide, true, true},
        OwnerGoneCase{"EngineFrameEndOfFrameSceneSwitch", Wait::EndOfFrame, Gone::SceneSwitch,
                      false, true},
        OwnerGoneCase{"EngineFrameUntilStopAll", Wait::Until, Gone::StopAll, true, true},
        OwnerGoneCase{"EngineFrameForOtherRemoveOwner", Wait::ForOther, Gone::RemoveOwner, false,
                      true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RuntimeSequence, EngineTeardownDestroysWaitingFrames) {
    Journal j;
    int resumes = 0;
    {
        Engine e;
        Owner& owner = e.createObject("Holder").add<Owner>();
        owner.startSequence(waitLoop(&j, Wait::Seconds, &resumes));
        owner.startSequence(waitLoop(&j, Wait::NextFrame, &resumes));
        runFrames(e, 3);
        EXPECT_EQ(j.count("frame destroyed"), 0);
    }
    EXPECT_EQ(j.count("frame destroyed"), 2);
}

// Runs up to the first wait, hides or destroys its own object and tries to go on.
Task actOnSelf(Journal* j, Ref<Component> self, bool destroy) {
    FrameGuard guard(j, "frame destroyed");
    co_await nextFrame();
    j->add("acting");
    if (Component* c = self.get()) {
        if (destroy) {
            c->engine().destroy(c->object());
        } else {
            c->object().setActive(false);
        }
    }
    j->add("rest of the step");  // the step runs to its next wait, then the sequence is gone
    co_await nextFrame();
    j->add("resumed after acting");
}

TEST(RuntimeSequence, SequenceThatHidesOrDestroysItsOwnObjectEndsAtItsNextWait) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroy" : "hide");
        Journal j;
        Engine e;
        Owner& owner = e.createObject("Holder").add<Owner>();
        owner.startSequence(actOnSelf(&j, owner.ref(), destroy));
        runFrames(e, 10);
        EXPECT_EQ(j.lines,
                  (std::vector<std::string>{"acting", "rest of the step", "frame destroyed"}));
        EXPECT_EQ(e.scheduler().runningSequences(), 0u);
        EXPECT_EQ(e.find("Holder"), nullptr);
    }
}

// A starts B; B stops A (or hides the object that owns both) while A is still on the stack,
// waiting for B's first step to return.
struct Pair {
    Journal* j;
    Ref<Component> owner;
    SequenceId a;
    bool hide = false;
};

Task childSeq(Pair* p) {
    FrameGuard guard(p->j, "B frame destroyed");
    p->j->add("B runs");
    if (Component* c = p->owner.get()) {
        if (p->hide) {
            c->object().setActive(false);
        } else {
            c->stopSequence(p->a);
        }
    }
    co_await nextFrame();
    p->j->add("B resumed");
}

Task parentSeq(Pair* p) {
    FrameGuard guard(p->j, "A frame destroyed");
    co_await nextFrame();
    if (Component* c = p->owner.get()) c->startSequence(childSeq(p));
    p->j->add("A continues");
    co_await nextFrame();
    p->j->add("A resumed");
}

TEST(RuntimeSequence, StoppedWhileASequenceItStartedIsRunning) {
    struct Case {
        bool hide;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // B stops A: A's frame waits until A suspends; B carries on.
        {false, {"B runs", "A continues", "A frame destroyed", "B resumed", "B frame destroyed"}},
        // B hides their object: both stop, each at its own next wait.
        {true, {"B runs", "B frame destroyed", "A continues", "A frame destroyed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hide ? "hide" : "stop");
        Journal j;
        Engine e;
        Owner& owner = e.createObject("Holder").add<Owner>();
        Pair p{&j, owner.ref(), {}, c.hide};
        p.a = owner.startSequence(parentSeq(&p));
        runFrames(e, 10);
        EXPECT_EQ(j.lines, c.expected);
        EXPECT_EQ(e.scheduler().runningSequences(), 0u);
    }
}

// Notes the frame and phase of every resume.
Task timeline(Journal* j, Engine* e) {
    auto at = [&](const char* what) {
        j->add(std::string(what) + " " + std::to_string(e->time().frameCount));
    };
    at("begin");
    co_await nextFrame();
    at("next frame");
    co_await endOfFrame();
    at("end of frame");
    co_await nextFrame();
    at("next frame");
    co_await waitSeconds(1);
    at("one second");
}

class Starter : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate | kLateUpdate;
    Journal* j = nullptr;

  protected:
    void update() override {
        j->add("update " + std::to_string(engine().time().frameCount));
        if (engine().time().frameCount == 2) startSequence(timeline(j, &engine()));
    }
    void lateUpdate() override { j->add("late " + std::to_string(engine().time().frameCount)); }
};

TEST(RuntimeSequence, WaitsResumeInTheirFrameAndPhase) {
    Journal j;
    Engine e;
    e.createObject("Holder").add<Starter>().j = &j;
    runFrames(e, 70);
    auto only = [&](std::uint64_t from, std::uint64_t to) {
        std::vector<std::string> out;
        for (const auto& l : j.lines) {
            auto n = std::stoull(l.substr(l.rfind(' ') + 1));
            if (n >= from && n <= to) out.push_back(l);
        }
        return out;
    };
    // Started during update of frame 2: one frame means frame 3, after its update; the end of
    // frame is frame 3's end; a second later is 60 frames on at 60 Hz.
    EXPECT_EQ(only(2, 4), (std::vector<std::string>{"update 2", "begin 2", "late 2", "update 3",
                                                    "late 3", "next frame 3", "end of frame 3",
                                                    "update 4", "late 4", "next frame 4"}));
    EXPECT_EQ(j.count("one second 64"), 1) << ::testing::PrintToString(only(62, 66));
}

Task countFrames(int* frames, int* seconds) {
    for (;;) {
        co_await nextFrame();
        ++*frames;
        co_await waitSeconds(0.5);
        ++*seconds;
    }
}

Task countNextFrames(int* frames) {
    for (;;) {
        co_await nextFrame();
        ++*frames;
    }
}

Task countSeconds(int* seconds) {
    for (;;) {
        co_await waitSeconds(0.5);
        ++*seconds;
    }
}

TEST(RuntimeSequence, KeepsRunningWhileDisabledAndFreezesWithTimeScaleZero) {
    Engine e;
    Owner& owner = e.createObject("Holder").add<Owner>();
    int frames = 0, seconds = 0;
    owner.startSequence(countNextFrames(&frames));
    owner.startSequence(countSeconds(&seconds));
    owner.setEnabled(false);
    runFrames(e, 61);  // one second of game time
    EXPECT_EQ(frames, 61);
    EXPECT_EQ(seconds, 2);

    e.setTimeScale(0);
    const std::uint64_t frameBefore = e.time().frameCount;
    runFrames(e, 600);
    EXPECT_EQ(seconds, 2) << "second-waits hold while time is frozen";
    EXPECT_EQ(frames, 661) << "next-frame waits do not";
    EXPECT_EQ(e.time().frameCount, frameBefore + 600);

    e.setTimeScale(1);
    runFrames(e, 31);
    EXPECT_EQ(seconds, 3);
}

Task waitFor(Journal* j, double seconds) {
    FrameGuard guard(j, "frame destroyed");
    co_await waitSeconds(seconds);
}

Task untilThen(const bool* flag, Journal* j, const Time* time) {
    co_await waitUntil([flag] { return *flag; });
    j->add("went on in frame " + std::to_string(time->frameCount));
}

TEST(RuntimeSequence, WaitUntilGoesOnInTheFirstFrameTheConditionHoldsFrozenTimeOrNot) {
    for (double scale : {1.0, 0.0}) {
        SCOPED_TRACE(scale);
        Journal j;
        Engine e;
        e.setTimeScale(scale);
        Owner& owner = e.createObject("Holder").add<Owner>();
        bool flag = true;
        owner.startSequence(untilThen(&flag, &j, &e.time()));
        EXPECT_EQ(j.lines, (std::vector<std::string>{"went on in frame 0"}))
            << "a condition that holds already does not wait";
        j.clear();
        flag = false;
        owner.startSequence(untilThen(&flag, &j, &e.time()));
        runFrames(e, 5);
        EXPECT_TRUE(j.lines.empty());
        flag = true;
        runFrames(e, 2);
        EXPECT_EQ(j.lines, (std::vector<std::string>{"went on in frame 6"}));
        EXPECT_EQ(e.scheduler().runningSequences(), 0u);
    }
}

Task forThen(SequenceId other, Journal* j, const Time* time, std::string who) {
    co_await aisle::waitFor(other);
    j->add(who + " went on in frame " + std::to_string(time->frameCount));
}

Task wait3Seconds() {
    co_await waitSeconds(3);
}

TEST(RuntimeSequence, WaitForGoesOnOnceTheOtherEndsOrIsStopped) {
    Journal j;
    Engine e;
    Owner& owner = e.createObject("Holder").add<Owner>();
    Owner& other = e.createObject("Other").add<Owner>();
    const SequenceId runs = other.startSequence(wait3Seconds());
    const SequenceId stopped = other.startSequence(wait3Seconds());
    owner.startSequence(forThen(runs, &j, &e.time(), "a"));
    owner.startSequence(forThen(stopped, &j, &e.time(), "b"));
    owner.startSequence(forThen({}, &j, &e.time(), "c"));  // nothing to wait for
    EXPECT_EQ(j.lines, (std::vector<std::string>{"c went on in frame 0"}));
    runFrames(e, 10);
    other.stopSequence(stopped);
    runFrames(e, 1);
    // Stopped in between frames: it goes on at the next pass of frame waits, frame 11.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"c went on in frame 0", "b went on in frame 11"}));
    runFrames(e, 200);
    // The three seconds end in frame 181's pass; its waiter goes on in the next frame's.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"c went on in frame 0", "b went on in frame 11",
                                                 "a went on in frame 182"}));
    // The other's owner destroyed: its sequences end, so their waiters go on too.
    const SequenceId last = other.startSequence(wait3Seconds());
    owner.startSequence(forThen(last, &j, &e.time(), "d"));
    e.destroy(other.object());
    runFrames(e, 3);
    // Destroyed at the end of frame 212: the waiter goes on in frame 213's pass.
    EXPECT_EQ(j.lines.back(), "d went on in frame 213");
    EXPECT_EQ(e.scheduler().runningSequences(), 0u);
}

TEST(RuntimeSequence, OneOwnerWithManySequencesStopsEveryLiveOne) {
    Journal j;
    Engine e;
    Owner& owner = e.createObject("Holder").add<Owner>();
    // Half finish within the first second, half are still waiting when the owner stops them.
    for (int i = 0; i < 1000; ++i) owner.startSequence(waitFor(&j, i % 2 ? 0.5 : 100));
    runFrames(e, 61);
    EXPECT_EQ(j.count("frame destroyed"), 500);
    for (int i = 0; i < 300; ++i) owner.startSequence(waitFor(&j, 100));
    EXPECT_EQ(e.scheduler().runningSequences(), 800u);
    owner.stopAllSequences();
    EXPECT_EQ(j.count("frame destroyed"), 1300);
    EXPECT_EQ(e.scheduler().runningSequences(), 0u);
}

// Sequences as the game writes them: members of their component.
class Walker : public Component {
  public:
    Task walk(Journal* j, int* steps, double every) {
        FrameGuard guard(j, "walk destroyed");
        for (;;) {
            co_await waitSeconds(every);
            ++*steps;
        }
    }
};

TEST(RuntimeSequence, MemberSequencesLiveInTheirOwnEngineAndGoWithIt) {
    // Two engines, hundreds of member sequences each (more than one block of frames): the first
    // engine goes while the second's sequences run on, and every frame is destroyed once.
    Journal j;
    int firstSteps = 0, secondSteps = 0;
    auto second = std::make_unique<Engine>();
    Task unstarted;  // made by the first engine's component, dropped after that engine is gone
    {
        Engine first;
        Walker& a = first.createObject("A").add<Walker>();
        unstarted = a.walk(&j, &firstSteps, 0.5);
        Walker& b = second->createObject("B").add<Walker>();
        for (int i = 0; i < 300; ++i) {
            a.startSequence(a.walk(&j, &firstSteps, 0.5));
            b.startSequence(b.walk(&j, &secondSteps, 0.5));
        }
        // A frame made by one and handed to the other's component goes back where it came from.
        b.startSequence(a.walk(&j, &secondSteps, 0.5));
        runFrames(first, 31);
        runFrames(*second, 31);
        EXPECT_EQ(firstSteps, 300);
        EXPECT_EQ(secondSteps, 301);
        EXPECT_EQ(j.count("walk destroyed"), 0);
    }
    EXPECT_EQ(j.count("walk destroyed"), 300);
    unstarted = Task{};
    runFrames(*second, 30);
    EXPECT_EQ(secondSteps, 602);
    // Refused on a hidden object: its frame goes back unrun (ASan tells if it does not).
    SceneObject& hidden = second->createObject("Hidden");
    Walker& c = hidden.add<Walker>();
    hidden.setActive(false);
    EXPECT_TRUE(c.startSequence(c.walk(&j, &secondSteps, 0.5)).null());
    runFrames(*second, 30);
    EXPECT_EQ(secondSteps, 903);
    second.reset();
    EXPECT_EQ(j.count("walk destroyed"), 601);
}

Task wakeAfter(const Time* time, std::vector<std::uint64_t>* woke, double seconds) {
    co_await waitSeconds(seconds);
    woke->push_back(time->frameCount);
}

TEST(RuntimeSequence, WaitsLeftByStoppedSequencesWakeNoOtherSequence) {
    // Sequences stopped while their second-waits are queued leave those entries behind (few of
    // them, or so many that they are swept). Sequences started after them, in the slots they
    // left or not, wake at their own times: the same frames as in an engine that stopped none.
    auto wakes = [](int stopped) {
        Journal j;
        Engine e;
        Owner& owner = e.createObject("Holder").add<Owner>();
        std::vector<SequenceId> ids;
        for (int i = 0; i < stopped; ++i)
            ids.push_back(owner.startSequence(waitFor(&j, 0.25 + 0.001 * (i % 7))));
        runFrames(e, 3);
        for (SequenceId id : ids) owner.stopSequence(id);
        std::vector<std::uint64_t> woke;
        for (int i = 0; i < 20; ++i)
            owner.startSequence(wakeAfter(&e.time(), &woke, 0.5 + 0.1 * i));
        runFrames(e, 200);
        EXPECT_EQ(e.scheduler().runningSequences(), 0u);
        return woke;
    };
    const std::vector<std::uint64_t> alone = wakes(0);
    ASSERT_EQ(alone.size(), 20u);
    for (int stopped : {1, 20, 1000}) EXPECT_EQ(wakes(stopped), alone) << stopped << " stopped";
}

TEST(RuntimeSequence, StartOnAHiddenObjectRunsNothing) {
    Engine e;
    SceneObject& o = e.createObject("Holder");
    Owner& owner = o.add<Owner>();
    o.setActive(false);
    int frames = 0, seconds = 0;
    EXPECT_TRUE(owner.startSequence(countFrames(&frames, &seconds)).null());
    o.setActive(true);
    runFrames(e, 5);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(e.scheduler().runningSequences(), 0u);
}

}  // namespace
}  // namespace aisle
