// Food items follow the finger, and the drop area judges them on the way.
#include "serving/dragging.h"

#include <gtest/gtest.h>

#include "flow/keys.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/install.h"
#include "platform/ui/canvas.h"
#include "platform/ui/drag_events.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/trigger_area_2d.h"
#include "platform/ui/ui_system.h"
#include "serving/check_order.h"
#include "serving/serving_assets.h"
#include "serving/serving_types.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60;

// Sets up a bare canvas with the Dragging component and no cabin, so items are moved by simulated
// pointer input and the event system rather than by direct calls to the checks.
class Panel : public ::testing::Test {
  protected:
    Panel() {
        // The subsystems go in first, because the input pointer is fetched from them at the end of
        // the constructor.
        installSubsystems(e);
        registerServingTypes(e);
        registerServingAssets(e.assets());
        canvas = &e.createObject("Canvas");
        canvas->add<Canvas>();
        dragging = &canvas->addAs<Dragging>("Dragging");
        input = e.subsystem<Input>();
    }
    SceneObject& element(const std::string& name, Vec2 centre, Vec2 size) {
        SceneObject& o = e.createObject(name, canvas);
        // With the pivot in the middle, the anchored position is the element's centre, so tests
        // can place elements and aim the pointer with the same coordinates.
        addRect(o, {0, 0}, {0, 0}, size).setPivot({0.5f, 0.5f});
        o.get<RectTransform>()->setAnchoredPosition(centre);
        o.add<Image>(Color{1, 1, 1, 1});
        return o;
    }
    // A food item with its tag and 2D body, its drag bound to the Dragging operation.
    SceneObject& item(const std::string& tag, ObjectRef& field, std::string_view op, Vec2 at) {
        SceneObject& o = element(tag, at, {80, 80});
        o.setTag(tag);
        o.add<Body2D>();
        o.add<DragEvents>().onDrag.add(*dragging, op);
        // The handler names an operation, not this item. The operation moves whatever its Dragging
        // field refers to, so the field has to be set to this object or the drag would not move
        // it.
        field = o.ref();
        return o;
    }
    // Presses, moves in equal steps with a frame after each, then releases. The frames matter: the
    // item has to stand at the points in between for the drop area to notice it on the way.
    void drag(Vec2 from, Vec2 to, int steps) {
        input->pointerDown(from);
        e.frame(kFrame);
        for (int k = 1; k <= steps; ++k) {
            // The cast keeps the division in floating point. With integers, k / steps would be 0
            // until the last step and the item would jump.
            input->pointerMove(from + (to - from) * (static_cast<float>(k) / steps));
            e.frame(kFrame);
        }
        input->pointerUp(to);
        e.frame(kFrame);
    }

    Engine e;
    SceneObject* canvas = nullptr;
    Dragging* dragging = nullptr;
    Input* input = nullptr;
};

// Each operation gets a different position, from (10, 20) up to (60, 120), so an operation that
// moved the wrong item would leave a mismatch behind.
TEST_F(Panel, EachOperationMovesItsOwnItemUnderThePointer) {
    struct Case {
        const char* op;
        ObjectRef Dragging::*field;
    };
    const Case cases[] = {
        {"dragBiscuits", &Dragging::biscuits}, {"dragPizza", &Dragging::pizza},
        {"dragWine", &Dragging::Wine},         {"dragIceCream", &Dragging::IceCream},
        {"dragChips", &Dragging::Chips},       {"dragJuice", &Dragging::Juice}};
    // The fields are filled before the first call, so each operation has the other five items
    // within reach and a mix-up can show.
    for (const Case& c : cases) dragging->*c.field = e.createObject(c.op, canvas).ref();
    float x = 10;
    for (const Case& c : cases) {
        dragging->call(e.op(c.op), Vec2{x, 2 * x});
        EXPECT_EQ((dragging->*c.field)->position(), (Vec3{x, 2 * x, 0})) << c.op;
        x += 10;
    }
    EXPECT_EQ(dragging->biscuits->position(), (Vec3{10, 20, 0}));  // the others left it alone

    // Without a position the pointer is read.
    input->pointerMove({300, 200});
    e.frame(kFrame);
    dragging->call(e.op("dragJuice"));
    EXPECT_EQ(dragging->Juice->position(), (Vec3{300, 200, 0}));
}

// The area spans x from 540 to 740 and the pointer moves 30 units a frame from 200 to 1100, so the
// item spends several frames inside. It is released far outside and still scores: entering is what
// counts, not letting go.
TEST_F(Panel, AnItemDraggedAcrossTheDropAreaIsServed) {
    SceneObject& area = element("DropArea", {640, 360}, {200, 200});
    area.add<TriggerArea2D>();
    SceneObject& score = e.createObject("Score", canvas);
    auto& check = addCheckOrder(area, 3, 1);  // Icecream
    check.ScoreText = score.add<Text>().refAs<Text>();
    item("Icecream", dragging->IceCream, "dragIceCream", {200, 360});

    drag({200, 360}, {1100, 360}, 30);  // across the area and out the other side
    EXPECT_EQ(e.readSetting(keys::Score), 1);
    EXPECT_EQ(score.get<Text>()->text(), "1");
    EXPECT_NEAR(screenRectOf(*dragging->IceCream.get())->center().x, 1100, 0.01f);
}

// The item in hand draws over what was built after it (the card's signs, the other items) and
// takes the next press where it lies over them.
TEST_F(Panel, TheDraggedItemDrawsOnTopOfEverythingOnThePanel) {
    SceneObject& juice = item("Juice", dragging->Juice, "dragJuice", {200, 200});
    item("Wine", dragging->Wine, "dragWine", {600, 200});
    element("WrongItem", {900, 200}, {300, 120});
    for (Vec2 over : {Vec2{600, 200}, Vec2{900, 200}}) {
        drag({200, 200}, over, 10);
        const auto list = e.subsystem<Ui>()->drawList();
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list.back().object, &juice) << "dragged onto " << over.x;
        EXPECT_EQ(e.subsystem<Ui>()->hitTest(over).element, &juice);
        // Dragging it back puts the juice where the next round expects to press it.
        drag(over, {200, 200}, 10);
    }
}

TEST_F(Panel, ThePizzaChecksDropAreaGoesQuietAfterItsOrder) {
    SceneObject& area = element("DropArea", {640, 360}, {200, 200});
    auto& trigger = area.add<TriggerArea2D>();
    SceneObject& wrong = e.createObject("WrongItem", canvas);
    wrong.setActive(false);
    auto& check = addCheckOrder(area, 4, 2);
    check.WrongItem = wrong.ref();
    item("Pizza", dragging->pizza, "dragPizza", {200, 360});
    // The chips wait at y 600, outside the area's 260 to 460, so they do not enter it until they
    // are dragged.
    item("Chips", dragging->Chips, "dragChips", {200, 600});

    drag({200, 360}, {640, 360}, 10);
    // Seventy frames at 60 a second are about 1.17 s, which leaves a margin over the one-second
    // delay.
    for (int f = 0; f < 70; ++f) e.frame(kFrame);  // `complete` after 1 s
    EXPECT_FALSE(trigger.enabled());
    drag({200, 600}, {640, 360}, 10);
    EXPECT_FALSE(wrong.activeSelf());
}

}  // namespace
}  // namespace aisle
