// Named messages: by name, at most one argument, to every component of one object that has the
// operation (upwards: then each ancestor), delivered at once; nobody listening is fine.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "runtime_probe.h"

namespace aisle {
namespace {

using rtest::Journal;
using rtest::kFrame;
using rtest::Owner;
using Lines = std::vector<std::string>;

// A payload type of the test's own, to show that a message can carry a struct as well as the
// numbers, strings and handles. Its qualified name appears in the expected refusal texts below, so
// renaming or moving it changes those too.
struct Damage {
    int amount = 0;
};

// Has one operation for each parameter type under test and writes what it received to the journal,
// converted to text. The journal line is thus proof both that the call arrived and of the value it
// arrived with.
class Listener : public Component {
  public:
    // The strings given here are the names senders use; a method left out of this list can't be
    // reached by a message.
    static void bind(Ops<Listener>& ops) {
        ops.add("hit", &Listener::hit);
        ops.add("setInt", &Listener::setInt);
        ops.add("setFloat", &Listener::setFloat);
        ops.add("setBool", &Listener::setBool);
        ops.add("setName", &Listener::setName);
        ops.add("setTarget", &Listener::setTarget);
        ops.add("damage", &Listener::damage);
    }
    Listener(Journal& j, std::string name) : j_(j), name_(std::move(name)) {}
    // Run by hit after it has written its line, so the journal shows the delivery whatever the
    // callback then does to the scene.
    std::function<void(Listener&)> onHit;

    void hit() {
        note("hit");
        if (onHit) onHit(*this);
    }
    void setInt(int v) { note("setInt(" + std::to_string(v) + ")"); }
    void setFloat(float v) {
        // Two decimals keep the expected text short and fixed: 2 gives "2.00", where
        // std::to_string would give "2.000000".
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
        note(std::string("setFloat(") + buf + ")");
    }
    void setBool(bool v) { note(std::string("setBool(") + (v ? "true" : "false") + ")"); }
    void setName(const std::string& v) { note("setName(" + v + ")"); }
    void setTarget(ObjectRef v) {
        // A null handle is a valid argument, so it is tested before the name is read through it.
        note("setTarget(" + (v ? v->name() : std::string("null")) + ")");
    }
    void damage(const Damage& d) { note("damage(" + std::to_string(d.amount) + ")"); }

