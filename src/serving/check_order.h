#pragma once
// The item check on a serve panel's drop area: one class for all 64 orders, registered as
// "CheckOrder", "CheckOrder2", "CheckOrder3", "CheckOrder3a" ... "CheckOrder15e". Its roster
// entry gives the right item, what it shows, how it scores and what `complete` does.
#include <cstdint>
#include <string_view>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/reports.h"
#include "platform/ui/text.h"
#include "platform/ui/trigger_area_2d.h"
#include "serving/level_roster.h"

namespace aisle {

class CheckOrder : public Component, public TakesReports<Trigger2DReports> {
  public:
    static void bind(Ops<CheckOrder>& ops) {
        ops.add("complete", &CheckOrder::complete);
        ops.add("over", &CheckOrder::over);
    }

    // Level 1 ... 15 and its order 1 ... n; std::out_of_range otherwise. Register it under the
    // order's check name (serving::checkName).
    CheckOrder(int level, int order);
    const serving::OrderEntry& roster() const { return order_; }

    ObjectRef WrongItem, CorrectItem;
    Ref<Text> ScoreText;
    std::int32_t ScoreValue = 0;
    ObjectRef ServeotherOrders, Plane, Player, ServerPanel;
    ObjectRef Checkpoint;  // CheckOrder4a only

    // A 2D body entered the drop area.
    void onTriggerEnter2D(SceneObject& item) override;

    // True once the right item was judged; later right items count no more.
    bool served() const { return served_; }

  protected:
    void awake() override;

  private:
    void complete();
    void over();
    void score();
    void switchOffDropArea();

    serving::OrderEntry order_;
    bool served_ = false;
};

// Adds the item check of a level's order k to a drop area under its own name ("CheckOrder4a").
CheckOrder& addCheckOrder(SceneObject& dropArea, int level, int order);

}  // namespace aisle
