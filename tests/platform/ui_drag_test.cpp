// Drags and 2D trigger areas: drag events get every pointer move with its position; an item
// with a 2D body that passes over an area on its way elsewhere enters it once and leaves it
// once; the trace shows the drag's ends and each entry.
#include "ui_fixture.h"

namespace aisle {
namespace {

using uitest::UiTest;
using Strings = std::vector<std::string>;

// Puts its object under the pointer, as the serve panel's food items are moved.
class Follow : public Component {
  public:
    static void bind(Ops<Follow>& ops) {
        ops.addRaw("follow", [](Follow& f, const Arg& a) {
            if (auto p = a.as<Vec2>()) f.object().setPosition({p->x, p->y, 0});
        });
    }
};

class DragTest : public UiTest {
  protected:
    DragTest() {
        e.registerType<Follow>("Follow");
        SceneObject& a = picture("Area", {640, 360}, {200, 200});
        a.add<TriggerArea2D>();
        a.add<uitest::Recorder>();
        area = &a;
        SceneObject& i = picture("Item", {200, 360}, {80, 80});
        i.add<Body2D>();
        auto& drag = i.add<DragEvents>();
        drag.onDrag.add(i.add<Follow>(), "follow");
        item = &i;
    }

    // Press, move in steps of `step` pixels (one a frame), release.
    void drag(Vec2 from, Vec2 to, float step) {
        input->pointerDown(from);
        e.frame(1.0 / 60);
        const int n = std::max(1, static_cast<int>((to - from).length() / step));
        for (int k = 1; k <= n; ++k) {
            input->pointerMove(from + (to - from) * (static_cast<float>(k) / n));
            e.frame(1.0 / 60);
        }
        input->pointerUp(to);
        e.frame(1.0 / 60);
    }

    SceneObject* area = nullptr;
    SceneObject* item = nullptr;
};

TEST_F(DragTest, CrossingAnAreaOnTheWayElsewhereEntersItOnce) {
    drag({200, 360}, {1100, 360}, 20);
    EXPECT_EQ(journal, (Strings{"Area: enter Item", "Area: exit Item"}));
    EXPECT_NEAR(screenRectOf(*item)->center().x, 1100, 0.01f);  // stays where it was let go

    auto entries = events("trigger2d");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["area"], "Canvas/Area");
    EXPECT_EQ(entries[0]["item"], "Canvas/Item");
    auto drags = events("drag");
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0]["path"], "Canvas/Item");
    EXPECT_EQ(drags[0]["from"], nlohmann::json::array({200, 360}));
    EXPECT_EQ(drags[0]["to"], nlohmann::json::array({1100, 360}));

    // Dropped outside, it can be picked up again: another entry.
    drag({1100, 360}, {640, 360}, 20);
    EXPECT_EQ(journal, (Strings{"Area: enter Item", "Area: exit Item", "Area: enter Item"}));
    EXPECT_EQ(events("trigger2d").size(), 2u);
}

TEST_F(DragTest, EveryMoveOfOneFrameIsJudged) {
    // A back end may hand over several moves in one frame; the area between still sees it.
    input->pointerDown({200, 360});
    for (float x = 260; x <= 1100; x += 60) input->pointerMove({x, 360});
    input->pointerUp({1100, 360});
    e.frame(1.0 / 60);
    EXPECT_EQ(journal, (Strings{"Area: enter Item", "Area: exit Item"}));
}

TEST_F(DragTest, DragEventsGetBeginEveryMoveAndEndWithThePosition) {
    auto& d = *item->get<DragEvents>();
    auto& rec = item->add<uitest::Recorder>();
    d.onBeginDrag.add(rec, "at");
    d.onDrag.add(rec, "at");
    d.onEndDrag.add(rec, "say", "end");
    input->pointerDown({200, 360});
    input->pointerMove({210, 360});
    input->pointerMove({230, 370});
    e.frame(1.0 / 60);
    EXPECT_TRUE(d.dragging());
    input->pointerUp({230, 370});
    e.frame(1.0 / 60);
    EXPECT_FALSE(d.dragging());
    EXPECT_EQ(journal, (Strings{"Item: at 210,360", "Item: at 210,360", "Item: at 230,370",
                                "Item: say end"}));
}

