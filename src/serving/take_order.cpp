/*
 * Turns the player's contacts into the steps of a level, with the roster entry deciding which
 * steps apply. Touching a passenger starts a chain of delayed calls, `replyStep` and then
 * `orderStep`, and the latter reveals the next passenger or, after the last order, the food
 * pickup. The pickup reveals the first serving point, and each serving point opens its panel and
 * reveals the next point. No counter records the progress: a step becomes reachable when its
 * object is activated, so a missed activation stalls the level.
 */
#include "serving/take_order.h"

#include <algorithm>
#include <stdexcept>

#include "flow/ingamelevel.h"
#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace aisle {

using serving::Food;
using serving::ServingPointHiding;

namespace {

// "ServePanel3" -> 3; "ServePanel" -> 1 when the bare name means the first one; 0 otherwise.
int numberAfter(std::string_view name, std::string_view base, bool bareIsFirst) {
    // Only one digit is accepted after the base: "ServePanel12" gives 0, and so does
    // "ServePanelA".
    if (!name.starts_with(base)) return 0;
    std::string_view rest = name.substr(base.size());
    if (rest.empty()) return bareIsFirst ? 1 : 0;
    if (rest.size() != 1 || rest[0] < '1' || rest[0] > '9') return 0;
    const int k = rest[0] - '0';
    return (bareIsFirst && k == 1) ? 0 : k;  // "ServePanel1" is not a name the scenes use
}

}  // namespace

void TakeOrder::bind(Ops<TakeOrder>& ops) {
    // Every level gets all six pairs of steps, even with fewer orders, which is why the steps
    // check `k` themselves. The names come from the same functions that `invoke` is given, so the
    // two can't drift apart.
    for (int k = 1; k <= serving::kMaxOrders; ++k) {
        ops.addRaw(serving::replyStepName(k), [k](TakeOrder& t, const Arg&) { t.replyStep(k); });
        ops.addRaw(serving::orderStepName(k), [k](TakeOrder& t, const Arg&) { t.orderStep(k); });
    }
}

TakeOrder::TakeOrder(int level) : roster_(serving::levelEntry(level)) {}

// The registered name and the constructor's number both come from `level`, the pair that `awake`
// compares.
TakeOrder& addTakeOrder(SceneObject& player, int level) {
    return player.addAs<TakeOrder>(levels::orderControllerName(level), level);
}

void TakeOrder::awake() {
    // One class, fifteen names: a controller added under another level's name would play the
    // wrong cabin without a word, so say so where the scene is built.
    if (type().name != roster_.controllerName)
        throw std::logic_error("order controller for level " + std::to_string(level()) +
                               " registered as " + type().name + ", expected " +
                               roster_.controllerName);
}

void TakeOrder::start() {
    setActive(Instruction1, true);
}

ObjectRef& TakeOrder::picture(Food food) {
    switch (food) {
        case Food::Biscuits:
            return Biscuits;
        case Food::Chips:
            return Chips;
        case Food::Wine:
            return wine;
        case Food::Icecream:
            return icecream;
        case Food::Juice:
            return Juice;
        case Food::Pizza:
            return pizza;
    }
    // Reached only by a value outside the enum, since all six foods return above.
    return Biscuits;
}

