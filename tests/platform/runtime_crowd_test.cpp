// Destroying many of a crowd: what the rest waits for, updates and finds keeps its order, and
// nothing of the destroyed ones runs again.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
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
using rtest::Owner;
using rtest::Probe;
using rtest::runFrames;

// Destroys a large share of many objects at once and checks that the survivors carry on as if the
// others had never been there. The usual path is to build a crowd, note which members stay,
// destroy the rest, run a frame so the removals take effect, then compare whole lists, since order
// matters as much as content. Raw pointers to destroyed members must not be used after that frame.
constexpr int kCrowd = 200;

class Pinged : public Component {
  public:
    static void bind(Ops<Pinged>& ops) { ops.add("ping", &Pinged::ping); }
    Pinged(Journal& j, int n) : j_(j), n_(n) {}
    void ping() { j_.add(std::to_string(n_)); }

  private:
    Journal& j_;
    int n_;
};

// In no order, with ties, so the queue's heap really works.
double delayOf(int i) {
    // The remainder runs from 0 to 22, so delays lie between 0.1 s and 2.3 s. It repeats every 23
    // steps: 0 and 92 both survive and both wait 0.1 s, so their order rests on which was
    // scheduled first.
    return 0.1 + 0.1 * ((i * 37) % 23);
}

// The names that must come out, survivors only, by (due, scheduling order).
std::vector<std::string> expectedOrder(const std::vector<int>& survivors) {
    std::vector<int> order = survivors;
    // The sort must be stable: survivors come in rising index, which is the order the tests
    // schedule them in, and ties have to keep it.
    std::stable_sort(order.begin(), order.end(),
                     [](int a, int b) { return delayOf(a) < delayOf(b); });
    std::vector<std::string> out;
    for (int i : order) out.push_back(std::to_string(i));
    return out;
}

bool goes(int i) {
    return i % 4 != 0;  // three in four are destroyed
}

TEST(RuntimeCrowd, DelayedCallsOfTheDestroyedNeverFireAndTheRestKeepTheirOrder) {
    Journal j;  // outlives the engine, whose teardown still writes to it
    Engine e;
    std::vector<Pinged*> crowd;
    std::vector<int> survivors;
    for (int i = 0; i < kCrowd; ++i) {
        crowd.push_back(&e.createObject("P" + std::to_string(i)).add<Pinged>(j, i));
        if (!goes(i)) survivors.push_back(i);
    }
    e.frame(kFrame);
    for (int i = 0; i < kCrowd; ++i) {
        crowd[static_cast<std::size_t>(i)]->invoke("ping", delayOf(i));
        crowd[static_cast<std::size_t>(i)]->invoke("ping", 100);  // long after the rest
    }
    for (int i = 0; i < kCrowd; ++i)
        if (goes(i)) e.destroy(crowd[static_cast<std::size_t>(i)]->object());
    // One frame completes the destruction but is shorter than the earliest delay of 0.1 s, so no
    // call has fired yet: 50 survivors with 2 calls each give 100 pending.
    e.frame(kFrame);
    EXPECT_EQ(e.scheduler().pendingCalls(), 2 * survivors.size());
    Pinged& kept = *crowd[static_cast<std::size_t>(survivors.front())];
    EXPECT_TRUE(kept.isInvoking("ping"));

    // Three seconds pass the longest short delay, 2.3 s, and leave each survivor its 100 s call:
    // 50 pending, then 49 after one cancel.
    runFrames(e, 3 * 60);
    EXPECT_EQ(j.lines, expectedOrder(survivors));
    EXPECT_EQ(e.scheduler().pendingCalls(), survivors.size());
    kept.cancelInvoke("ping");
    EXPECT_FALSE(kept.isInvoking("ping"));
    EXPECT_EQ(e.scheduler().pendingCalls(), survivors.size() - 1);
}

Task pingAfter(Journal* j, int n, double seconds) {
    // The guard lives in the coroutine's frame, so its line is written when that frame goes,
    // either at the end of the body or when the sequence is destroyed while waiting. The journal
    // must outlive the frame, as only a pointer is kept.
    FrameGuard guard(j, "gone " + std::to_string(n));
    co_await waitSeconds(seconds);
    j->add(std::to_string(n));
}

