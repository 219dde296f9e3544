/*
 * Checks that an Arg gives a record back under its own type, holds plain values as a few fixed
 * kinds, and carries a record through sendMessage into a bound member function.
 */
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/ops.h"

namespace aisle {
namespace {

struct Hit {
    int amount = 0;
};

// Records travel through named messages and delayed-call arguments as std::any.
TEST(Arg, CarriesRecordsAndKeepsThePlainKinds) {
    const Arg point = Vec2{3, 4};
    ASSERT_TRUE(point.as<Vec2>());
    EXPECT_EQ(*point.as<Vec2>(), (Vec2{3, 4}));
    EXPECT_FALSE(point.as<int>());
    EXPECT_EQ(Arg(Hit{7}).as<Hit>()->amount, 7);

    EXPECT_TRUE(std::holds_alternative<int>(Arg(5).value()));
    // The literal is a double, yet it must be held as a float.
    EXPECT_TRUE(std::holds_alternative<float>(Arg(2.5).value()));
    EXPECT_TRUE(std::holds_alternative<std::string>(Arg("load").value()));
    EXPECT_TRUE(std::holds_alternative<std::string>(Arg(std::string("x")).value()));
    EXPECT_TRUE(std::holds_alternative<ObjectRef>(Arg(ObjectRef{}).value()));
}

class Target : public Component {
  public:
    static void bind(Ops<Target>& ops) { ops.add("TakeDamage", &Target::TakeDamage); }
    void TakeDamage(Hit h) { taken += h.amount; }
    int taken = 0;
};

TEST(Arg, ARecordReachesAnOperationByMessage) {
    Engine e;
    e.registerType<Target>("Target");
    SceneObject& o = e.createObject("O");
    auto& t = o.add<Target>();
    // Hit{5} becomes an Arg here and reaches TakeDamage as a Hit again; since taken accumulates, a
    // second delivery would show as 10.
    o.sendMessage("TakeDamage", Hit{5});
    EXPECT_EQ(t.taken, 5);
}

}  // namespace
}  // namespace aisle