  private:
    void note(const std::string& what) { j_.add(name_ + "." + what); }
    Journal& j_;
    std::string name_;
};

// Member order matters twice. The journal comes before the engine and so is destroyed after it,
// which keeps the listeners' reference good. The objects follow the engine from the top down,
// because each one needs its parent to exist already.
struct Tree {
    Journal j;
    Engine e;
    SceneObject& grand = e.createObject("Grand");
    SceneObject& parent = e.createObject("Parent", &grand);
    SceneObject& child = e.createObject("Child", &parent);
    SceneObject& sibling = e.createObject("Sibling", &parent);
    Tree() {
        grand.add<Listener>(j, "grand");
        parent.add<Listener>(j, "parent");
        child.add<Listener>(j, "child1");
        // Placed between the two listeners, so a send has to step over it and still reach child2.
        child.add<Owner>();  // has no operations at all
        child.add<Listener>(j, "child2");
        sibling.add<Listener>(j, "sibling");
    }
};

TEST(RuntimeMessage, GoesToEveryComponentOfTheObjectWithThatOperationAtOnce) {
    Tree t;
    t.child.sendMessage("hit");
    EXPECT_EQ(t.j.lines, (Lines{"child1.hit", "child2.hit"}));
    t.j.clear();
    t.child.sendMessage(t.e.op("hit"));  // resolved once, same delivery
    EXPECT_EQ(t.j.lines, (Lines{"child1.hit", "child2.hit"}));
}

// Both components of the child hear it before the climb begins, then parent and grand in turn.
// Sibling shares the parent but is no ancestor, and its absence from the exact list shows that the
// send doesn't spread sideways.
TEST(RuntimeMessage, UpwardsGoesToTheObjectThenEachAncestor) {
    Tree t;
    t.child.sendMessageUpwards("hit");
    EXPECT_EQ(t.j.lines, (Lines{"child1.hit", "child2.hit", "parent.hit", "grand.hit"}));
}

TEST(RuntimeMessage, NoReceiverIsNoError) {
    Tree t;
    // Counted before the sends, because the name used below is unknown to the engine and a lookup
    // that interned it would raise the number.
    const std::size_t known = t.e.ops().size();
    SceneObject& empty = t.e.createObject("Empty", &t.grand);
    EXPECT_NO_THROW(t.child.sendMessage("neverHeardOf", 3));
    EXPECT_NO_THROW(t.child.sendMessageUpwards("neverHeardOf"));
    // An object with no components at all; the next line has one whose only component offers no
    // operations.
    EXPECT_NO_THROW(empty.sendMessage("hit"));
    EXPECT_NO_THROW(t.e.createObject("Plain").add<Owner>().object().sendMessage("hit"));
    EXPECT_TRUE(t.j.lines.empty());
    EXPECT_EQ(t.e.ops().size(), known) << "sending must not grow the name table";
}

// Ids are handed out in order from 0, and each must keep its meaning while the table grows to some
// two thousand names. Short and long names alternate: 0 gives "aVeryLongOperationName0", 1 gives
// "op1", 2 gives "op2", 3 is long again.
TEST(RuntimeMessage, NameTableKeepsEveryIdAcrossGrowth) {
    OpNames names;
    std::vector<std::string> all;
    for (int i = 0; i < 2000; ++i)
        all.push_back((i % 3 ? "op" : "aVeryLongOperationName") + std::to_string(i));
    all.push_back("");
    for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(names.intern(all[i]), i);
    // A second pass, after all the growth is over: an entry lost or renumbered along the way would
    // show here although its first intern was right.
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(names.find(all[i]), i) << all[i];
        ASSERT_EQ(names.intern(all[i]), i) << "interning twice gives the same id";
        ASSERT_EQ(names.name(static_cast<OpId>(i)), all[i]);
    }
    // Begins with the known name "op1", so a lookup that compared just a prefix would wrongly find
    // it.
    EXPECT_EQ(names.find("op1x"), kNoOp);
    EXPECT_EQ(names.find("aVeryLongOperationName1"), kNoOp);  // 1 % 3 != 0: it is "op1"
    // Neither the repeated interns nor the failed lookups may have added an entry.
    EXPECT_EQ(names.size(), all.size());
}

// One row of the table: a message and its outcome. In each row exactly one of seen and refusal has
// text, since a message is either delivered or refused.
struct ArgCase {
    const char* op;
    Arg arg;
    const char* seen;       // what the receiver got; empty: it was not called, and
    const char* refusal;    // this line was logged instead
    // A flag is needed because the rows are built before the test has an engine, so no handle to a
    // real object can be put in them. When it is set, arg is ignored.
    bool toTarget = false;  // the argument is the handle of an object named "Target"
};
// GoogleTest finds this by argument type and uses it to describe a row in its output.
void PrintTo(const ArgCase& c, std::ostream* os) {
    *os << c.op << " -> " << c.seen;
}

class OneArgument : public ::testing::TestWithParam<ArgCase> {};

TEST_P(OneArgument, IsConvertedToTheOperationsParameterOrRefused) {
    const ArgCase& p = GetParam();
    Journal j;
    Engine e;
    SceneObject& o = e.createObject("O");
    o.add<Listener>(j, "L");
    e.createObject("Target");
    o.sendMessage(p.op, p.toTarget ? Arg(e.find("Target")->ref()) : p.arg);
    // Tests the first character: an empty text means that the journal must be empty, not that it
    // holds an empty line.
    EXPECT_EQ(j.lines, *p.seen ? Lines{p.seen} : Lines{});
    std::vector<std::string> errors;
    // Keeps the errors alone, so log lines of other levels don't disturb the exact comparison.
    for (const Log::Line& l : e.log().lines())
        if (l.level == LogLevel::Error) errors.push_back(l.text);
    EXPECT_EQ(errors, *p.refusal ? Lines{p.refusal} : Lines{});
}

// Conversion to int drops the fraction, so 2.7 arrives as 2 and not 3, and true arrives as 1;
// conversion to bool turns 5 into true and 0 into false. Strings, handles and structs reach just
// the operations that take that same kind.
INSTANTIATE_TEST_SUITE_P(
    Runtime, OneArgument,
    ::testing::Values(
        // The numeric kinds convert among themselves.
        ArgCase{"setInt", Arg(3), "L.setInt(3)", ""},
        ArgCase{"setInt", Arg(2.7f), "L.setInt(2)", ""},
        ArgCase{"setInt", Arg(true), "L.setInt(1)", ""},
        ArgCase{"setFloat", Arg(2), "L.setFloat(2.00)", ""},
        ArgCase{"setFloat", Arg(0.25), "L.setFloat(0.25)", ""},
        ArgCase{"setBool", Arg(0), "L.setBool(false)", ""},
        ArgCase{"setBool", Arg(5), "L.setBool(true)", ""},
        ArgCase{"setName", Arg("hello"), "L.setName(hello)", ""},
        ArgCase{"setName", Arg(std::string("two words")), "L.setName(two words)", ""},
        ArgCase{"setTarget", Arg(), "L.setTarget(Target)", "", true},
        ArgCase{"setTarget", Arg(ObjectRef{}), "L.setTarget(null)", ""},
        ArgCase{"damage", Arg(Damage{7}), "L.damage(7)", ""},
        // An operation without a parameter ignores what comes with it.
        ArgCase{"hit", Arg(5), "L.hit", ""},
        // Any other kind, or none, is refused: nothing runs, one line says what went wrong.
        ArgCase{"setInt", Arg("text"), "",
                "message \"setInt\" to O takes int, "
                "got string: not delivered"},
        ArgCase{"setInt", Arg(), "",
                "message \"setInt\" to O takes int, "
                "got nothing: not delivered"},
        ArgCase{"setName", Arg(4), "",
                "message \"setName\" to O takes "
                "string, got int: not delivered"},
        ArgCase{"setTarget", Arg(1.5f), "",
                "message \"setTarget\" to O takes "
                "object, got float: not delivered"},
        ArgCase{"damage", Arg(7), "",
                "message \"damage\" to O takes "
                "aisle::(anonymous namespace)::Damage, got int: not delivered"},
        ArgCase{"setInt", Arg(Damage{7}), "",
                "message \"setInt\" to O takes int, "
                "got aisle::(anonymous namespace)::Damage: not delivered"}));

TEST(RuntimeMessage, RemovedComponentsGetNothingAndReceiversMayChangeTheTreeMidSend) {
    Tree t;
    // get returns the first match, child1. The removal counts at once, so both the loop below and
    // the send find child2 alone, with no frame in between.
    t.child.get<Listener>()->removeSelf();  // child1
    // child2 destroys the whole tree while the send climbs it; destroy is deferred, so the
    // ancestors still hear it and nothing dangles.
    for (Listener* l : t.child.getAll<Listener>())
        l->onHit = [](Listener& self) {
            self.engine().destroy(*self.object().root());
            // Adds to the very object whose components are being gone through at that moment,
            // after its tree has been marked for destruction.
            self.object().add<Owner>();
        };
    t.child.sendMessageUpwards("hit");
    EXPECT_EQ(t.j.lines, (Lines{"child2.hit", "parent.hit", "grand.hit"}));
    t.e.frame(kFrame);
    // Grand is the root, so the one destroy takes all four objects at the flush, including the
    // child that gained a component after the request.
    EXPECT_EQ(t.e.objectCount(), 0u);
}

}  // namespace
}  // namespace aisle
