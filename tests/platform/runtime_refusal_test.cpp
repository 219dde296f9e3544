// A component that refuses its wiring (throws from awake or onEnable) inside a scene build, an
// object template or an activation: the error reaches whoever started it, the component is
// removed, and everything else in the same build still wakes.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/engine.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Counts {
    int woke = 0, started = 0, destroyed = 0;
};

class Refuser : public Component {
  public:
    Refuser(Counts& n, std::string why, bool inEnable = false)
        : n_(n), why_(std::move(why)), inEnable_(inEnable) {}

  protected:
    void awake() override {
        if (!inEnable_) throw std::logic_error(why_);
    }
    void onEnable() override {
        if (inEnable_) throw std::logic_error(why_);
    }
    void onDestroy() override { ++n_.destroyed; }

  private:
    Counts& n_;
    std::string why_;
    bool inEnable_;
};

class Wakes : public Component {
  public:
    explicit Wakes(Counts& n) : n_(n) {}

  protected:
    void awake() override { ++n_.woke; }
    void start() override { ++n_.started; }

  private:
    Counts& n_;
};

// What a broken scene or template holds: a good object, one that refuses in awake beside a good
// component, and one more that refuses in onEnable.
SceneObject& buildBroken(Engine& e, Counts& n, SceneObject* parent = nullptr) {
    SceneObject& root = e.createObject("Cabin", parent);
    e.createObject("Good", &root).add<Wakes>(n);
    SceneObject& first = e.createObject("First", &root);
    first.add<Refuser>(n, "no order controller named TakeOrder16");
    first.add<Wakes>(n);
    e.createObject("Second", &root).add<Refuser>(n, "no item check named CheckOrder99", true);
    return root;
}

bool logged(Engine& e, const std::string& part) {
    for (const Log::Line& l : e.log().lines())
        if (l.level == LogLevel::Error && l.text.find(part) != std::string::npos) return true;
    return false;
}

struct Path {
    const char* name;
    std::function<void(Engine&, Counts&)> run;
};
void PrintTo(const Path& p, std::ostream* os) {
    *os << p.name;
}

class ARefusal : public ::testing::TestWithParam<Path> {};

TEST_P(ARefusal, ReachesTheCallerAndTheRestWakes) {
    Engine e;
    Counts n;
    e.registerScene("Menu", [](Engine& en) { en.createObject("Menu"); });
    e.registerScene("Broken", [&n](Engine& en) { buildBroken(en, n); });
    e.startWith("Menu");
    try {
        GetParam().run(e, n);
        FAIL() << "the refusal did not reach the caller";
    } catch (const std::logic_error& x) {
        EXPECT_STREQ(x.what(), "no order controller named TakeOrder16");
    }
    EXPECT_EQ(n.woke, 2) << "every other component of the build wakes";
    EXPECT_TRUE(logged(e, "Cabin/Second: no item check named CheckOrder99"))
        << "the second refusal is logged";
    // The game goes on: the refusers are gone, and only the one whose awake ran gets its destroy
    // call (the other never took its wiring); the good ones start.
    e.frame(kFrame);
    e.frame(kFrame);
    EXPECT_EQ(n.started, 2);
    EXPECT_EQ(n.destroyed, 1);
    SceneObject* cabin = e.find("Cabin");
    ASSERT_NE(cabin, nullptr);
    EXPECT_EQ(cabin->find("First")->get<Refuser>(), nullptr);
    EXPECT_NE(cabin->find("First")->get<Wakes>(), nullptr);
    EXPECT_EQ(cabin->find("Second")->get<Refuser>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, ARefusal,
    ::testing::Values(Path{"SceneLoadedInAFrame",
                           [](Engine& e, Counts&) {
                               e.loadScene("Broken");
                               e.frame(kFrame);
                           }},
                      Path{"FirstScene", [](Engine& e, Counts&) { e.startWith("Broken"); }},
                      Path{"ObjectTemplate",
                           [](Engine& e, Counts& n) {
                               e.instantiate(
                                   [&n](Engine& en) -> SceneObject& { return buildBroken(en, n); },
                                   {1, 0, 0}, {});
                           }},
                      Path{"ObjectShown",
                           [](Engine& e, Counts& n) {
                               SceneObject& hidden = e.createObject("Hidden");
                               hidden.setActive(false);
                               buildBroken(e, n, &hidden);
                               hidden.setActive(true);
                           }}),
    [](const ::testing::TestParamInfo<Path>& i) { return std::string(i.param.name); });

TEST(RuntimeRefusal, ABuilderThatThrowsStillLeavesTheEngineWorking) {
    Engine e;
    Counts n;
    e.registerScene("Half", [&n](Engine& en) {
        buildBroken(en, n);
        throw std::runtime_error("the cabin has no aisle");
    });
    EXPECT_THROW(
        {
            try {
                e.startWith("Half");
            } catch (const std::runtime_error& x) {
                EXPECT_STREQ(x.what(), "the cabin has no aisle");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_TRUE(logged(e, "no order controller named TakeOrder16"))
        << "the refusal behind it is logged";
    // Nothing is left waiting: a later object wakes at once, and no old refusal surfaces.
    Counts later;
    EXPECT_NO_THROW(e.createObject("Later").add<Wakes>(later));
    EXPECT_EQ(later.woke, 1);
}

TEST(RuntimeRefusal, OutsideABuildTheAddThrowsAndTheComponentGoes) {
    Engine e;
    Counts n;
    SceneObject& o = e.createObject("O");
    EXPECT_THROW(o.add<Refuser>(n, "not here"), std::logic_error);
    e.frame(kFrame);
    EXPECT_EQ(o.get<Refuser>(), nullptr);
    EXPECT_EQ(n.destroyed, 0);
}

}  // namespace
}  // namespace aisle
