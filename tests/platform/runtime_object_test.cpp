// What a scene object holds and how it lets go: names and tags shared between objects, its list
// of components, handles across reused slots, and the start of types that have none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "runtime_probe.h"

namespace aisle {
namespace {

using rtest::Journal;
using rtest::kFrame;

TEST(RuntimeObject, NamesAndTagsAreSharedButEachObjectKeepsItsOwn) {
    Engine e;
    SceneObject& a = e.createObject("Seat");
    SceneObject& b = e.createObject("Seat");
    SceneObject& child = e.createObject("Cushion", &b);
    a.setTag("Free");
    b.setTag("Free");
    EXPECT_EQ(&a.name(), &b.name());  // one text for both
    b.setName("Aisle");
    b.setTag("Taken");
    EXPECT_EQ(a.name(), "Seat");
    EXPECT_EQ(a.tag(), "Free");
    EXPECT_EQ(b.name(), "Aisle");
    EXPECT_EQ(child.path(), "Aisle/Cushion");
    EXPECT_EQ(e.find("Seat"), &a);
    EXPECT_EQ(e.find("Aisle"), &b);
    EXPECT_EQ(e.findWithTag("Taken"), &b);
    EXPECT_TRUE(a.compareTag("Free"));
    EXPECT_EQ(b.child("Cushion"), &child);
    b.setTag("");
    EXPECT_EQ(b.tag(), "");
    EXPECT_EQ(e.findAllWithTag("Free"), std::vector<SceneObject*>{&a});
}

// A long session makes objects with names of its own making (a number each): the texts go with
// their objects, also through renames and from objects kept for reuse.
TEST(RuntimeObject, NamesMadeUpAsTheSceneGoesDoNotPileUp) {
    Engine e;
    e.createObject("Cabin").setTag("Scene");
    const std::size_t held = e.names().size();
    for (int round = 0; round < 5; ++round) {
        std::vector<SceneObject*> made;
        for (int i = 0; i < 300; ++i) {
            SceneObject& o = e.createObject("Passenger" + std::to_string(round * 1000 + i));
            o.setTag("Row" + std::to_string(i));
            if (i % 3 == 0) o.setName("Renamed" + std::to_string(i));
            e.createObject("Bag" + std::to_string(i), &o);
            made.push_back(&o);
        }
        EXPECT_GT(e.names().size(), held + 600);
        for (SceneObject* o : made) e.destroy(*o);
        e.frame(kFrame);
        EXPECT_EQ(e.names().size(), held) << "round " << round;
    }
    EXPECT_EQ(e.find("Cabin")->tag(), "Scene");
}

// Components of one object in the order added, past the first (kept in the object itself) and
// through removals from the front, the middle and the end.
class Numbered : public Component {
  public:
    static void bind(Ops<Numbered>& ops) { ops.add("count", &Numbered::count); }
    Numbered(std::vector<int>& heard, int n) : heard_(heard), n_(n) {}
    void count() { heard_.push_back(n_); }
    int n() const { return n_; }

