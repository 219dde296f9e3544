// The input model: keys by name go down, stay held and come up across frames; the movement axis
// comes from arrows, WASD and the on-screen stick; queued events wait for the next frame.
#include "platform/ui/touch_button.h"
#include "ui_fixture.h"

namespace aisle {
namespace {

using uitest::UiTest;

TEST_F(UiTest, AKeyIsPressedHeldAndReleasedAcrossFrames) {
    input->pressKey("space");
    EXPECT_FALSE(input->keyHeld("space"));  // queued until the next frame
    e.frame(1.0 / 60);
    EXPECT_TRUE(input->keyPressed("space"));
    EXPECT_TRUE(input->keyHeld("space"));
    e.frame(1.0 / 60);
    EXPECT_FALSE(input->keyPressed("space"));
    EXPECT_TRUE(input->keyHeld("space"));
    input->releaseKey("space");
    e.frame(1.0 / 60);
    EXPECT_TRUE(input->keyReleased("space"));
    EXPECT_FALSE(input->keyHeld("space"));
    e.frame(1.0 / 60);
    EXPECT_FALSE(input->keyReleased("space"));

    // Down and up within one frame: pressed and released in it, not held after.
    input->pressKey("escape");
    input->releaseKey("escape");
    e.frame(1.0 / 60);
    EXPECT_TRUE(input->keyPressed("escape"));
    EXPECT_TRUE(input->keyReleased("escape"));
    EXPECT_FALSE(input->keyHeld("escape"));

    EXPECT_THROW(input->pressKey("Space"), std::invalid_argument);
    EXPECT_THROW(input->pressKey(""), std::invalid_argument);
}

struct AxisCase {
    const char* name;
    std::vector<const char*> keys;
    Vec2 stick;
    Vec2 want;
};

void PrintTo(const AxisCase& c, std::ostream* os) {
    *os << c.name;
}

// A button held from two sources (the pad and a touch button) is up once both have let go.
TEST_F(UiTest, AButtonHeldFromTwoSourcesComesUpWhenBothLetGo) {
    input->pressButton("RB", 0);
    input->pressButton("RB", 1);
    e.frame(1.0 / 60);
    EXPECT_TRUE(input->buttonPressed("RB"));
    EXPECT_TRUE(input->buttonHeld("RB"));
    input->releaseButton("RB", 0);
    e.frame(1.0 / 60);
    EXPECT_TRUE(input->buttonHeld("RB"));
    EXPECT_FALSE(input->buttonReleased("RB"));
    input->releaseButton("RB", 1);
    input->releaseButton("RB", 1);  // a second release is nothing
    e.frame(1.0 / 60);
    EXPECT_TRUE(input->buttonReleased("RB"));
    EXPECT_FALSE(input->buttonHeld("RB"));
    EXPECT_FALSE(input->keyHeld("r"));
    EXPECT_THROW(input->pressButton("rb"), std::invalid_argument);
}

// A key mapped to a button holds it like a pad would: two keys on one button let go of it only
// when both are up, and the pad holding it too keeps it down.
TEST_F(UiTest, MappedKeysHoldTheirButtons) {
    input->mapKeyToButton("j", "RB");
    input->mapKeyToButton("k", "RB");
    input->mapKeyToButton("e", "A");
    input->mapKeyToButton("e", "X");  // mapped again: moved
    EXPECT_EQ(input->buttonForKey("e"), "X");
    input->pressKey("j");
    input->pressKey("k");
    input->pressKey("e");
    e.frame(1.0 / 60);
    EXPECT_TRUE(input->buttonPressed("RB"));
    EXPECT_TRUE(input->buttonHeld("X"));
    EXPECT_FALSE(input->buttonHeld("A"));
    EXPECT_TRUE(input->keyHeld("j")) << "the key itself is still a key";
    input->releaseKey("j");
    input->pressButton("RB", kPadSource);
    e.frame(1.0 / 60);
    EXPECT_TRUE(input->buttonHeld("RB"));
    input->releaseKey("k");
    e.frame(1.0 / 60);
    EXPECT_TRUE(input->buttonHeld("RB")) << "the pad still holds it";
    input->releaseButton("RB", kPadSource);
    e.frame(1.0 / 60);
    EXPECT_TRUE(input->buttonReleased("RB"));
    EXPECT_THROW(input->mapKeyToButton("j", "Jump"), std::invalid_argument);
    EXPECT_THROW(input->mapKeyToButton("F1", "A"), std::invalid_argument);
}

TEST_F(UiTest, APadsSticksMoveAndLookAndLookKeysTurnTheLook) {
    input->setPadSticks({0.5f, 0}, {0, -0.75f});
    input->pressKey("w");
    e.frame(1.0 / 60);
    EXPECT_EQ(input->movement(), (Vec2{0.5f, 1}));
    EXPECT_EQ(input->look(), (Vec2{0, -0.75f}));
    input->mapLookKeys("u", "o");
    input->pressKey("o");
    e.frame(1.0 / 60);
    EXPECT_EQ(input->look(), (Vec2{1, -0.75f}));
    input->setPadSticks({}, {});
    e.frame(1.0 / 60);
    EXPECT_EQ(input->look(), (Vec2{1, 0}));
}

// An on-screen button holds its named button while the pointer that went down on it stays down,
// also when it slides off; hiding it lets go.
TEST_F(UiTest, ATouchButtonHoldsItsButtonWhileItsPointerIsDown) {
    SceneObject& o = picture("Attack", {200, 200}, {100, 100});
    o.add<Button>();
    o.add<TouchButton>().button = "RB";
    input->pointerDown({200, 200}, 1);
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);  // the press lands in the frame after the pointer's
    EXPECT_TRUE(input->buttonHeld("RB"));
    input->pointerMove({600, 600}, 1);
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    EXPECT_TRUE(input->buttonHeld("RB")) << "sliding off does not let go";
    input->pointerUp({600, 600}, 1);
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    EXPECT_FALSE(input->buttonHeld("RB"));

