// Scene switches: recorded, applied after the end-of-frame flush, the first request of a frame
// wins, and what the old scene had pending goes with it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "runtime_probe.h"

namespace aisle {
namespace {

using rtest::FrameGuard;
using rtest::Journal;
using rtest::kFrame;
using rtest::Probe;
using rtest::runFrames;

// The name is taken by value, so the coroutine's frame holds its own copy across the wait; the
// journal is only pointed to and must outlive the frame.
Task waitThenNote(Journal* j, std::string who) {
    // Writes its line however the frame ends, by finishing or by being dropped at the wait, so
    // only the "sequence resumed" line tells the two apart.
    FrameGuard guard(j, who + ".frame destroyed");
    co_await waitSeconds(1);
    j->add(who + ".sequence resumed");
}

// Scenes "A", "B" and "C": one root each, named after the scene, carrying a Probe.
struct Scenes {
    // Declared before the engine so that it is destroyed after it: an engine going down still
    // destroys waiting frames, and their guards write here.
    Journal j;
    Engine e;
    Scenes() {
        for (const char* name : {"A", "B", "C"}) {
            // The builder runs long after this loop. It keeps a copy of the pointer to a string
            // literal, which stays valid, and this object's address, so a Scenes must stay where
            // it was built.
            e.registerScene(
                name, [this, name](Engine& en) { en.createObject(name).add<Probe>(j, name); });
        }
    }
    std::string current() const { return e.currentScene(); }
};

TEST(RuntimeScene, PendingCallsAndSequencesGoWithTheSceneSurvivorsKeepTheirs) {
    Scenes s;
    s.e.startWith("A");
    SceneObject& keeper = s.e.createObject("Keeper");
    Probe& kept = keeper.add<Probe>(s.j, "Keeper");
    s.e.markSurviveLoads(keeper);
    // Valid only until the switch destroys A, so the checks after it read the journal and not this
    // reference.
    Probe& gone = *s.e.find("A")->get<Probe>();
    for (Probe* p : {&kept, &gone}) {
        p->invoke("ping", 1);
        p->startSequence(waitThenNote(&s.j, p->name()));
    }
    SceneObject& doomed = s.e.createObject("Doomed", s.e.find("A"));
    s.e.destroy(doomed, 2);  // a delayed destroy of the old scene
    // Ten frames are about 0.17 s, so both calls, both sequences and the delayed destroy are still
    // pending when the switch is asked for.
    runFrames(s.e, 10);
    s.e.loadScene("B");
    s.e.frame(kFrame);
    EXPECT_EQ(s.current(), "B");
    EXPECT_EQ(s.j.count("A.onDestroy"), 1);
    EXPECT_EQ(s.j.count("A.frame destroyed"), 1);
    EXPECT_EQ(s.e.find("Keeper"), &keeper);
    // This takes the clock to frame 131, about 2.18 s: past the one-second waits and the
    // two-second destroy, so anything left over from A would have shown by now.
    runFrames(s.e, 120);
    EXPECT_EQ(s.j.count("Keeper.ping"), 1);
    EXPECT_EQ(s.j.count("Keeper.sequence resumed"), 1);
    EXPECT_EQ(s.j.count("A.ping"), 0);
    EXPECT_EQ(s.j.count("A.sequence resumed"), 0);
    EXPECT_EQ(s.e.objectCount(), 2u);  // B and Keeper
}

TEST(RuntimeScene, ObjectsMadeByTheOldScenesDestroyCallsGoWithIt) {
    Scenes s;
    s.e.startWith("A");
    // Runs while A is being torn down, so Debris is born in the middle of the switch and must be
    // gone before B is all that remains.
    s.e.find("A")->get<Probe>()->onDestroyed = [&s](Probe& self) {
        self.engine().createObject("Debris").add<Probe>(s.j, "Debris");
    };
    s.e.loadScene("B");
    s.e.frame(kFrame);
    EXPECT_EQ(s.current(), "B");
    EXPECT_EQ(s.e.find("Debris"), nullptr);
    EXPECT_EQ(s.j.count("Debris.onDestroy"), 1);
    EXPECT_EQ(s.e.objectCount(), 1u);
}

TEST(RuntimeScene, SwitchIsAppliedAtTheEndOfTheFrameAndTheNewSceneStartsInTheNext) {
    Scenes s;
    s.e.startWith("A");
    s.e.frame(kFrame);
    // Drops the lines of A's first frame, so the exact list below covers the switching frame
    // alone.
    s.j.clear();
    Probe& a = *s.e.find("A")->get<Probe>();
    a.onUpdate = [](Probe& p) { p.engine().loadScene("B"); };
    s.e.frame(kFrame);
    // A finishes its frame; B is built and woken after the flush and starts next frame.
    EXPECT_EQ(s.j.lines, (std::vector<std::string>{"A.update", "A.lateUpdate", "A.onDisable",
                                                   "A.onDestroy", "B.awake", "B.onEnable"}));
    s.j.clear();
    s.e.frame(kFrame);
    EXPECT_EQ(s.j.lines, (std::vector<std::string>{"B.start", "B.update", "B.lateUpdate"}));
}

TEST(RuntimeScene, FirstSwitchOfAFrameWins) {
    struct Case {
        const char* name;
        bool firstAsync, secondAsync;
        // An immediate request is applied at the end of the asking frame, a background one a frame
        // later. The first request alone sets the number, so "background then now" still takes 2.
        int frames;  // until the switch is applied
    };
    const Case cases[] = {{"now then now", false, false, 1},
                          {"now then background", false, true, 1},
                          {"background then now", true, false, 2},
                          {"background then background", true, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenes s;
        s.e.startWith("A");
        s.e.frame(kFrame);
        Probe& a = *s.e.find("A")->get<Probe>();
        bool asked = false;
        a.onUpdate = [&c, &asked](Probe& p) {
            // In the two-frame cases A updates again before the switch; the flag keeps both
            // requests in the first of those frames.
            if (std::exchange(asked, true)) return;
            c.firstAsync ? p.engine().loadSceneAsync("B") : p.engine().loadScene("B");
            c.secondAsync ? p.engine().loadSceneAsync("C") : p.engine().loadScene("C");
        };
        // Runs the frames before the switching one: none when frames is 1, one when it is 2, with
        // A still current and the request pending.
        for (int i = 1; i < c.frames; ++i) {
            s.e.frame(kFrame);
            EXPECT_EQ(s.current(), "A");
            EXPECT_TRUE(s.e.sceneSwitchPending());
        }
        s.e.frame(kFrame);
        EXPECT_EQ(s.current(), "B");
        // Long enough for a background load of C to be applied, had the losing request been kept.
        runFrames(s.e, 3);
        EXPECT_EQ(s.current(), "B");
        EXPECT_EQ(s.j.count("C.awake"), 0);
    }
}

TEST(RuntimeScene, BackgroundLoadSwitchesAtTheEarliestAtTheEndOfTheNextFrame) {
    Scenes s;
    std::ostringstream trace;
    s.e.trace().setOutput(&trace);
    s.e.startWith("A");
    runFrames(s.e, 4);
    // The hook asks in every update, so A asks again in frame 6; the repeated request does not put
    // off the switch already pending.
    s.e.find("A")->get<Probe>()->onUpdate = [](Probe& p) { p.engine().loadSceneAsync("B"); };
    s.e.frame(kFrame);  // frame 5 asks
    EXPECT_EQ(s.current(), "A");
    s.e.frame(kFrame);  // frame 6 switches at its end
    EXPECT_EQ(s.current(), "B");
    EXPECT_NE(trace.str().find(R"("frame":6,"ev":"scene","name":"B")"), std::string::npos)
        << trace.str();
}

TEST(RuntimeScene, UnknownSceneIsRefusedWithALogLineAndKeepsTheCurrentOne) {
    Scenes s;
    s.e.startWith("A");
    s.e.loadScene("Nowhere");
    // The name is checked when the request is made, so nothing is pending even before the frame
    // ends.
    EXPECT_FALSE(s.e.sceneSwitchPending());
    s.e.frame(kFrame);
    EXPECT_EQ(s.current(), "A");
    EXPECT_TRUE(s.e.log().contains("unknown scene: Nowhere"));
    // A refused request does not block a good one in the same frame.
    s.e.loadScene("B");
    s.e.frame(kFrame);
    EXPECT_EQ(s.current(), "B");
}

}  // namespace
}  // namespace aisle