TEST(RuntimeCrowd, SequencesOfTheDestroyedNeverResumeAndTheRestKeepTheirOrder) {
    Journal j;
    Engine e;
    std::vector<Owner*> crowd;
    std::vector<int> survivors;
    for (int i = 0; i < kCrowd; ++i) {
        crowd.push_back(&e.createObject("S" + std::to_string(i)).add<Owner>());
        if (!goes(i)) survivors.push_back(i);
    }
    e.frame(kFrame);
    for (int i = 0; i < kCrowd; ++i)
        crowd[static_cast<std::size_t>(i)]->startSequence(pingAfter(&j, i, delayOf(i)));
    for (int i = 0; i < kCrowd; ++i)
        if (goes(i)) e.destroy(crowd[static_cast<std::size_t>(i)]->object());
    e.frame(kFrame);
    EXPECT_EQ(e.scheduler().runningSequences(), survivors.size());
    EXPECT_EQ(static_cast<std::size_t>(j.count("gone 1")), 1u);  // its locals went with it
    j.clear();

    runFrames(e, 3 * 60);
    std::vector<std::string> resumed;
    // A survivor that finishes also lets its guard go, so lines starting with "gone " are left out
    // and just the numbers are compared.
    for (const std::string& l : j.lines)
        if (l.rfind("gone ", 0) != 0) resumed.push_back(l);
    EXPECT_EQ(resumed, expectedOrder(survivors));
    EXPECT_EQ(e.scheduler().runningSequences(), 0u);
}

std::vector<std::string> linesEnding(const Journal& j, const std::string& end) {
    std::vector<std::string> out;
    for (const std::string& l : j.lines)
        if (l.ends_with(end)) out.push_back(l);
    return out;
}

TEST(RuntimeCrowd, UpdatesAndStartsKeepTheirOrderWhenMostGo) {
    Journal j;
    Engine e;
    std::vector<Probe*> crowd;
    for (int i = 0; i < 100; ++i)
        crowd.push_back(&e.createObject("U").add<Probe>(j, "u" + std::to_string(i)));
    e.frame(kFrame);
    std::vector<std::string> updates, starts;
    for (int i = 0; i < 100; ++i) {
        if (i % 5 == 0)
            updates.push_back("u" + std::to_string(i) + ".update");
        else
            e.destroy(crowd[static_cast<std::size_t>(i)]->object());
    }
    // Made during an update, so still waiting for their start when most of them go at the end
    // of the same frame.
    bool made = false;
    crowd[0]->onUpdate = [&](Probe&) {
        // exchange returns the old value, so the batch is made on the first update alone; without
        // this each frame would add 60 more.
        if (std::exchange(made, true)) return;
        for (int i = 0; i < 60; ++i) {
            const std::string name = "l" + std::to_string(i);
            Probe& p = e.createObject("L").add<Probe>(j, name);
            // Of the 60, 20 stay, 20 remove just the component and 20 lose their whole object. The
            // kept ones are appended after the 20 older survivors, so 40 updates are expected in
            // that order.
            if (i % 3 == 0) {
                updates.push_back(name + ".update");
                starts.push_back(name + ".start");
            } else if (i % 3 == 1) {
                p.removeSelf();
            } else {
                e.destroy(p.object());
            }
        }
    };
    e.frame(kFrame);
    j.clear();
    e.frame(kFrame);
    EXPECT_EQ(linesEnding(j, ".start"), starts);
    EXPECT_EQ(linesEnding(j, ".update"), updates);

    Probe& newest = e.createObject("N").add<Probe>(j, "n");
    updates.push_back("n.update");
    j.clear();
    e.frame(kFrame);
    EXPECT_EQ(linesEnding(j, ".start"), std::vector<std::string>{"n.start"});
    EXPECT_EQ(linesEnding(j, ".update"), updates);
    EXPECT_TRUE(newest.isActiveAndEnabled());
}

TEST(RuntimeCrowd, RootsKeepSceneOrderWhenMostGo) {
    Engine e;
    std::vector<SceneObject*> roots;
    for (int i = 0; i < 100; ++i) roots.push_back(&e.createObject(i % 2 ? "Odd" : "Even"));
    std::vector<SceneObject*> expected;
    for (int i = 0; i < 100; ++i) {
        // Indexes ending in 7, 8 or 9 stay, 30 in all, so the first Odd left is 7 and the first
        // Even is 8.
        if (i % 10 < 7)
            e.destroy(*roots[static_cast<std::size_t>(i)]);
        else
            expected.push_back(roots[static_cast<std::size_t>(i)]);
    }
    e.frame(kFrame);
    EXPECT_EQ(e.roots(), expected);
    EXPECT_EQ(e.objectCount(), expected.size());
    EXPECT_EQ(e.find("Odd"), roots[7]);
    EXPECT_EQ(e.find("Even"), roots[8]);

    // Moved last, put under another and back: each time after the rest.
    roots[7]->setAsLastSibling();
    roots[8]->setParent(roots[9]);
    e.destroy(*roots[17]);
    e.frame(kFrame);
    EXPECT_EQ(e.find("Odd"), roots[9]);
    roots[8]->setParent(nullptr);
    std::vector<SceneObject*> now;
    for (SceneObject* o : expected)
        if (o != roots[7] && o != roots[8] && o != roots[17]) now.push_back(o);
    // 7 was moved to the end before 8 became a root again, so 8 follows it: 9, 18, 19 and so on up
    // to 99, then 7, 8.
    now.push_back(roots[7]);
    now.push_back(roots[8]);
    EXPECT_EQ(e.roots(), now);
    std::vector<SceneObject*> walked;
    e.forEachObject([&](SceneObject& o) { walked.push_back(&o); });
    EXPECT_EQ(walked, now);
}

