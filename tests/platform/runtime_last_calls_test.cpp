// What a component's last calls (onDisable, onDestroy), its awake and other callbacks may do to
// the scene while the runtime is in the middle of a destroy, an activation or a pass: nothing
// they start may outlive them, nothing they add may leak or be skipped.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "runtime_probe.h"

namespace aisle::rtest {
namespace {

Task ticking(Probe* p) {
    for (;;) {
        co_await nextFrame();
        p->note("tick");
    }
}

// Once running, its frame's local says goodbye to the owner when the frame goes.
Task farewell(Probe* p) {
    struct Bye {
        Probe* p;
        ~Bye() { p->note("bye"); }
    } bye{p};
    for (;;) co_await nextFrame();
}

struct LastCall {
    const char* name;
    std::function<void(Probe&)> act;  // run in the child's onDestroy
    std::size_t objectsLeft;
};

void PrintTo(const LastCall& c, std::ostream* os) {
    *os << c.name;
}

class DestroyCalls : public ::testing::TestWithParam<LastCall> {};

// Parent P with children C (whose onDestroy acts) and S; P is destroyed.
TEST_P(DestroyCalls, LeaveNothingBehindAndSkipNobody) {
    Journal j;
    Engine e;
    e.registerType<Probe>("Probe");
    SceneObject& parent = e.createObject("P");
    parent.add<Probe>(j, "P");
    SceneObject& child = e.createObject("C", &parent);
    child.add<Probe>(j, "C").onDestroyed = GetParam().act;
    e.createObject("S", &parent).add<Probe>(j, "S");
    runFrames(e, 2);
    j.clear();

    e.destroy(parent);
    e.frame(kFrame);  // the destroy happens at the end of this frame
    for (const char* who : {"P", "C", "S"})
        EXPECT_EQ(j.count(std::string(who) + ".onDestroy"), 1)
            << who << ": " << ::testing::PrintToString(j.lines);
    EXPECT_EQ(j.count("C.onEnable"), 0) << ::testing::PrintToString(j.lines);
    j.clear();
    runFrames(e, 3);  // nothing of theirs is left to run
    EXPECT_EQ(j.lines, std::vector<std::string>{});
    EXPECT_EQ(e.objectCount(), GetParam().objectsLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, DestroyCalls,
    ::testing::Values(
        LastCall{"StartsASequence", [](Probe& p) { p.startSequence(ticking(&p)); }, 0},
        LastCall{"SchedulesACall", [](Probe& p) { p.invoke("ping", 0); }, 0},
        LastCall{"RemovesItself", [](Probe& p) { p.removeSelf(); }, 0},
        LastCall{"AddsAComponentToItsParent",
                 [](Probe& p) { p.object().parent()->add<Probe>(p.journal(), "N"); }, 0},
        LastCall{"MakesAnObjectUnderItsParent",
                 [](Probe& p) {
                     p.engine().createObject("N", p.object().parent()).add<Probe>(p.journal(), "N");
                 },
                 0},
        LastCall{"MovesItselfOut", [](Probe& p) { p.object().setParent(nullptr); }, 0},
        LastCall{"HidesAndShowsItsParent",
                 [](Probe& p) {
                     p.object().parent()->setActive(false);
                     p.object().parent()->setActive(true);
                 },
                 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RuntimeLastCalls, ASequenceStartedAsTheEngineGoesDiesWithIt) {
    Journal j;
    {
        Engine e;
        Probe& p = e.createObject("P").add<Probe>(j, "P");
        p.onDestroyed = [](Probe& self) { self.startSequence(farewell(&self)); };
        e.frame(kFrame);
    }
    // Refused: it never runs, so nothing of it is left to touch the freed owner later.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"P.awake", "P.onEnable", "P.start", "P.update",
                                                 "P.lateUpdate", "P.onDisable", "P.onDestroy"}));
}

TEST(RuntimeLastCalls, RemovingItselfWhileBeingRemovedIsOneRemoval) {
    Journal j;
    Engine e;
    Probe& p = e.createObject("O").add<Probe>(j, "P");
    p.onDisabled = [](Probe& self) { self.removeSelf(); };
    e.frame(kFrame);
    p.removeSelf();
    runFrames(e, 2);
    EXPECT_EQ(j.count("P.onDisable"), 1);
    EXPECT_EQ(j.count("P.onDestroy"), 1);
}

// Callbacks during an activation: the children follow what is true once they are reached.
TEST(RuntimeLastCalls, AnObjectThatHidesItselfWhenShownKeepsItsChildrenHidden) {
    Journal j;
    Engine e;
    SceneObject& panel = e.createObject("Panel");
    Probe& onPanel = panel.add<Probe>(j, "Panel");
    SceneObject& item = e.createObject("Item", &panel);
    item.add<Probe>(j, "Item");
    e.frame(kFrame);
    panel.setActive(false);
    onPanel.onEnabled = [](Probe& self) { self.object().setActive(false); };
    j.clear();
    panel.setActive(true);
    runFrames(e, 2);
    EXPECT_FALSE(panel.activeInHierarchy());
    EXPECT_FALSE(item.activeInHierarchy());
    EXPECT_EQ(j.with("Item."), std::vector<std::string>{});
}

TEST(RuntimeLastCalls, AChildThatLeavesWhenHiddenDoesNotMakeItsSiblingMissTheNews) {
    Journal j;
    Engine e;
    SceneObject& parent = e.createObject("P");
    SceneObject& a = e.createObject("A", &parent);
    a.add<Probe>(j, "A").onDisabled = [](Probe& self) { self.object().setParent(nullptr); };
    SceneObject& b = e.createObject("B", &parent);
    b.add<Probe>(j, "B");
    e.frame(kFrame);
    parent.setActive(false);
    EXPECT_FALSE(b.activeInHierarchy());
    EXPECT_EQ(j.count("B.onDisable"), 1);
}

// Switches itself off and on again in its awake.
class Toggler : public Probe {
  public:
    using Probe::Probe;