// Resolves a scene name to its slot, or nullptr when this level has no such field. The arrays
// always hold six slots, but names are limited by the order count: with three orders,
// "ServePanel3" gives slot 2 and "ServePanel4" gives nullptr.
ObjectRef* TakeOrder::field(std::string_view name) {
    const int n = roster_.orderCount();
    if (roster_.oldPictureNames) {
        if (name == "Biscuits") return &Biscuits;
        if (name == "Juice") return &Juice;
        if (name == "Snacks") return &Snacks;
        if (name == "rice") return &rice;
        if (name == "Water") return &Water;
        if (name == "meal") return &meal;
    } else {
        for (int f = 0; f < serving::kFoodCount; ++f)
            if (name == serving::pictureField(static_cast<Food>(f)))
                return &picture(static_cast<Food>(f));
    }
    struct Named {
        std::string_view name;
        ObjectRef* ref;
    };
    const Named plain[] = {{"PickFoodCheckpoint", &PickFoodCheckpoint},
                           {"orderplacing", &orderplacing},
                           {"BackGround", &BackGround},
                           {"Timer", &Timer},
                           {"Instruction1", &Instruction1},
                           {"Instructions2", &Instructions2},
                           {"gotfood", &gotfood},
                           {"Player", &Player},
                           {"plane", &plane},
                           {"Bag", &Bag}};
    for (const Named& p : plain)
        if (p.name == name) return p.ref;
    if (roster_.namesServingPoint) {
        if (name == "serving") return &ServingCheckpoint[0];
    } else if (int k = numberAfter(name, "ServingCheckpoint", false); k >= 1 && k <= n) {
        return &ServingCheckpoint[k - 1];
    }
    if (int k = numberAfter(name, "ServePanel", true); k >= 1 && k <= n) return &ServePanel[k - 1];
    if (int k = numberAfter(name, "pointer", true); k >= 1 && k <= n) return &pointer[k - 1];
    // Starts at 2 because the first passenger has no field, so "Passanger1" is refused.
    if (int k = numberAfter(name, "Passanger", false); k >= 2 && k <= n) return &Passanger[k - 1];
    if (int k = numberAfter(name, "TakeMoreOrders", true); k >= 1 && k <= roster_.promptCount)
        return &TakeMoreOrders[k - 1];
    return nullptr;
}

void TakeOrder::setField(std::string_view name, SceneObject& target) {
    // Handled apart from the rest because `Demand` refers to a Text, not to an object. Both
    // failures throw before any field has changed.
    if (name == "Demand") {
        Text* text = target.get<Text>();
        if (!text)
            throw std::invalid_argument(roster_.controllerName + ".Demand: " + target.path() +
                                        " has no text label");
        Demand = text->refAs<Text>();
        return;
    }
    ObjectRef* slot = field(name);
    if (!slot)
        throw std::invalid_argument(roster_.controllerName + " has no field " + std::string(name));
    *slot = target.ref();
}

void TakeOrder::onCollisionEnter(const Collision& contact) {
    // The other object may be gone by the time the contact is reported; then there is nothing to
    // react to.
    if (SceneObject* other = contact.other.get()) touched(*other);
}

// A passenger's order area reaches into the aisle beside them: walking up to the marker is
// the touch, no sidestep into the seat needed.
void TakeOrder::onTriggerEnter(SceneObject& other) {
    touched(other);
}

void TakeOrder::touched(SceneObject& other) {
    // Only the controller of the level being played listens; the other fourteen sit disabled on
    // the same player.
    if (!isActiveAndEnabled()) return;
    const std::string& tag = other.tag();
    const int n = roster_.orderCount();
    for (int k = 1; k <= n; ++k) {
        if (tag != roster_.order(k).passengerTag) continue;
        // A passenger whose contact box is already off has ordered; a late report changes nothing.
        auto boxes = other.getAll<Collider>();
        // `none_of` is true for an empty list, so without the `empty` test a passenger with no
        // collider at all would count as having ordered.
        const bool off = !boxes.empty() && std::none_of(boxes.begin(), boxes.end(),
                                                        [](Collider* b) { return b->enabled(); });
        if (!off) touchPassenger(k, other);
        return;
    }
    if (tag == serving::kPickFoodTag) return pickFood();
    for (int k = 1; k <= n; ++k)
        if (tag == roster_.order(k).servingTag) return serve(k);
}

// Button 0 is switched as a whole object, while buttons 1 and 2 only lose their image and stay
// active. Missing buttons are skipped and those past index 2 are left alone.
void TakeOrder::buttonsOn(bool on) {
    if (!UIButtons.empty()) setActive(UIButtons[0], on);
    for (std::size_t i = 1; i < 3 && i < UIButtons.size(); ++i)
        if (SceneObject* b = UIButtons[i].get())
            if (auto* image = b->get<Image>()) image->setEnabled(on);
}

