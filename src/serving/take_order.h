#pragma once
// The order controller on the player: one class for all 15 levels, registered as "TakeOrder",
// "TakeOrder2" ... "TakeOrder15". Its level's roster entry says which tags it reacts to, what it
// says and which of the small per-level differences apply. Progress lives in what is shown.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/physics/physics_reports.h"
#include "platform/reports.h"
#include "platform/ui/text.h"
#include "serving/level_roster.h"

namespace aisle {

class TakeOrder : public Component, public TakesReports<PhysicsReports> {
  public:
    static void bind(Ops<TakeOrder>& ops);

    // Level 1 ... 15; std::out_of_range for any other. Register it under the level's name.
    explicit TakeOrder(int level);
    int level() const { return roster_.number; }
    const serving::LevelEntry& roster() const { return roster_; }

    // Scene references, named as the scenes name them.
    ObjectRef Biscuits, Chips, wine, icecream, Juice, pizza;  // food pictures
    ObjectRef Snacks, rice, Water, meal, orderplacing;        // set by the scene, never used
    Ref<Text> Demand;
    ObjectRef PickFoodCheckpoint, BackGround;
    std::vector<ObjectRef> UIButtons;  // at least three: 0 the pause button
    ObjectRef Timer, Instruction1, Instructions2, gotfood, Player, plane;
    // Indexed by order, element 0 for order 1. ServingCheckpoint[0] is `serving` in levels 1
    // and 2 and `ServingCheckpoint1` otherwise; ServePanel[0] is `ServePanel`, [1]
    // `ServePanel2`; pointer likewise; Passanger[1] is `Passanger2` (the first passenger is
    // no field: it starts shown).
    std::array<ObjectRef, serving::kMaxOrders> ServingCheckpoint, ServePanel, pointer, Passanger;
    std::array<ObjectRef, 4> TakeMoreOrders;  // `TakeMoreOrders`, `TakeMoreOrders2` ...
    ObjectRef Bag;

    // Sets a field by its scene name ("ServePanel3", "serving", "Demand" takes the object's
    // Text). std::invalid_argument for a name this level's controller does not have, or a
    // `Demand` object without a text label. `UIButtons` is set directly.
    void setField(std::string_view name, SceneObject& target);

    // The player's body touched another body, or walked into a trigger (a passenger's order
    // area in the aisle).
    void onCollisionEnter(const Collision& contact) override;
    void onTriggerEnter(SceneObject& other) override;

  protected:
    void awake() override;
    void start() override;

  private:
    void touched(SceneObject& other);
    void touchPassenger(int k, SceneObject& passenger);
    void pickFood();
    void serve(int k);
    void replyStep(int k);
    void orderStep(int k);
    void buttonsOn(bool on);
    ObjectRef* field(std::string_view name);
    ObjectRef& picture(serving::Food food);

    serving::LevelEntry roster_;
};

// Adds level `level`'s controller to the player under its own name ("TakeOrder7").
TakeOrder& addTakeOrder(SceneObject& player, int level);

}  // namespace aisle