  private:
    std::vector<int>& heard_;
    int n_;
};

TEST(RuntimeObject, ComponentsKeepTheirOrderAsTheListGrowsAndShrinks) {
    struct Case {
        int made;
        std::vector<int> removed;
        std::vector<int> left;
    };
    const std::vector<Case> cases = {
        {1, {}, {0}},
        {1, {0}, {}},
        {2, {0}, {1}},
        {5, {0, 2, 4}, {1, 3}},
        {9, {8}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {9, {0, 1, 2, 3, 4, 5, 6, 7}, {8}},
    };
    Engine e;
    for (const Case& c : cases) {
        std::vector<int> heard;
        SceneObject& o = e.createObject("Stack");
        std::vector<Numbered*> parts;
        std::vector<Ref<Numbered>> refs;
        for (int i = 0; i < c.made; ++i) {
            parts.push_back(&o.add<Numbered>(heard, i));
            refs.push_back(parts.back()->refAs<Numbered>());
        }
        for (int r : c.removed) parts[static_cast<std::size_t>(r)]->removeSelf();
        e.frame(kFrame);
        o.sendMessage("count");
        EXPECT_EQ(heard, c.left) << c.made << " made";
        std::vector<int> listed;
        for (const auto& p : o.components()) listed.push_back(static_cast<Numbered&>(*p).n());
        EXPECT_EQ(listed, c.left);
        for (int r : c.removed) EXPECT_FALSE(refs[static_cast<std::size_t>(r)]);
        for (int l : c.left) EXPECT_EQ(refs[static_cast<std::size_t>(l)]->n(), l);
        e.destroy(o);
        e.frame(kFrame);
    }
}

// A receiver that adds components while the message is on its way: the list moves out of the
// object into a buffer of its own, and the send goes on over what it holds.
TEST(RuntimeObject, ReceiversMayAddComponentsDuringASend) {
    Engine e;
    std::vector<int> heard;
    SceneObject& o = e.createObject("Grows");
    class Adder : public Component {
      public:
        static void bind(Ops<Adder>& ops) { ops.add("count", &Adder::count); }
        explicit Adder(std::vector<int>& heard) : heard_(heard) {}
        void count() {
            heard_.push_back(-1);
            for (int i = 0; i < 6; ++i) object().add<Numbered>(heard_, i);
        }

      private:
        std::vector<int>& heard_;
    };
    o.add<Adder>(heard);
    o.sendMessage("count");
    EXPECT_EQ(heard, (std::vector<int>{-1, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(o.components().size(), 7u);
}

// Handles to objects and components whose slots were freed and taken again, many times over:
// only the one made last resolves, to what it names.
TEST(RuntimeObject, HandlesToReusedSlotsStayNull) {
    Journal j;
    Engine e;
    std::vector<ObjectRef> objects;
    std::vector<Ref<Component>> components;
    for (int round = 0; round < 40; ++round) {
        SceneObject& o = e.createObject("Mark" + std::to_string(round));
        objects.push_back(o.ref());
        components.push_back(o.add<rtest::Probe>(j, "p").ref());
        e.destroy(o);
        e.frame(kFrame);
    }
    for (const ObjectRef& r : objects) EXPECT_FALSE(r);
    for (const Ref<Component>& r : components) EXPECT_FALSE(r);
    SceneObject& last = e.createObject("Last");
    const ObjectRef ref = last.ref();
    EXPECT_EQ(ref.get(), &last);
    EXPECT_EQ(ref.id().index, objects.back().id().index);  // the same slot once more
    for (const ObjectRef& r : objects) EXPECT_FALSE(r == ref);
}

// Whether a type has a start of its own is read from the class itself: every way of writing
// one gets it called once, before the first update.
class Base : public Component {};
class ProtectedStart : public Component {
  public:
    explicit ProtectedStart(Journal& j) : j_(j) {}

  protected:
    void start() override { j_.add("protected"); }
    Journal& j_;
};
class PrivateStart : public Component {
  public:
    explicit PrivateStart(Journal& j) : j_(j) {}

  private:
    void start() override { j_.add("private"); }
    Journal& j_;
};
class PublicStart : public Component {
  public:
    explicit PublicStart(Journal& j) : j_(j) {}
    void start() override { j_.add("public"); }
    Journal& j_;
};
class InheritedStart : public ProtectedStart {
  public:
    using ProtectedStart::ProtectedStart;
};
class UpdatesOnly : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    explicit UpdatesOnly(Journal& j) : j_(j) {}
    void update() override { j_.add("update"); }
    Journal& j_;
};

TEST(RuntimeObject, EveryStartOfItsOwnRunsAndTypesWithoutOneNeedNoQueue) {
    Journal j;
    Engine e;
    SceneObject& o = e.createObject("Starts");
    o.add<Base>();
    o.add<ProtectedStart>(j);
    o.add<PrivateStart>(j);
    o.add<PublicStart>(j);
    o.add<InheritedStart>(j);
    o.add<UpdatesOnly>(j);
    e.frame(kFrame);
    e.frame(kFrame);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"protected", "private", "public", "protected",
                                                 "update", "update"}));
    EXPECT_FALSE(o.get<Base>()->type().hasStart);
    EXPECT_TRUE(o.get<PrivateStart>()->type().hasStart);
    EXPECT_TRUE(o.get<InheritedStart>()->type().hasStart);
}

}  // namespace
}  // namespace aisle
