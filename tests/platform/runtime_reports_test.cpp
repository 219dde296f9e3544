// How a subsystem's reports reach components: only the ones that take them, in order, safely
// while reports change the object they go to.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/reports.h"

namespace aisle {
namespace {

using Strings = std::vector<std::string>;

class BellReports {
  public:
    static constexpr std::string_view kReports = "bell";
    virtual void onBell(int rung) = 0;

  protected:
    ~BellReports() = default;
};

class LightReports {
  public:
    static constexpr std::string_view kReports = "light";
    virtual void onLight() {}

  protected:
    ~LightReports() = default;
};

struct Journal {
    Strings lines;
    std::function<void(Component&, int)> whenRung;  // runs inside the report
};

class Listener : public Component, public TakesReports<BellReports> {
  public:
    Listener(Journal& j, std::string name) : journal_(j), name_(std::move(name)) {}
    void onBell(int rung) override {
        journal_.lines.push_back(name_ + " bell " + std::to_string(rung));
        if (journal_.whenRung) journal_.whenRung(*this, rung);
    }

  protected:
    Journal& journal_;
    std::string name_;
};

// Takes the bell through its base, the light through a second interface.
class Watcher : public Listener, public TakesReports<LightReports> {
  public:
    using TakenReports = ReportList<BellReports, LightReports>;
    using Listener::Listener;
    void onLight() override { journal_.lines.push_back(name_ + " light"); }
};

class Deaf : public Component {};

struct ReportsTest : ::testing::Test {
    Engine e;
    ReportChannel<BellReports> bells{e.ops()};
    ReportChannel<LightReports> lights{e.ops()};
    Journal journal;
    SceneObject& o = e.createObject("O");

    void ring(int rung) {
        bells.deliver(o, [&](BellReports& r) { r.onBell(rung); });
    }
};

TEST_F(ReportsTest, ReachOnlyTheTakersInOrderSwitchedOffOnesToo) {
    o.add<Deaf>();
    o.add<Listener>(journal, "a").setEnabled(false);
    o.add<Deaf>();
    o.add<Watcher>(journal, "b");
    ring(1);
    lights.deliver(o, [](LightReports& r) { r.onLight(); });
    EXPECT_EQ(journal.lines, (Strings{"a bell 1", "b bell 1", "b light"}));
    EXPECT_NE(bells.receiver(*o.get<Watcher>()), nullptr);
    EXPECT_EQ(bells.receiver(*o.get<Deaf>()), nullptr);
    EXPECT_EQ(lights.receiver(*o.get<Listener>()), nullptr);
}

TEST_F(ReportsTest, OneClassUnderSeveralNamesTakesThemUnderEach) {
    e.registerType<Listener>("Ear");
    e.registerType<Listener>("OtherEar");
    o.addAs<Listener>("Ear", journal, "a");
    o.addAs<Listener>("OtherEar", journal, "b");
    ring(2);
    EXPECT_EQ(journal.lines, (Strings{"a bell 2", "b bell 2"}));
}

TEST_F(ReportsTest, AReportMayRemoveAddOrRingAgain) {
    // The first taker removes the second, adds a third and rings once more inside its report:
    // the removed one hears nothing more, the new one waits for the next report, and the
    // nested ring does not disturb the outer one's list.
    Listener& first = o.add<Listener>(journal, "a");
    Listener& second = o.add<Listener>(journal, "b");
    o.add<Listener>(journal, "c");
    journal.whenRung = [&](Component& who, int rung) {
        if (&who != &first || rung != 1) return;
        second.removeSelf();
        o.add<Listener>(journal, "new");
        ring(10);
    };
    ring(1);
    EXPECT_EQ(journal.lines,
              (Strings{"a bell 1", "a bell 10", "c bell 10", "new bell 10", "c bell 1"}));
    journal.lines.clear();
    journal.whenRung = nullptr;
    ring(2);
    EXPECT_EQ(journal.lines, (Strings{"a bell 2", "c bell 2", "new bell 2"}));
}

}  // namespace
}  // namespace aisle
