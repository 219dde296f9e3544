// The component lifecycle, deferred destroys during a pass, handles, and engines that share a
// process without sharing anything else.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "runtime_probe.h"

namespace aisle {
namespace {

using rtest::Journal;
using rtest::kFrame;
using rtest::Owner;
using rtest::Probe;
using rtest::runFrames;

using Lines = std::vector<std::string>;

// Each stage compares the whole journal, so an extra or misplaced call fails just as a missing one
// does. The first check comes before a frame has run: awake and onEnable happen inside add, while
// start waits for the first frame and comes just ahead of the first update.
TEST(RuntimeLifecycle, AwakeEnableStartUpdateThenDisableEnableAndRemoveSelf) {
    Journal j;
    Engine e;
    Probe& p = e.createObject("O").add<Probe>(j, "P");
    EXPECT_EQ(j.lines, (Lines{"P.awake", "P.onEnable"}));
    runFrames(e, 2);
    EXPECT_EQ(j.lines, (Lines{"P.awake", "P.onEnable", "P.start", "P.update", "P.lateUpdate",
                              "P.update", "P.lateUpdate"}));
    j.clear();
    p.setEnabled(false);
    e.frame(kFrame);
    p.setEnabled(true);
    e.frame(kFrame);
    EXPECT_EQ(j.lines, (Lines{"P.onDisable", "P.onEnable", "P.update", "P.lateUpdate"}))
        << "no updates while disabled, no second start";
    j.clear();
    // Taken before the removal, since p must not be used once the component is gone; the handle
    // can still be asked afterwards.
    Ref<Probe> ref = p.refAs<Probe>();
    p.removeSelf();
    EXPECT_EQ(e.find("O")->get<Probe>(), nullptr) << "removed at once for lookups";
    e.frame(kFrame);
    EXPECT_EQ(j.lines, (Lines{"P.onDisable", "P.onDestroy"}));
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_NE(e.find("O"), nullptr) << "the object stays";
}

// It is the parent that is hidden, not the child: adding a component below it wakes nothing, and
// three frames leave the journal empty. Showing the parent brings the awake that add held back,
// then the usual first frame. Hiding it again gives onDisable and no further update.
TEST(RuntimeLifecycle, InactiveObjectWakesWhenFirstShown) {
    Journal j;
    Engine e;
    SceneObject& parent = e.createObject("Parent");
    parent.setActive(false);
    SceneObject& child = e.createObject("Child", &parent);
    child.add<Probe>(j, "P");
    runFrames(e, 3);
    EXPECT_TRUE(j.lines.empty());
    parent.setActive(true);
    e.frame(kFrame);
    parent.setActive(false);
    e.frame(kFrame);
    EXPECT_EQ(j.lines, (Lines{"P.awake", "P.onEnable", "P.start", "P.update", "P.lateUpdate",
                              "P.onDisable"}));
}

// A and B in that order in the update list; one destroys the other during update.
TEST(RuntimeLifecycle, DestroyDuringAnUpdatePassIsDeferredToTheFlush) {
    // Both orders matter. When A destroys B, the victim's update is still to come in the running
    // pass; when B destroys A, it has already happened. The expected journal is the same either
    // way.
    for (bool earlierKillsLater : {true, false}) {
        SCOPED_TRACE(earlierKillsLater ? "A destroys B" : "B destroys A");
        Journal j;
        Engine e;
        Probe& a = e.createObject("A").add<Probe>(j, "A");
        Probe& b = e.createObject("B").add<Probe>(j, "B");
        SceneObject& bChild = e.createObject("BChild", &b.object());
        Ref<Probe> ra = a.refAs<Probe>(), rb = b.refAs<Probe>();
        // BChild hangs under B, so its handle should go null only in the round where B is the
        // victim; in the other round it must still resolve.
        ObjectRef rChild = bChild.ref();
        e.frame(kFrame);
        j.clear();
        Probe& killer = earlierKillsLater ? a : b;
        Probe& victim = earlierKillsLater ? b : a;
        // A copy of the name, because the victim no longer exists when the journal is read after
        // the flush.
        const std::string v = victim.name();
        // The callback holds a plain reference to the victim, which is good only until the flush
        // at the end of the next frame.
        killer.onUpdate = [&victim](Probe& self) {
            self.engine().destroy(victim.object());
            self.engine().destroy(victim.object());  // twice is once
        };
        e.frame(kFrame);
        // The destroyed one still finishes this frame; its destroy calls run at the flush.
        EXPECT_EQ(j.count(v + ".update"), 1);
        EXPECT_EQ(j.count(v + ".lateUpdate"), 1);
        EXPECT_EQ(j.with(v + "."),
                  (Lines{v + ".update", v + ".lateUpdate", v + ".onDisable", v + ".onDestroy"}));
        EXPECT_EQ((earlierKillsLater ? rb : ra).get(), nullptr);
        EXPECT_EQ(rChild.get() == nullptr, earlierKillsLater) << "children go with the parent";
        // Without this the next frame would run the callback again and reach through a reference
        // to a component that is gone.
        killer.onUpdate = nullptr;
        j.clear();
        e.frame(kFrame);
        EXPECT_EQ(j.with(v + "."), Lines{});
    }
}

// Unlike destroying the object, removing the component takes effect within the pass: no lateUpdate
// follows the update that asked for it, and both last calls are in the journal by the end of the
// same frame.
TEST(RuntimeLifecycle, RemoveSelfDuringAPassSkipsTheRestOfTheFrame) {
    Journal j;
    Engine e;
    Probe& a = e.createObject("A").add<Probe>(j, "A");
    e.frame(kFrame);
    j.clear();
    a.onUpdate = [](Probe& self) { self.removeSelf(); };
    e.frame(kFrame);
    EXPECT_EQ(j.lines, (Lines{"A.update", "A.onDisable", "A.onDestroy"}));
}

// A component added in the middle of update is awake and enabled before add returns, but it joins
// none of that frame's remaining passes: N has no lateUpdate in the frame that made it, although
// A's is still to come. Its start, update and lateUpdate all fall in the next frame.
TEST(RuntimeLifecycle, ComponentsAddedDuringAPassStartInTheNextOne) {
    Journal j;
    Engine e;
    Probe& a = e.createObject("A").add<Probe>(j, "A");
    e.frame(kFrame);
    j.clear();
    Probe* added = nullptr;
    a.onUpdate = [&](Probe& self) {
        // The callback stays installed for the second frame, so this guard keeps it from adding
        // another N there.
        if (!added) added = &self.object().add<Probe>(j, "N");
    };
    e.frame(kFrame);
    EXPECT_EQ(j.lines, (Lines{"A.update", "N.awake", "N.onEnable", "A.lateUpdate"}));
    j.clear();
    e.frame(kFrame);
    EXPECT_EQ(j.with("N."), (Lines{"N.start", "N.update", "N.lateUpdate"}));
}

// A component whose destroy call takes its object along: once removed, it must be destroyed
// once, not again with its object.
TEST(RuntimeLifecycle, RemovedComponentThatDestroysItsObjectIsDestroyedOnce) {
    Journal j;
    Engine e;
    Probe& p = e.createObject("O").add<Probe>(j, "P");
    Probe& other = p.object().add<Probe>(j, "Q");
    // The object still holds Q when P's destroy call asks for it to go. One frame must be enough
    // to finish both, with P's onDestroy not run again as part of its object.
    p.onDestroyed = [](Probe& self) { self.engine().destroy(self.object()); };
    e.frame(kFrame);
    j.clear();
    p.removeSelf();
    e.frame(kFrame);
    EXPECT_EQ(j.count("P.onDestroy"), 1) << ::testing::PrintToString(j.lines);
    EXPECT_EQ(j.count("Q.onDestroy"), 1);
    EXPECT_EQ(e.objectCount(), 0u);
    (void)other;
}

// A child on its way out before its parent follows it: each goes once, in every order the two
// destroys can come in one frame (asked for directly, or by a destroy call of the child's).
TEST(RuntimeLifecycle, AChildDestroyedBeforeItsParentGoesOnce) {
    for (const bool byItsOwnDestroyCall : {false, true}) {
        SCOPED_TRACE(byItsOwnDestroyCall ? "by the child's destroy call" : "both asked for");
        Journal j;
        Engine e;
        SceneObject& parent = e.createObject("Parent");
        parent.add<Probe>(j, "P");
        SceneObject& child = e.createObject("Child", &parent);
        Probe& c = child.add<Probe>(j, "C");
        SceneObject& grandchild = e.createObject("Grandchild", &child);
        grandchild.add<Probe>(j, "G");
        e.createObject("Other").add<Probe>(j, "O");
        e.frame(kFrame);
        j.clear();
        if (byItsOwnDestroyCall) {
            // Follows the parent link from inside the child's own onDestroy, so the child must
            // still be attached at that point. The parent is expected to go in the same frame,
            // since just one frame is run before the counts.
            c.onDestroyed = [](Probe& self) { self.engine().destroy(*self.object().parent()); };
            e.destroy(child);
        } else {
            // Deepest first, so each later destroy covers an object that already has a destroy of
            // its own waiting beneath it.
            e.destroy(grandchild);
            e.destroy(child);
            e.destroy(parent);
        }
        e.frame(kFrame);
        for (const char* line : {"P.onDestroy", "C.onDestroy", "G.onDestroy"})
            EXPECT_EQ(j.count(line), 1) << line << ": " << ::testing::PrintToString(j.lines);
        EXPECT_EQ(j.count("O.onDestroy"), 0);
        // Other is the one left; it shows that the destroys stayed within the family.
        EXPECT_EQ(e.objectCount(), 1u);
    }
    // The engine going away while a child's destroy still waits for the flush.
    Journal j;
    {
        Engine e;
        SceneObject& parent = e.createObject("Parent");
        parent.add<Probe>(j, "P");
        e.createObject("Child", &parent).add<Probe>(j, "C");
        e.frame(kFrame);
        // No frame follows, so this destroy is still waiting when the engine's scope ends. The
        // journal is declared outside that scope because the last calls write to it during
        // teardown.
        e.destroy(*parent.child("Child"));
    }
    EXPECT_EQ(j.count("P.onDestroy"), 1);
    EXPECT_EQ(j.count("C.onDestroy"), 1);
}

TEST(RuntimeLifecycle, ObjectsMadeByDestroyCallsAtTeardownGoToo) {
    Journal j;
    {
        Engine e;
        // No frame runs here: Crate's onDestroy comes from the engine's destructor, and it makes a
        // new object with a component while the scene is being taken down. Debris must then get
        // its own onDestroy before the engine is gone.
        e.createObject("Crate").add<Probe>(j, "Crate").onDestroyed = [&j](Probe& self) {
            self.engine().createObject("Debris").add<Probe>(j, "Debris");
        };
    }
    EXPECT_EQ(j.count("Crate.onDestroy"), 1);
    EXPECT_EQ(j.count("Debris.onDestroy"), 1) << "freed with the engine, not leaked";
}

TEST(RuntimeLifecycle, DestroyAfterADelayHappensAtTheFlushOnceItIsDue) {
    Journal j;
    Engine e;
    Probe& p = e.createObject("O").add<Probe>(j, "P");
    ObjectRef ref = p.object().ref();
    e.destroy(p.object(), 0.5);
    runFrames(e, 30);  // 29 frames of time: 0.483 s
    EXPECT_NE(ref.get(), nullptr);
    // The 31st frame brings the time to 30 steps of 1/60 s, which is the 0.5 s asked for, and the
    // object goes at the end of that same frame.
    e.frame(kFrame);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(j.count("P.onDestroy"), 1);
}

TEST(RuntimeLifecycle, RefResolvesToNullAfterDestroyAndAfterItsSlotIsReused) {
    Engine e;
    SceneObject& first = e.createObject("First");
    Owner& firstOwner = first.add<Owner>();
    ObjectRef object = first.ref();
    Ref<Owner> owner = firstOwner.refAs<Owner>();
    Ref<Component> base = owner;  // a handle converts to one of a base type
    EXPECT_EQ(object.get(), &first);
    EXPECT_EQ(owner.get(), &firstOwner);
    EXPECT_EQ(base.get(), &firstOwner);
    e.destroy(first);
    EXPECT_EQ(object.get(), &first) << "destroy is deferred to the flush";
    e.frame(kFrame);
    EXPECT_FALSE(object);
    EXPECT_FALSE(owner);
    EXPECT_FALSE(base);

    SceneObject& second = e.createObject("Second");
    Owner& secondOwner = second.add<Owner>();
    // These two are ASSERTs because the rest depends on them: if the new object had landed in
    // another slot, the old handles would come back null without showing that reuse is told apart.
    ASSERT_EQ(second.ref().id().index, object.id().index) << "the freed slot is reused";
    ASSERT_EQ(secondOwner.ref().id().index, owner.id().index);
    EXPECT_EQ(object.get(), nullptr);
    EXPECT_EQ(owner.get(), nullptr);
    // The index is the same on both sides, so the handles must differ in something besides the
    // slot.
    EXPECT_FALSE(object == second.ref());
    EXPECT_EQ(second.ref().get(), &second);
    EXPECT_FALSE(ObjectRef{}) << "a default handle names nothing";
}

// Two engines side by side: same scene, different seeds, one runs faster, one dies first.
TEST(RuntimeLifecycle, TwoEnginesInOneProcessAreIndependent) {
    // Declared before the engines so that they outlive them, as the probes write to them to the
    // end.
    Journal ja, jb;
    auto build = [](Journal& j) {
        // The inner capture refers to the caller's journal, not to the parameter, so the builder
        // may run long after build has returned.
        return [&j](Engine& en) {
            Probe& p = en.createObject("Root").add<Probe>(j, "P");
            p.invoke("ping", 1);
        };
    };
    EngineConfig ca, cb;
    ca.seed = 1;
    cb.seed = 2;
    // Held by pointer so that it can be destroyed halfway through the test while b goes on.
    auto a = std::make_unique<Engine>(std::move(ca));
    Engine b(std::move(cb));
    // Different registration orders give different operation ids; names still resolve per engine.
    b.ops().intern("somethingElse");
    a->registerScene("S", build(ja));
    b.registerScene("S", build(jb));
    a->startWith("S");
    b.startWith("S");
    EXPECT_NE(a->op("ping"), b.op("ping"));

    // With 61 frames a has had 60 steps of 1/60 s, so its ping, due after 1 s, has fired. With 30
    // frames b has had about 0.48 s and its ping is still waiting.
    runFrames(*a, 61);
    runFrames(b, 30);
    EXPECT_EQ(ja.count("P.ping"), 1);
    EXPECT_EQ(jb.count("P.ping"), 0);
    EXPECT_EQ(a->time().frameCount, 61u);
    EXPECT_EQ(b.time().frameCount, 30u);
    EXPECT_NE(a->random().range(0, 1 << 30), b.random().range(0, 1 << 30));

    a->setTimeScale(0);
    a->writeSetting("Coins", 5);
    EXPECT_EQ(b.time().timeScale, 1);
    EXPECT_EQ(b.readSetting("Coins"), 0);
    // Handles from different engines never name the same object.
    EXPECT_FALSE(a->find("Root")->ref() == b.find("Root")->ref());
    // The ids are equal, so the inequality just above can't come from them: a handle's comparison
    // also takes its engine into account.
    EXPECT_EQ(a->find("Root")->ref().id(), b.find("Root")->ref().id());

    a.reset();
    // Brings b to 61 frames in total, the count at which a's ping had fired. The call was
    // scheduled before a was destroyed and must still arrive afterwards.
    runFrames(b, 31);
    EXPECT_EQ(jb.count("P.ping"), 1);
    EXPECT_EQ(b.find("Root")->name(), "Root");
}

}  // namespace
}  // namespace aisle