// One finger owns a drag: a second landing on the dragged item reaches nothing, its moves and
// its lifting leave the drag alone, and the first finger's release ends it where it is.
TEST_F(DragTest, ASecondFingerNeverStealsADrag) {
    auto& d = *item->get<DragEvents>();
    auto& rec = item->add<uitest::Recorder>();
    d.onBeginDrag.add(rec, "say", "begin");
    d.onDrag.add(rec, "at");
    d.onEndDrag.add(rec, "at");
    input->pointerDown({200, 360}, 1);
    input->pointerMove({220, 360}, 1);
    e.frame(1.0 / 60);
    input->pointerDown({220, 360}, 2);  // lands on the item under the first finger
    input->pointerMove({900, 100}, 2);
    input->pointerMove({240, 360}, 1);
    input->pointerUp({900, 100}, 2);
    e.frame(1.0 / 60);
    EXPECT_TRUE(d.dragging()) << "the second finger's lifting ended the first one's drag";
    input->pointerMove({260, 360}, 1);
    input->pointerUp({260, 360}, 1);
    e.frame(1.0 / 60);
    EXPECT_FALSE(d.dragging());
    EXPECT_EQ(journal, (Strings{"Item: say begin", "Item: at 220,360", "Item: at 240,360",
                                "Item: at 260,360", "Item: at 260,360"}));
    EXPECT_NEAR(screenRectOf(*item)->center().x, 260, 0.01f);
    EXPECT_EQ(events("drag").size(), 1u);

    // Free again once the first has let go.
    input->pointerDown({260, 360}, 2);
    input->pointerMove({300, 360}, 2);
    e.frame(1.0 / 60);
    EXPECT_TRUE(d.dragging());
}

TEST_F(DragTest, ASwitchedOffOrHiddenSideReportsNothing) {
    area->get<TriggerArea2D>()->setEnabled(false);
    drag({200, 360}, {640, 360}, 40);
    EXPECT_TRUE(journal.empty());

    // Switched on while the item lies in it: that is an entry.
    area->get<TriggerArea2D>()->setEnabled(true);
    e.frame(1.0 / 60);
    EXPECT_EQ(journal, (Strings{"Area: enter Item"}));

    // Hiding the area ends the pair quietly; shown again, the item enters anew.
    area->setActive(false);
    e.frame(1.0 / 60);
    area->setActive(true);
    e.frame(1.0 / 60);
    EXPECT_EQ(journal, (Strings{"Area: enter Item", "Area: enter Item"}));

    item->get<Body2D>()->setEnabled(false);
    e.frame(1.0 / 60);
    item->setPosition({200, 360, 0});
    item->get<Body2D>()->setEnabled(true);
    e.frame(1.0 / 60);
    EXPECT_EQ(journal.size(), 2u);  // no exit for a pair that ended quietly
}

TEST_F(DragTest, AnItemMovedByGameCodeIsJudgedAfterTheFrame) {
    item->setPosition({640, 360, 0});
    e.frame(1.0 / 60);
    EXPECT_EQ(journal, (Strings{"Area: enter Item"}));
}

TEST_F(DragTest, AnAreaThatDestroysItsItemOnEntryIsSafe) {
    // The report may destroy what entered; the next report and frame must not touch it.
    class Eater : public Component, public TakesReports<Trigger2DReports> {
      public:
        void onTriggerEnter2D(SceneObject& o) override { engine().destroy(o); }
    };
    area->add<Eater>();
    drag({200, 360}, {1100, 360}, 20);
    EXPECT_EQ(journal, (Strings{"Area: enter Item"}));
    EXPECT_EQ(e.find("Item"), nullptr);
}

}  // namespace
}  // namespace aisle