// Types met for the first time by add<T>(), more of them than the lookup's first table holds.
template <int N>
class Kind : public Component {};

template <int... N>
std::vector<const TypeInfo*> addKinds(SceneObject& o, std::integer_sequence<int, N...>) {
    // A braced list is evaluated from left to right, so the components are added in the order of
    // N. The test's check on the last component relies on that.
    return {&o.add<Kind<N>>().type()...};
}

TEST(RuntimeCrowd, ManyTypesEachKeepTheirOwnRecord) {
    Engine e;
    SceneObject& first = e.createObject("First");
    SceneObject& again = e.createObject("Again");
    const auto kinds = std::make_integer_sequence<int, 80>{};
    const std::vector<const TypeInfo*> types = addKinds(first, kinds);
    EXPECT_EQ(addKinds(again, kinds), types);  // the same record on a second add
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(e.typeByName(types[i]->name), types[i]);
        for (std::size_t k = 0; k < i; ++k) ASSERT_NE(types[k], types[i]);
    }
    EXPECT_EQ(first.get<Kind<79>>(), first.components().back().get());
}

TEST(RuntimeCrowd, ObjectsMadeAfterOthersWereFreedStartAfresh) {
    Engine e;
    std::vector<ObjectRef> gone;
    for (int i = 0; i < 50; ++i) {
        SceneObject& o = e.createObject("Old");
        o.setTag("Crate");
        o.setLocalPosition({1, 2, 3});
        o.setActive(false);
        o.add<Owner>();
        // The child is not destroyed by hand. The final count of 50, the new objects alone, shows
        // that it went with its parent.
        e.createObject("Child", &o);
        gone.push_back(o.ref());
        e.destroy(o);
    }
    e.frame(kFrame);
    for (int i = 0; i < 50; ++i) {
        SceneObject& o = e.createObject("New");
        EXPECT_TRUE(o.components().empty());
        EXPECT_TRUE(o.children().empty());
        EXPECT_EQ(o.tag(), "");
        EXPECT_TRUE(o.activeInHierarchy());
        EXPECT_EQ(o.position().x, 0.f);
    }
    for (const ObjectRef& r : gone) EXPECT_FALSE(r);
    EXPECT_EQ(e.objectCount(), 50u);
}

// Components of other sizes and layouts: one whose Component is not its first base, one too big
// for the arena's blocks, one whose constructor throws. Each is whole while it lives, its
// destructor runs once, and what a throwing one took is given back (ASan would see the rest).
struct Payload {
    virtual ~Payload() = default;
    double weight = 2;
};
// Payload is polymorphic and comes first, so the Component part lies at an offset and its address
// differs from the object's start. Lookup and destruction have to adjust for it.
class SecondBase : public Payload, public Component {
  public:
    explicit SecondBase(int* gone) : gone_(gone) {}
    ~SecondBase() override { ++*gone_; }
    int* gone_;
};
class Large : public Component {
  public:
    // The array is zeroed before this body runs, so the 7 in the last byte stays. Reading it back
    // later shows that the far end was not overwritten.
    explicit Large(int* gone) : gone_(gone) { bytes[sizeof bytes - 1] = 7; }
    ~Large() override { ++*gone_; }
    int* gone_;
    unsigned char bytes[4000] = {};
};
class Refuses : public Component {
  public:
    Refuses() { throw std::runtime_error("no"); }
};

TEST(RuntimeCrowd, ComponentsOfEveryLayoutLiveAndGoWhole) {
    Engine e;
    // Destructors write here. It is declared after the engine and so ends first, which means each
    // round must destroy its components before the test returns.
    int gone = 0;
    for (int round = 0; round < 3; ++round) {
        std::vector<ObjectRef> made;
        for (int i = 0; i < 40; ++i) {
            SceneObject& o = e.createObject("Mixed");
            SecondBase& s = o.add<SecondBase>(&gone);
            Large& l = o.add<Large>(&gone);
            EXPECT_THROW(o.add<Refuses>(), std::runtime_error);
            EXPECT_EQ(o.get<SecondBase>(), &s);
            EXPECT_EQ(&s.object(), &o);
            EXPECT_EQ(s.weight, 2);
            EXPECT_EQ(l.bytes[sizeof l.bytes - 1], 7);
            EXPECT_EQ(o.components().size(), 2u);
            made.push_back(o.ref());
        }
        for (const ObjectRef& r : made) e.destroy(*r.get());
        e.frame(kFrame);
        // 40 objects with two counting components each give 80 a round, so the totals are 80, 160
        // and 240. A destructor run twice or left out would change them.
        EXPECT_EQ(gone, 80 * (round + 1));
    }
}

}  // namespace
}  // namespace aisle
