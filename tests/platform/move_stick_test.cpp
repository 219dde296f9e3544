#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/ui/drag_events.h"
#include "platform/ui/move_stick.h"
#include "platform/ui/touch_button.h"
#include "ui_fixture.h"

namespace aisle::uitest {
namespace {

class MoveStickTest : public UiTest {
  protected:
    MoveStickTest() {
        SceneObject& base = picture("Stick", {200, 200}, {200, 200});
        SceneObject& knob = picture("Knob", {200, 200}, {80, 80});
        knob.get<Image>()->raycastTarget = false;
        auto& stick = base.add<MoveStick>();
        stick.knob = knob.ref();
        auto& drag = base.add<DragEvents>();
        drag.onBeginDrag.add(stick, "drag");
        drag.onDrag.add(stick, "drag");
        drag.onEndDrag.add(stick, "release");
        knobObject = &knob;
        e.frame(1.0 / 60);
    }
    SceneObject* knobObject = nullptr;
};

TEST_F(MoveStickTest, DraggingTiltsTheAxisWithinTheBaseAndLettingGoStopsIt) {
    input->pointerDown({200, 200});
    e.frame(1.0 / 60);
    input->pointerMove({200, 250});  // half way up
    e.frame(1.0 / 60);
    EXPECT_NEAR(input->movement().y, 0.5f, 0.01f);
    EXPECT_NEAR(input->movement().x, 0.f, 0.01f);
    input->pointerMove({600, 200});  // far past the edge: full right, no more
    e.frame(1.0 / 60);
    EXPECT_NEAR(input->movement().x, 1.f, 0.01f);
    EXPECT_NEAR(knobObject->position().x, 300.f, 1.f);  // the knob stops at the rim
    input->pointerUp({600, 200});
    e.frame(1.0 / 60);
    EXPECT_NEAR(input->movement().length(), 0.f, 0.001f);
    EXPECT_NEAR(knobObject->position().x, 200.f, 1.f);  // back at rest
}

// A phone held in both hands: one thumb on the stick, the other on a button or on the stick
// too. The stick stays the first thumb's, the button the other's; lifting one leaves the other.
TEST_F(MoveStickTest, OneThumbHoldsTheStickWhileTheOtherPressesAButton) {
    SceneObject& attack = picture("Attack", {1000, 200}, {150, 150});
    attack.add<Button>();
    attack.add<TouchButton>().button = "RB";
    input->pointerDown({200, 200}, 1);
    input->pointerMove({200, 300}, 1);  // full up
    e.frame(1.0 / 60);
    input->pointerDown({1000, 200}, 2);
    input->pointerDown({200, 200}, 3);  // a third finger on the stick: not its stick
    input->pointerMove({100, 200}, 3);
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    EXPECT_TRUE(input->buttonHeld("RB"));
    EXPECT_NEAR(input->movement().y, 1.f, 0.01f);
    EXPECT_NEAR(input->movement().x, 0.f, 0.01f) << "the third finger moved the stick";
    input->pointerUp({100, 200}, 3);
    input->pointerUp({1000, 200}, 2);
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    EXPECT_FALSE(input->buttonHeld("RB"));
    EXPECT_NEAR(input->movement().y, 1.f, 0.01f) << "the other fingers' lifting let go of it";
    input->pointerUp({200, 300}, 1);
    e.frame(1.0 / 60);
    EXPECT_NEAR(input->movement().length(), 0.f, 0.001f);
}

// The drag's end never comes when the stick goes mid-drag (its scene ends, the HUD is hidden):
// the player must not walk on by itself.
TEST_F(MoveStickTest, AStickThatGoesMidDragLetsGo) {
    SceneObject& base = *canvas->child("Stick");
    auto pushUp = [&] {
        input->pointerDown({200, 200});
        e.frame(1.0 / 60);
        input->pointerMove({200, 300});
        e.frame(1.0 / 60);
        ASSERT_NEAR(input->movement().y, 1.f, 0.01f);
    };
    pushUp();
    base.setActive(false);
    e.frame(1.0 / 60);
    EXPECT_NEAR(input->movement().length(), 0.f, 0.001f) << "hidden";
    input->pointerUp({200, 300});
    base.setActive(true);
    e.frame(1.0 / 60);

    pushUp();
    e.destroy(base);
    e.frame(1.0 / 60);
    EXPECT_NEAR(input->movement().length(), 0.f, 0.001f) << "destroyed";
}

}  // namespace
}  // namespace aisle::uitest