  protected:
    void awake() override {
        Probe::awake();
        setEnabled(false);
        setEnabled(true);
    }
};

TEST(RuntimeLastCalls, AnAwakeThatSwitchesItselfOffAndOnEnablesOnce) {
    Journal j;
    Engine e;
    e.createObject("O").add<Toggler>(j, "Now");  // wakes as it is added
    e.instantiate(                               // wakes when the copy is placed
        [&](Engine& en) -> SceneObject& {
            SceneObject& copy = en.createObject("Copy");
            copy.add<Toggler>(j, "Later");
            return copy;
        },
        {}, {});
    EXPECT_EQ(j.count("Now.onEnable"), 1) << ::testing::PrintToString(j.lines);
    EXPECT_EQ(j.count("Later.onEnable"), 1) << ::testing::PrintToString(j.lines);
}

TEST(RuntimeLastCalls, ATemplateThatThrowsDoesNotStopObjectsWaking) {
    Journal j;
    Engine e;
    EXPECT_THROW(e.instantiate(
                     [](Engine& en) -> SceneObject& {
                         en.createObject("Half");
                         throw std::runtime_error("broken template");
                     },
                     {}, {}),
                 std::runtime_error);
    e.createObject("After").add<Probe>(j, "After");
    e.frame(kFrame);
    EXPECT_EQ(j.with("After."),
              (std::vector<std::string>{"After.awake", "After.onEnable", "After.start",
                                        "After.update", "After.lateUpdate"}));
}

TEST(RuntimeLastCalls, ASurvivorTheNextScenesBuilderShowsAndExtendsWakes) {
    Journal j;
    Engine e;
    SceneObject* keep = nullptr;
    e.registerScene("A", [&](Engine& en) {
        keep = &en.createObject("Keep");
        keep->add<Probe>(j, "K");
        en.markSurviveLoads(*keep);
    });
    e.registerScene("B", [&](Engine& en) {
        en.createObject("B");
        keep->setActive(true);
        keep->add<Probe>(j, "K2");
    });
    e.startWith("A");
    e.frame(kFrame);
    keep->setActive(false);
    j.clear();
    e.loadScene("B");
    runFrames(e, 2);
    EXPECT_EQ(j.count("K.onEnable"), 1) << ::testing::PrintToString(j.lines);
    EXPECT_EQ(j.count("K2.awake"), 1);
    EXPECT_EQ(j.count("K2.update"), 1);  // from the frame after the switch
}

TEST(RuntimeLastCalls, ObjectsMadeWhileEveryObjectIsVisitedAreSafe) {
    Engine e;
    for (int i = 0; i < 4; ++i) e.createObject("Root" + std::to_string(i));
    int visited = 0;
    e.forEachObject([&](SceneObject& o) {
        ++visited;
        if (o.name().find("Echo") == std::string::npos) e.createObject(o.name() + "Echo");
    });
    EXPECT_GE(visited, 4);
    EXPECT_EQ(e.objectCount(), 8u);
}

// Delayed calls made and cancelled within one delayed-call pass.
class Caller : public Component {
  public:
    static void bind(Ops<Caller>& ops) {
        ops.add("first", &Caller::first);
        ops.add("second", &Caller::second);
        ops.add("reset", &Caller::reset);
    }
    Caller* other = nullptr;
    int seconds = 0;
    bool sawPending = false;
    void first() { other->invoke("second", 0); }
    void second() { ++seconds; }
    void reset() {
        sawPending = isInvoking("second");
        cancelInvoke();
    }
};

TEST(RuntimeLastCalls, ACallMadeDuringTheDelayedPassCanBeSeenAndCancelledInIt) {
    Engine e;
    e.registerType<Caller>("Caller");
    Caller& a = e.createObject("A").add<Caller>();
    Caller& b = e.createObject("B").add<Caller>();
    a.other = &b;
    e.frame(0);
    b.invoke("reset", 1.0);
    // Ten steps of 0.1 s add up to a hair under 1 s: "second", made by "first" in the pass
    // that also runs "reset", comes due just before it.
    runFrames(e, 9, 0.1);
    a.invoke("first", 0);
    runFrames(e, 3, 0.1);
    EXPECT_TRUE(b.sawPending);
    EXPECT_EQ(b.seconds, 0);
}

}  // namespace
}  // namespace aisle::rtest