    // A tap within one frame is still one press.
    input->pointerDown({200, 200}, 0);
    input->pointerUp({200, 200}, 0);
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    EXPECT_TRUE(input->buttonPressed("RB"));
    EXPECT_FALSE(input->buttonHeld("RB"));

    input->pointerDown({200, 200}, 1);
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    ASSERT_TRUE(input->buttonHeld("RB"));
    o.setActive(false);
    e.frame(1.0 / 60);
    EXPECT_FALSE(input->buttonHeld("RB"));
}

class Movement : public UiTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(Movement, ArrowsWasdAndTheStickMakeOneAxis) {
    for (const char* k : GetParam().keys) input->pressKey(k);
    input->setStick(GetParam().stick);
    e.frame(1.0 / 60);
    EXPECT_EQ(input->movement(), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Ui, Movement,
    ::testing::Values(AxisCase{"Nothing", {}, {0, 0}, {0, 0}},
                      AxisCase{"Up", {"up"}, {0, 0}, {0, 1}},
                      AxisCase{"WasdDiagonal", {"a", "s"}, {0, 0}, {-1, -1}},
                      AxisCase{"ArrowAndLetterDoNotAdd", {"right", "d"}, {0, 0}, {1, 0}},
                      AxisCase{"OppositesCancel", {"left", "right"}, {0, 0}, {0, 0}},
                      AxisCase{"Stick", {}, {0.5f, -0.25f}, {0.5f, -0.25f}},
                      AxisCase{"StickAndKeysClamp", {"w"}, {3, 0.5f}, {1, 1}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(UiTest, EachPointerEventIsHandledWithItsOwnPosition) {
    // A drag handler reading the pointer sees the move it is handling, not the frame's last.
    class Reader : public Component {
      public:
        static void bind(Ops<Reader>& ops) { ops.add("read", &Reader::read); }
        void read() { seen.push_back(engine().subsystem<Input>()->pointerPosition()); }
        std::vector<Vec2> seen;
    };
    e.registerType<Reader>("Reader");
    SceneObject& o = picture("Item", {100, 100}, {50, 50});
    auto& r = o.add<Reader>();
    o.add<DragEvents>().onDrag.add(r, "read");
    input->pointerDown({100, 100});
    input->pointerMove({110, 100});
    input->pointerMove({120, 100});
    EXPECT_FALSE(input->pointerHeld());
    e.frame(1.0 / 60);
    EXPECT_EQ(r.seen, (std::vector<Vec2>{{110, 100}, {120, 100}}));
    EXPECT_EQ(input->pointerHeld(), std::optional<Vec2>(Vec2{120, 100}));
    input->pointerUp({120, 100});
    e.frame(1.0 / 60);
    EXPECT_FALSE(input->pointerHeld());
}

}  // namespace
}  // namespace aisle
