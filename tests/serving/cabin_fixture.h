/*
 * Puts serving levels together in code and gives tests the means to drive them. buildCabin makes
 * one level's objects and returns a Cabin of references to them; touch and drop then send the
 * reports that a collision or a dropped item would cause, and runFor moves the engine on. GamePlay
 * builds a cabin for each level around one shared player, from a scene builder that installGame
 * registers. Building the scene again replaces the references GamePlay holds, so a test must fetch
 * its cabin anew afterwards.
 */
#pragma once
// A small cabin per level, built the way the gameplay scene is meant to be wired: every field of
// the level's order controller and item checks set by name, objects in their level-start state.
// Contacts and drops are delivered to every component of the receiving object, as the physics
// and UI subsystems do.
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "flow/count_down_timer.h"
#include "flow/flow_sounds.h"
#include "flow/flow_types.h"
#include "flow/ingamelevel.h"
#include "flow/keys.h"
#include "monetization/events_calling.h"
#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "serving/check_order.h"
#include "serving/level_roster.h"
#include "serving/serving_assets.h"
#include "serving/serving_types.h"
#include "serving/take_order.h"

namespace aisle::test {

inline constexpr double kFrame = 1.0 / 60;

inline void runFor(Engine& e, double seconds) {
    // Rounds up to whole frames, so at least the time asked for passes: 0.51 s is 30.6 frames and
    // runs 31. The small subtraction keeps a rounding error in the division from adding a frame to
    // an exact count. Zero seconds runs none.
    const int frames = static_cast<int>(std::ceil(seconds / kFrame - 1e-6));
    for (int i = 0; i < frames; ++i) e.frame(kFrame);
}

// An empty reference counts as not shown, so a test can ask about a field that was never set.
inline bool shown(const ObjectRef& r) {
    return r && r->activeInHierarchy();
}

// Passengers, panels and orders are numbered from 1 here, as in the scene's names, while the
// vectors start at 0; the accessors that take k expect the number from 1.
struct Cabin {
    int level = 0;
    serving::LevelEntry roster;
    ObjectRef root, player, plane, order, score;
    Ref<TakeOrder> controller;
    std::map<std::string, ObjectRef> fields;  // the controller's fields by scene name
    std::vector<ObjectRef> passengers;        // passenger k at k-1
    std::vector<ObjectRef> dropAreas;         // drop area of serve panel k at k-1
    std::vector<Ref<CheckOrder>> checks;
    std::array<ObjectRef, serving::kFoodCount> items;  // draggable items by food
    std::vector<ObjectRef> buttons;