void TakeOrder::touchPassenger(int k, SceneObject& passenger) {
    const serving::OrderEntry& order = roster_.order(k);
    setActive(pointer[k - 1], false);
    // Its contact box goes off, so this passenger can't order twice.
    for (Collider* box : passenger.getAll<Collider>()) box->setEnabled(false);
    // The buttons stay off until `orderStep` brings them back, so each touch has to lead there.
    buttonsOn(false);
    if (SceneObject* hint = engine().find("Order")) hint->setActive(false);
    setActive(picture(order.food), true);
    if (Text* demand = Demand.get()) demand->setText(order.demandText);
    setActive(BackGround, true);
    // With a reply, the reply comes at 5 and the order step at 5 + 3 = 8 after the touch; without
    // one, the order step comes at 5.
    if (order.replies) {
        invoke(serving::replyStepName(k), serving::kReplyDelay);
    } else {
        invoke(serving::orderStepName(k), serving::kReplyDelay);
    }
}

// Opens the serving half of the level: only the first serving point is shown here, and `serve`
// reveals the later ones in turn.
void TakeOrder::pickFood() {
    setActive(gotfood, true);
    setActive(PickFoodCheckpoint, false);
    setActive(ServingCheckpoint[0], true);
    setActive(Bag, true);
}

// Orders count from 1 and slots from 0: for k = 3 this opens `ServePanel[2]`, closes
// `ServePanel[1]` and reveals `ServingCheckpoint[3]` if there is a fourth order. The `k < n` test
// also keeps the sixth order from indexing past the six slots.
void TakeOrder::serve(int k) {
    const int n = roster_.orderCount();
    setActive(ServePanel[k - 1], true);
    if (k >= 2) setActive(ServePanel[k - 2], false);
    // This class doesn't show the player and the cabin again; that is left to the item check when
    // it closes the panel.
    setActive(Player, false);
    setActive(plane, false);
    const bool hides = roster_.servingHiding == ServingPointHiding::Every ||
                       (roster_.servingHiding == ServingPointHiding::FirstOnly && k == 1);
    if (hides) setActive(ServingCheckpoint[k - 1], false);
    // The next point shows while this panel is open, so the player can walk on at once.
    if (k < n) setActive(ServingCheckpoint[k], true);
}

void TakeOrder::replyStep(int k) {
    // The count is tested first because `order(k)` throws for an order the level doesn't have.
    if (k > roster_.orderCount() || !roster_.order(k).replies) return;
    if (Text* demand = Demand.get()) demand->setText(serving::kReplyText);
    // These pictures go away with the reply, ahead of the order step, which hides at most its own
    // food.
    for (Food f : roster_.replyHides) setActive(picture(f), false);
    invoke(serving::orderStepName(k), serving::kOrderDelay);
}

// Ends the conversation that `touchPassenger` opened, undoing its text, background and buttons,
// then unlocks what comes next.
void TakeOrder::orderStep(int k) {
    const int n = roster_.orderCount();
    if (k > n) return;
    const serving::OrderEntry& order = roster_.order(k);
    if (Text* demand = Demand.get()) demand->setText("");
    setActive(BackGround, false);
    buttonsOn(true);
    if (k == 1) setActive(Timer, true);  // the countdown starts with the first order
    // -1 means no prompt; any other value indexes `TakeMoreOrders` unchecked, so the roster must
    // keep it within 0 to 3.
    if (order.prompt >= 0) setActive(TakeMoreOrders[static_cast<std::size_t>(order.prompt)], true);
    if (order.hidesPictureAtOrderStep) setActive(picture(order.food), false);
    // Slot `k` belongs to order k + 1: finishing order 1 shows `Passanger[1]`, the second
    // passenger.
    if (k < n) setActive(Passanger[k], true);
    if (order.showsInstructions2) setActive(Instructions2, true);
    // Driven by the roster's flag, not by `k == n`; if no entry sets `last`, this class never
    // shows the pickup and serving can't begin.
    if (order.last) setActive(PickFoodCheckpoint, true);
}

}  // namespace aisle
