// Scene-configurable events and sliders: bindings run in order with their fixed arguments, a
// binding to an operation its target's type lacks is refused when it is made, and a slider
// keeps its value in range.
#include <cmath>
#include <limits>

#include "ui_fixture.h"

namespace aisle {
namespace {

using uitest::Recorder;
using uitest::UiTest;
using Strings = std::vector<std::string>;

TEST_F(UiTest, AClickRunsItsBindingsInOrderWithTheirFixedArguments) {
    // The helper puts the recorder on the button's own object, so the journal shows whether a
    // binding made earlier still runs before the three added below.
    Button& b = button("Go", {640, 360}, {200, 100});  // already pings itself first
    auto& other = e.createObject("Other", canvas).add<Recorder>();
    // Each add hands back the event, so the calls chain, and the order of the chain is the order
    // of the run. Binding the same operation twice makes two calls, each with its own argument.
    b.onClick.add(other, "count", 3).add(other, "say", "hello").add(other, "count", 1);
    click({640, 360});
    EXPECT_EQ(journal,
              (Strings{"Go: ping", "Other: count 3", "Other: say hello", "Other: count 1"}));
}

TEST_F(UiTest, ABindingToAnUnknownOperationIsRefusedWhenMade) {
    auto& r = e.createObject("R", canvas).add<Recorder>();
    UiEvent ev;
    ev.add(r, "ping");
    EXPECT_THROW(ev.add(r, "pong"), std::logic_error);
    // The same name exists on another type, not on this one.
    auto& b = e.createObject("B", canvas).add<Button>();
    // Names are looked up on the target's own type: count is known for Recorder but not for
    // Button, so the binding is refused although the name exists in this engine.
    EXPECT_THROW(ev.add(b, "count", 1), std::logic_error);
    ASSERT_EQ(ev.bindings().size(), 1u);  // what was bound stays
    ev.invoke();
    EXPECT_EQ(journal, (Strings{"R: ping"}));
}

TEST_F(UiTest, AnEventPassesItsValueToBindingsWithoutAFixedOne) {
    auto& r = e.createObject("R", canvas).add<Recorder>();
    UiEvent ev;
    ev.add(r, "count").add(r, "count", 7);
    // The value 42 reaches only the first binding. The second was made with 7 and keeps it, so a
    // fixed argument wins over the value of the event.
    ev.invoke(42);
    EXPECT_EQ(journal, (Strings{"R: count 42", "R: count 7"}));
}

TEST_F(UiTest, AnEventSkipsTargetsThatAreGoneAndRunsFromACopy) {
    auto& keep = e.createObject("Keep", canvas).add<Recorder>();
    SceneObject& doomed = e.createObject("Doomed", canvas);
    UiEvent ev;
    // Both targets are alive when they are bound, with the doomed one first, so the run has to get
    // past the missing target to reach the other.
    ev.add(doomed.add<Recorder>(), "ping").add(keep, "ping");
    e.destroy(doomed);
    e.frame(1.0 / 60);
    ev.invoke();
    EXPECT_EQ(journal, (Strings{"Keep: ping"}));

    // A handler that clears the event it runs from does not cut the run short.
    class Clearer : public Component {
      public:
        static void bind(Ops<Clearer>& ops) { ops.add("clear", &Clearer::clear); }
        UiEvent* ev = nullptr;
        void clear() { ev->clear(); }
    };
    e.registerType<Clearer>("Clearer");
    auto& c = e.createObject("C", canvas).add<Clearer>();
    c.ev = &ev;
    // Drops the two bindings of the first half. Left in, Keep would ping twice in the next run
    // instead of once.
    ev.clear();
    // The clearing handler comes first, so the ping after it happens only if the run no longer
    // depends on the event's own list.
    ev.add(c, "clear").add(keep, "ping");
    ev.invoke();
    EXPECT_EQ(journal, (Strings{"Keep: ping", "Keep: ping"}));
    EXPECT_TRUE(ev.empty());
}

// One row of the table: the range, whether values are rounded, the value that is set and the value
// expected back.
struct ClampCase {
    const char* name;
    float min, max;
    bool whole;
    float set, want;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes.
void PrintTo(const ClampCase& c, std::ostream* os) {
    *os << c.name;
}

class SliderClamp : public UiTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(SliderClamp, ValueStaysInRange) {
    const ClampCase& c = GetParam();
    auto& s = e.createObject("Bar", canvas).add<Slider>(c.min, c.max);
    s.setWholeNumbers(c.whole);
    s.setValue(c.set);
    EXPECT_FLOAT_EQ(s.value(), c.want);
    // For SingleValue the range has no width, so a plain division would give 0/0. A NaN fails both
    // comparisons, which makes these two lines the check that the degenerate range is handled.
    EXPECT_GE(s.normalizedValue(), 0.f);
    EXPECT_LE(s.normalizedValue(), 1.f);
}

// Rounding and clamping both show in the whole-number rows: 10.6 would round to 11 and ends at 10,
// while 0.6 rounds to 1, which lies within 0.5 to 3.5. The names become part of the test names, so
// they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Ui, SliderClamp,
                         ::testing::Values(ClampCase{"Inside", 0, 100, false, 42.5f, 42.5f},
                                           ClampCase{"Below", 0, 100, false, -5, 0},
                                           ClampCase{"Above", 0, 100, false, 250, 100},
                                           ClampCase{"NegativeRange", -10, -2, false, 0, -2},
                                           ClampCase{"WholeRoundsHalfUp", 0, 100, true, 42.5f, 43},
                                           ClampCase{"WholeAbove", 0, 10, true, 10.6f, 10},
                                           ClampCase{"WholeInsideFractionalEnds", 0.5f, 3.5f, true,
                                                     0.6f, 1},
                                           ClampCase{"SingleValue", 3, 3, false, 9, 3},
                                           ClampCase{"Infinity", 0, 1, false,
                                                     std::numeric_limits<float>::infinity(), 1}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(UiTest, SliderRejectsBadInputAndKeepsWhatItHad) {
    auto& s = e.createObject("Bar", canvas).add<Slider>(0, 100, 40);
    // The range is refused because its maximum lies below its minimum. The three reads below show
    // that neither failed call left a partial change.
    EXPECT_THROW(s.setRange(10, 5), std::invalid_argument);
    EXPECT_THROW(s.setValue(std::nanf("")), std::invalid_argument);
    EXPECT_FLOAT_EQ(s.minValue(), 0);
    EXPECT_FLOAT_EQ(s.maxValue(), 100);
    EXPECT_FLOAT_EQ(s.value(), 40);

    // Narrowing the range pulls the value in and tells the listeners.
    auto& r = e.createObject("R", canvas).add<Recorder>();
    // Bound without a fixed argument, so the recorder writes down the slider's new value.
    s.onValueChanged.add(r, "count");
    // The value 40 no longer fits and becomes 25, which makes the single entry expected in the
    // journal.
    s.setRange(0, 25);
    s.setValue(25);  // unchanged: nobody is told
    EXPECT_EQ(journal, (Strings{"R: count 25"}));
}

TEST_F(UiTest, ALoadingBarFillsToItsValueAndIgnoresThePointer) {
    // Lies under the bar with the same rectangle, so it gets the click only if the bar lets it
    // through.
    button("Under", {640, 100}, {400, 40});
    SceneObject& bar = element("Loading", {640, 100}, {400, 40});
    auto& s = bar.add<Slider>(0, 100);
    s.interactable = false;
    SceneObject& fill = e.createObject("Fill", &bar);
    s.setFillRect(fill.add<RectTransform>());
    s.setValue(25);
    auto rect = screenRectOf(fill);
    ASSERT_TRUE(rect);
    // The bar is 400 wide around x 640, so it runs from 440 to 840. A quarter of it is 100 pixels,
    // which puts the right edge of the fill at 540.
    EXPECT_FLOAT_EQ(rect->min.x, 440);
    EXPECT_FLOAT_EQ(rect->max.x, 540);

    // This point is three quarters along the bar, so a slider that reacted would jump from 25 to
    // 75.
    click({740, 100});
    EXPECT_FLOAT_EQ(s.value(), 25);
    EXPECT_EQ(journal, (Strings{"Under: ping"}));

    s.interactable = true;  // a volume slider follows the finger along its width
    // The press lands at 25, where the value already is, so only the move can change it: (740 -
    // 440) / 400 gives 75. Both events are queued and handled by the one frame below.
    input->pointerDown({540, 100});
    input->pointerMove({740, 100});
    e.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(s.value(), 75);
}

}  // namespace
}  // namespace aisle