    // Throws std::out_of_range for a name this level's controller doesn't have, so a misspelt
    // field fails at once instead of giving an empty reference.
    const ObjectRef& field(const std::string& name) const { return fields.at(name); }
    std::string demandText() const { return field("Demand")->get<Text>()->text(); }
    std::string scoreText() const { return score->get<Text>()->text(); }
    // Where the roster sets namesServingPoint, k is ignored and the field "serving" is returned
    // for any order.
    ObjectRef servingPoint(int k) const {
        return field(roster.namesServingPoint ? "serving"
                                              : "ServingCheckpoint" + std::to_string(k));
    }
    // The first panel has no number in its name: 1 gives "ServePanel", 2 gives "ServePanel2".
    // Pointers follow the same pattern.
    ObjectRef panel(int k) const {
        return field(k == 1 ? "ServePanel" : "ServePanel" + std::to_string(k));
    }
    ObjectRef pointerOf(int k) const {
        return field(k == 1 ? "pointer" : "pointer" + std::to_string(k));
    }
    // Found by the food ordered, not by k, so two orders for the same food share one picture.
    ObjectRef picture(int k) const {
        return field(std::string(serving::pictureField(roster.order(k).food)));
    }
    ObjectRef item(serving::Food f) const { return items[static_cast<std::size_t>(f)]; }
    ObjectRef rightItem(int k) const { return item(roster.order(k).food); }
    // Pizza is wrong for any order but a pizza, which gets chips instead, so the result never
    // matches the order.
    ObjectRef wrongItem(int k) const {
        return item(roster.order(k).food == serving::Food::Pizza ? serving::Food::Chips
                                                                 : serving::Food::Pizza);
    }
};

// What the player's body reports when it first touches `other`.
inline void touch(SceneObject& player, SceneObject& other) {
    // Only the player's components hear of the contact; nothing is delivered to the other object.
    Collision c;
    c.other = other.ref();
    ReportChannel<PhysicsReports>(player.engine().ops()).deliver(player, [&](PhysicsReports& r) {
        r.onCollisionEnter(c);
    });
}
inline void touch(const Cabin& cabin, const ObjectRef& other) {
    touch(*cabin.player.get(), *other.get());
}

// What the drop area reports when an item's 2D body enters it.
inline void drop(const Cabin& cabin, int k, const ObjectRef& item) {
    // The report goes to the drop area, with the item as its argument. Only entering is reported,
    // so dropping again is simply another enter.
    SceneObject& area = *cabin.dropAreas[static_cast<std::size_t>(k - 1)].get();
    ReportChannel<Trigger2DReports>(area.engine().ops()).deliver(area, [&](Trigger2DReports& r) {
        r.onTriggerEnter2D(*item.get());
    });
}

// Works in an order that later steps lean on: the first passenger, then the named fields, then the
// other passengers and their pointers, then the controller that takes all the fields, and last the
// item checks, which need the panels and serving points. The root and player come from the caller,
// so several cabins can share a player.
inline Cabin buildCabin(Engine& e, int level, SceneObject& root, SceneObject& player,
                        bool enabled = true, float countdown = 100) {
    Cabin cab;
    cab.level = level;
    cab.roster = serving::levelEntry(level);
    cab.root = root.ref();
    cab.player = player.ref();
    const int n = cab.roster.orderCount();
    auto make = [&](const std::string& name, SceneObject* parent, bool active) -> SceneObject& {
        // No parent given means the object goes directly under the level's root.
        SceneObject& o = e.createObject(name, parent ? parent : &root);
        o.setActive(active);
        return o;
    };

    // Made before the fields because the field "pointer" becomes its child.
    SceneObject& first = make("Passanger1", nullptr, true);
    first.setTag(cab.roster.order(1).passengerTag);
    first.add<Collider>();
    cab.passengers.push_back(first.ref());
    SceneObject& planeObj = make("plane", nullptr, true);
    cab.plane = planeObj.ref();
    cab.order = make("Order", nullptr, true).ref();
    SceneObject& scoreObj = make("Score", nullptr, true);
    scoreObj.add<Text>();
    cab.score = scoreObj.ref();
    SceneObject& items = make("Items", nullptr, true);
    for (int f = 0; f < serving::kFoodCount; ++f) {
        SceneObject& it =
            make(std::string(serving::foodTag(static_cast<serving::Food>(f))), &items, true);
        it.setTag(std::string(serving::foodTag(static_cast<serving::Food>(f))));
        // The index is the food's enum value, which item() relies on.
        cab.items[static_cast<std::size_t>(f)] = it.ref();
    }
    for (int b = 0; b < 3; ++b) {
        SceneObject& button = make("Button" + std::to_string(b), nullptr, true);
        button.add<Image>();
        cab.buttons.push_back(button.ref());
    }

    // The names decide which objects this level gets. The player and plane already exist and are
    // reused; the rest, apart from the pointers, start inactive.
    std::vector<std::string> names = serving::controllerFieldNames(level);
    for (const std::string& name : names) {
        if (name == "Player") {
            cab.fields[name] = player.ref();
        } else if (name == "plane") {
            cab.fields[name] = planeObj.ref();
        } else if (name == "pointer") {
            cab.fields[name] = make(name, &first, true).ref();
        } else if (name.starts_with("pointer")) {
            // Its parent may not have been made yet, as that depends on the order of the names.
            continue;  // made with its passenger below
        } else {
            cab.fields[name] = make(name, nullptr, false).ref();
        }
    }
    cab.fields.at("Demand")->add<Text>();
    cab.fields.at("PickFoodCheckpoint")->setTag(std::string(serving::kPickFoodTag));
    SceneObject& timer = *cab.fields.at("Timer").get();
    // The Text must be on the timer before the countdown is pointed at it.
    timer.add<Text>();
    auto& countdownTimer = timer.add<CountDownTimer>();
    countdownTimer.timeRemaining = countdown;
    countdownTimer.Time_Remaining = timer.get<Text>()->refAs<Text>();
    // These passengers start inactive with an active pointer below them, so activating the
    // passenger is enough to bring up both. Going upwards from 2 keeps passenger k at k-1.
    for (int k = 2; k <= n; ++k) {
        SceneObject& p = *cab.fields.at("Passanger" + std::to_string(k)).get();
        p.setTag(cab.roster.order(k).passengerTag);
        p.add<Collider>();
        cab.fields["pointer" + std::to_string(k)] =
            make("pointer" + std::to_string(k), &p, true).ref();
        cab.passengers.push_back(p.ref());
    }

    // The controller sits on the player, not on the level's root, so a player shared by several
    // cabins carries one for each.
    TakeOrder& controller = addTakeOrder(player, level);
    // Has to follow the passenger loop, which adds the numbered pointers to the map.
    for (const auto& [name, ref] : cab.fields) controller.setField(name, *ref.get());
    for (const ObjectRef& b : cab.buttons) controller.UIButtons.push_back(b);
    controller.setEnabled(enabled);
    cab.controller = controller.refAs<TakeOrder>();

    for (int k = 1; k <= n; ++k) {
        const serving::OrderEntry& o = cab.roster.order(k);
        SceneObject& point = *cab.servingPoint(k).get();
        point.setTag(o.servingTag);
        SceneObject& panel = *cab.panel(k).get();
        // The area itself is active; its panel, a field made inactive, is what keeps it from
        // showing.
        SceneObject& area = make("DropArea", &panel, true);
        CheckOrder& check = addCheckOrder(area, level, k);
        check.WrongItem = make("WrongItem", &panel, false).ref();
        check.CorrectItem = make("CorrectItem", &panel, false).ref();
        check.ScoreText = scoreObj.get<Text>()->refAs<Text>();
        // Orders differ in how many fields their check has. With a fieldCount of 4 only the three
        // above are set, with 8 these four are added, and from 9 the checkpoint too.
        if (o.fieldCount > 4) {
            check.ServeotherOrders = make("ServeotherOrders", &panel, false).ref();
            check.Plane = planeObj.ref();
            check.Player = player.ref();
            check.ServerPanel = panel.ref();
        }
        if (o.fieldCount > 8) check.Checkpoint = point.ref();
        cab.dropAreas.push_back(area.ref());
        cab.checks.push_back(check.refAs<CheckOrder>());
    }
    return cab;
}

// Analytics back ends that keep what they are sent; the app check never completes.
struct SilentApp final : AppAnalytics {
    void checkDependencies(Completion) override {}
    AnalyticsApp* defaultApp() override { return nullptr; }
};
struct RecordingGame final : GameAnalytics {
    // The list is shared with the caller, who can still read it after the recorder has been handed
    // to the dispatcher.
    explicit RecordingGame(std::shared_ptr<std::vector<std::string>> out) : sent(std::move(out)) {}
    void initialize() override {}
    // Keeps a copy of the name and drops the value, so tests can check which events were sent and
    // in what order.
    void designEvent(std::string_view name, float) override { sent->emplace_back(name); }
    std::shared_ptr<std::vector<std::string>> sent;
};

// A dispatcher whose event i is named "event<i>"; returns what the game service receives.
inline std::shared_ptr<std::vector<std::string>> addDispatcher(Engine& e) {
    auto sent = std::make_shared<std::vector<std::string>>();
    SceneObject& o = e.createObject("EventsCalling");
    auto& events =
        o.add<EventsCalling>(std::make_unique<SilentApp>(), std::make_unique<RecordingGame>(sent));
    for (int i = 0; i < 4; ++i) events.eventsData.push_back({"event" + std::to_string(i), "id", i});
    return sent;
}

// The gameplay scene with all 15 cabins, one player and the in-level controller.
struct GamePlay {
    std::vector<Cabin> cabins;  // level N at N-1
    ObjectRef root, pausescreen, loading;
    Ref<Ingamelevel> controller;
    // Goes up with each build and is never reset, so a test can tell that the scene was loaded
    // again.
    int builds = 0;
    // Seconds given to every level's timer. It is read while building, so a change takes effect at
    // the next build.
    float countdown = 100;

    // Levels count from 1; 0 or a number past the last throws std::out_of_range, as does any level
    // before the first build.
    const Cabin& cabin(int level) const { return cabins.at(static_cast<std::size_t>(level - 1)); }

    void build(Engine& e) {
        ++builds;
        // Without this a second build would append, and cabin(1) would still return the one from
        // the first.
        cabins.clear();
        SceneObject& r = e.createObject(std::string(scenes::GamePlay));
        root = r.ref();
        SceneObject& player = e.createObject("Player", &r);
        SceneObject& pause = e.createObject("PauseScreen", &r);
        pause.setActive(false);
        SceneObject& load = e.createObject("Loading", &r);
        load.setActive(false);
        pausescreen = pause.ref();
        loading = load.ref();
        auto& in = r.add<Ingamelevel>();
        in.Player = player.ref();
        in.pausescreen = pause.ref();
        in.Loading = load.ref();
        for (int n = 1; n <= levels::kCount; ++n) {
            SceneObject& levelRoot = e.createObject("Level" + std::to_string(n), &r);
            // Controllers start disabled because they all sit on the same player; enabled
            // together, they would all receive its contacts.
            cabins.push_back(buildCabin(e, n, levelRoot, player, false, countdown));
            in.levels.push_back(levelRoot.ref());
            // Timers and levels are filled in step, so the same index means the same level in
            // both.
            in.Timers.push_back(cabins.back().field("Timer"));
        }
        controller = in.refAs<Ingamelevel>();
    }
};

// An engine with the serving and flow types, the gameplay scene and empty result screens.
inline void installGame(Engine& e, GamePlay& game) {
    registerServingTypes(e);
    registerFlowTypes(e);
    registerServingAssets(e.assets());
    registerFlowSounds(e.assets());
    // The game is captured by reference and must stay alive as long as the engine may build this
    // scene.
    e.registerScene(std::string(scenes::GamePlay), [&game](Engine& en) { game.build(en); });
    // The name is captured by value because the loop variable is gone by the time a builder runs.
    for (std::string_view s : {scenes::GameComplete, scenes::GameOver, scenes::MainMenu})
        e.registerScene(std::string(s), [s](Engine& en) { en.createObject(std::string(s)); });
}

}  // namespace aisle::test
