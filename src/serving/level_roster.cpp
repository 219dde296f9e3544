/*
 * Builds the roster of what the passengers of each level ask for and how each order plays out,
 * from a compile-time table of demands plus rules on the level and order numbers. levelEntry is
 * the centre: it checks the level number, has makeOrder fill one entry per demand and adds the
 * settings of the whole level. The full roster, the search by check name and the lists of field
 * names all go through it. Nothing is cached, so each call builds a fresh entry that the caller
 * owns. Levels and orders count from 1, while the tables are indexed from 0.
 */
#include "serving/level_roster.h"

#include <array>
#include <stdexcept>

#include "flow/ingamelevel.h"
#include "flow/keys.h"

namespace aisle::serving {

namespace {

// Indexed by the numeric value of Food, so the order must follow the enum; foodOfTag turns an
// index back into a Food. The spelling counts, as tags are compared exactly.
constexpr std::array<std::string_view, kFoodCount> kFoodTags = {"Biscuits", "Chips", "Wine",
                                                                "Icecream", "Juice", "Pizza"};
// Same order as kFoodTags but not the same spelling: "wine", "icecream" and "pizza" are lower case
// here, so the two tables can't stand in for each other.
constexpr std::array<std::string_view, kFoodCount> kPictureFields = {"Biscuits", "Chips", "wine",
                                                                     "icecream", "Juice", "pizza"};
// The first step has no number, so the names run one behind the order: order 2 is "reply1".
constexpr std::array<std::string_view, kMaxOrders> kReplySteps = {"reply",  "reply1", "reply2",
                                                                  "reply3", "reply4", "reply5"};
constexpr std::array<std::string_view, kMaxOrders> kOrderSteps = {
    "placeorder", "secondorder", "thirdorder", "fourthorder", "fifthorder", "sixthorder"};
// The zero character stands for "no letter" on a level's first order; suffix tests for it.
constexpr std::array<char, kMaxOrders> kLetters = {'\0', 'a', 'b', 'c', 'd', 'e'};

// What each passenger asks for, with the texts exactly as each level words them.
struct Demand {
    Food food{};
    std::string_view text;
};
// Slots from `count` on keep their empty text, which countsMatch relies on.
struct LevelDemands {
    int count = 0;
    std::array<Demand, kMaxOrders> orders;
};
using F = Food;
// clang-format off
constexpr std::array<LevelDemands, levels::kCount> kDemands = {{
    {1, {{{F::Juice, "Passanger : I want some juice"}}}},
    {1, {{{F::Biscuits, "Passanger : I want biscuits"}}}},
    {2, {{{F::Icecream, "Passanger : I want Icecream"}, {F::Wine, "Passanger : I want some Wine"}}}},
    {3, {{{F::Chips, "Passanger : I want Chips"}, {F::Pizza, "Passanger : I want Pizza"},
     {F::Juice, "Passanger : I want Juice"}}}},
    {3, {{{F::Biscuits, "Passanger : I want biscuits"}, {F::Juice, "Passanger : I want juice"},
     {F::Icecream, "Passanger : I want Ice Cream"}}}},
    {4, {{{F::Juice, "Passanger : I want juice"}, {F::Biscuits, "Passanger : I want Biscuits"},
     {F::Icecream, "Passanger : I want Ice Cream"}, {F::Pizza, "Passanger : I want Pizza"}}}},
    {4, {{{F::Wine, "Passanger : I want wine"}, {F::Pizza, "Passanger : I want pizza"},
     {F::Chips, "Passanger : I want chips"}, {F::Biscuits, "Passanger : I want biscuits"}}}},
    {5, {{{F::Biscuits, "Passanger : I want Biscuits"}, {F::Juice, "Passanger : I want juice"},
     {F::Chips, "Passanger : I want chips"}, {F::Pizza, "Passanger : I want pizza"},
     {F::Icecream, "Passanger : I want icecream"}}}},
    {5, {{{F::Icecream, "Passanger : I want IceCream"}, {F::Pizza, "Passanger : I want Pizza"},
     {F::Juice, "Passanger : I want Juice"}, {F::Chips, "Passanger : I want Chips"},
     {F::Wine, "Passanger : I want Wine"}}}},
    {6, {{{F::Juice, "Passanger : I want Juice"}, {F::Biscuits, "Passanger : I want Biscuits"},
     {F::Chips, "Passanger : I want Chips"}, {F::Pizza, "Passanger : I want Pizza"},
     {F::Icecream, "Passanger : I want Icecream"}, {F::Wine, "Passanger : I want Wine"}}}},
    {6, {{{F::Wine, "Passanger : I want Wine"}, {F::Biscuits, "Passanger : I want Biscuits"},
     {F::Chips, "Passanger : I want Chips"}, {F::Juice, "Passanger : I want Juice"},
     {F::Icecream, "Passanger : I want Icecream"}, {F::Pizza, "Passanger : I want Pizza"}}}},
    {6, {{{F::Pizza, "Passanger : I want Pizza"}, {F::Juice, "Passanger : I want Juice"},
     {F::Biscuits, "Passanger : I want Biscuits"}, {F::Wine, "Passanger : I want Wine"},
     {F::Icecream, "Passanger : I want Icecream"}, {F::Chips, "Passanger : I want Chips"}}}},
    {6, {{{F::Chips, "Passanger : I want Chips"}, {F::Icecream, "Passanger : I want Icecream"},
     {F::Wine, "Passanger : I want Wine"}, {F::Biscuits, "Passanger : I want Biscuits"},
     {F::Juice, "Passanger : I want Juice"}, {F::Pizza, "Passanger : I want Pizza"}}}},
    {6, {{{F::Icecream, "Passanger : I want Icecream"}, {F::Juice, "Passanger : I want juice"},
     {F::Biscuits, "Passanger : I want biscuits"}, {F::Chips, "Passanger : I want chips"},
     {F::Pizza, "Passanger : I want pizza"}, {F::Wine, "Passanger : I want Wine"}}}},
    {6, {{{F::Icecream, "Passanger : I want Icecream"}, {F::Juice, "Passanger : I want juice"},
     {F::Biscuits, "Passanger : I want biscuits"}, {F::Chips, "Passanger : I want chips"},
     {F::Pizza, "Passanger : I want pizza"}, {F::Wine, "Passanger : I want Wine"}}}},
}};
// clang-format on

constexpr bool countsMatch() {
    // A slot must have text exactly when its index is below count. Level 3 has a count of 2, so
    // slots 0 and 1 need text and slots 2 to 5 must be empty; a demand added without raising the
    // count stops the build.
    for (const LevelDemands& l : kDemands)
        for (int k = 0; k < kMaxOrders; ++k)
            if (l.orders[static_cast<std::size_t>(k)].text.empty() != (k >= l.count)) return false;
    return true;
}
static_assert(countsMatch(), "each level lists exactly its own number of demands");

// The first three levels were tagged by hand before the naming rule settled.
struct ListedTags {
    int level, order;
    std::string_view passenger, serving, check;
};
// These replace the names makeOrder generates. The passenger tags run one behind the level here:
// the rule would give level 3 "Passanger3" and "Passanger3a", but the list has "Passanger2" and
// "Passanger3". Level 1's check also goes without its number.
constexpr std::array<ListedTags, 4> kListed = {{
    {1, 1, "Passanger", "servelvl1", "CheckOrder"},
    {2, 1, "Passanger1", "servelvl2", "CheckOrder2"},
    {3, 1, "Passanger2", "servelvl3", "CheckOrder3"},
    {3, 2, "Passanger3", "servelvl3a", "CheckOrder3a"},
}};

// Level 3 gives "3" for order 1 and "3a" for order 2; level 15, order 6 gives "15e". The order
// isn't checked here and must be 1 to kMaxOrders.
std::string suffix(int level, int order) {
    std::string s = std::to_string(level);
    if (char letter = kLetters[static_cast<std::size_t>(order - 1)]) s += letter;
    return s;
}

bool is(int level, int order, int l, int o) {
    return level == l && order == o;
}

// Expects a valid level and an order from 1 to n, the level's number of orders. Fields that no
// rule below sets, such as the prompt of a last order, keep the defaults of OrderEntry.
OrderEntry makeOrder(int level, int order, int n, const Demand& demand) {
    OrderEntry e;
    e.level = level;
    e.order = order;
    e.last = order == n;
    e.food = demand.food;
    e.demandText = demand.text;
    e.passengerTag = "Passanger" + suffix(level, order);
    e.servingTag = "servelvl" + suffix(level, order);
    e.checkName = "CheckOrder" + suffix(level, order);
    // Must come after the generated names, which it overwrites for the listed orders.
    for (const ListedTags& t : kListed) {
        if (is(level, order, t.level, t.order)) {
            e.passengerTag = t.passenger;
            e.servingTag = t.serving;
            e.checkName = t.check;
        }
    }

    // Level 3's wine passenger goes straight to the order, without the attendant's reply.
    e.replies = !is(level, order, 3, 2);
    // Each order step but the last tells the player to take more orders: the first two show the
    // first prompt, then one prompt further per step.
    if (level >= 3 && !e.last) e.prompt = order <= 2 ? 0 : order - 2;
    // From level 8 on the fourth order shows them too, though it isn't the last: with six orders
    // that makes orders 4 and 6.
    e.showsInstructions2 = e.last || (level >= 8 && order == 4);
    e.hidesPictureAtOrderStep = level >= 3;

    // The first order writes its own counter over the stored score, so a level starts from a fresh
    // count; later orders add to what is stored.
    if (order == 1) {
        e.scoreRule = ScoreRule::OwnCounter;
    } else if (level == 4) {
        e.scoreRule = ScoreRule::Mixed;
    } else {
        e.scoreRule = ScoreRule::StoredTotal;
    }
    // The listed orders show CorrectItem when served, the rest ServeotherOrders.
    const bool confirms = is(level, order, 1, 1) || is(level, order, 2, 1) ||
                          is(level, order, 3, 2) || is(level, order, 4, 2) ||
                          is(level, order, 4, 3) || is(level, order, 5, 3);
    e.success = confirms ? SuccessObject::CorrectItem : SuccessObject::ServeotherOrders;
    // Level 4 has three orders, so its second is not the last and does reach the branch with the
    // checkpoint.
    if (e.last) {
        e.complete = level <= 3 ? CompleteStep::WinLevel : CompleteStep::WinLevelAndClosePanel;
    } else if (is(level, order, 4, 2)) {
        e.complete = CompleteStep::ClosePanelAndCheckpoint;
    }
    if (is(level, order, 4, 2)) e.logLine = "pizza";
    // The check sends this only on a win. Level 1 has a single order, which is therefore also its
    // last and ends in WinLevel.
    if (level == 1) e.analyticsEvent = 3;
    e.panelCarriesLevel1 = level == 1;
    // The win screens of the first levels never show the cabin again, so they need no panel.
    e.fieldCount = e.complete == CompleteStep::WinLevel                  ? 4
                   : e.complete == CompleteStep::ClosePanelAndCheckpoint ? 9
                                                                         : 8;
    return e;
}

}  // namespace

// A value outside the table throws std::out_of_range, as in the other lookups by Food below.
std::string_view foodTag(Food food) {
    return kFoodTags.at(static_cast<std::size_t>(food));
}

// Gives nothing for a tag that is no food, which lets the item check ignore other bodies entering
// its area.
std::optional<Food> foodOfTag(std::string_view tag) {
    for (std::size_t i = 0; i < kFoodTags.size(); ++i)
        if (kFoodTags[i] == tag) return static_cast<Food>(i);
    return std::nullopt;
}

// Wording for messages, with "ice cream" as two words; it matches neither the tags nor the field
// names.
std::string_view foodWord(Food food) {
    constexpr std::array<std::string_view, kFoodCount> words = {"biscuits",  "chips", "wine",
                                                                "ice cream", "juice", "pizza"};
    return words.at(static_cast<std::size_t>(food));
}

// The names in use from level 3 on; controllerFieldNames lists different ones for levels 1 and 2.
std::string_view pictureField(Food food) {
    return kPictureFields.at(static_cast<std::size_t>(food));
}

// Order 0 wraps round to a huge index, so at() throws for it just as for an order above
// kMaxOrders.
std::string_view replyStepName(int order) {
    return kReplySteps.at(static_cast<std::size_t>(order - 1));
}

std::string_view orderStepName(int order) {
    return kOrderSteps.at(static_cast<std::size_t>(order - 1));
}

// Throws std::out_of_range for an unknown level; the unchecked table access below depends on that
// test coming first.
LevelEntry levelEntry(int number) {
    if (!levels::validNumber(number))
        throw std::out_of_range("no level " + std::to_string(number) + " (levels are 1 to " +
                                std::to_string(levels::kCount) + ")");
    const LevelDemands& demands = kDemands[static_cast<std::size_t>(levels::indexOf(number))];
    LevelEntry level;
    level.number = number;
    level.controllerName = levels::orderControllerName(number);
    const int n = demands.count;
    for (int k = 1; k <= n; ++k)
        level.orders.push_back(
            makeOrder(number, k, n, demands.orders[static_cast<std::size_t>(k - 1)]));
    if (number == 1) level.replyHides = {Food::Biscuits, Food::Juice};
    if (number == 2) level.replyHides = {Food::Biscuits};
    level.servingHiding = number <= 2   ? ServingPointHiding::Never
                          : number == 3 ? ServingPointHiding::FirstOnly
                                        : ServingPointHiding::Every;
    // Must cover the highest prompt index makeOrder hands out. With six orders, orders 1 to 5 use
    // prompts 0, 0, 1, 2 and 3, so four are needed, which is n - 2. Level 3 has only two orders,
    // and its first still needs prompt 0, hence the 1 given directly.
    level.promptCount = number <= 2 ? 0 : number == 3 ? 1 : n - 2;
    level.namesServingPoint = number <= 2;
    level.oldPictureNames = number <= 2;
    return level;
}

std::vector<LevelEntry> levelRoster() {
    std::vector<LevelEntry> all;
    all.reserve(levels::kCount);
    for (int n = 1; n <= levels::kCount; ++n) all.push_back(levelEntry(n));
    return all;
}

// Goes through the finished entry rather than suffix, so the hand-listed names are respected.
std::string checkName(int level, int order) {
    const LevelEntry entry = levelEntry(level);
    if (order < 1 || order > entry.orderCount())
        throw std::out_of_range("level " + std::to_string(level) + " has no order " +
                                std::to_string(order));
    return entry.order(order).checkName;
}

// Searches level by level for an exact match, building each entry on the way. "CheckOrder3a" gives
// level 3, order 2; "CheckOrder1" gives nothing, because level 1's check is plain "CheckOrder".
std::optional<OrderPosition> findCheck(std::string_view name) {
    for (int level = 1; level <= levels::kCount; ++level)
        for (const OrderEntry& o : levelEntry(level).orders)
            if (o.checkName == name) return OrderPosition{level, o.order};
    return std::nullopt;
}

// For level 3 the numbered part reads ServingCheckpoint1, ServingCheckpoint2, ServePanel,
// ServePanel2, pointer, pointer2, Passanger2, TakeMoreOrders.
std::vector<std::string> controllerFieldNames(int level) {
    const LevelEntry entry = levelEntry(level);
    const int n = entry.orderCount();
    std::vector<std::string> names;
    // Adds base plus each number in the range; bareFirst leaves the 1 off. A range that ends
    // before it starts adds nothing, so a level with one order gets no "Passanger" field and one
    // with no prompts no "TakeMoreOrders".
    auto numbered = [&](std::string_view base, int from, int to, bool bareFirst) {
        for (int k = from; k <= to; ++k)
            names.push_back(std::string(base) +
                            (k == 1 && bareFirst ? std::string() : std::to_string(k)));
    };
    if (entry.oldPictureNames) {
        // Assigning replaces the whole list, so this has to stay ahead of the names appended
        // below.
        names = {"Biscuits", "Snacks", "rice", "Water", "Juice", "meal"};
    } else {
        for (std::string_view f : kPictureFields) names.emplace_back(f);
    }
    for (const char* f : {"Demand", "PickFoodCheckpoint", "orderplacing", "BackGround", "Timer",
                          "Instruction1", "Instructions2", "gotfood", "Player", "plane"})
        names.emplace_back(f);
    if (entry.namesServingPoint) {
        names.emplace_back("serving");
    } else {
        numbered("ServingCheckpoint", 1, n, false);
    }
    numbered("ServePanel", 1, n, true);
    numbered("pointer", 1, n, true);
    numbered("Passanger", 2, n, false);
    numbered("TakeMoreOrders", 1, entry.promptCount, true);
    names.emplace_back("Bag");
    return names;
}

std::vector<std::string> checkFieldNames(int level, int order) {
    const LevelEntry entry = levelEntry(level);
    if (order < 1 || order > entry.orderCount())
        throw std::out_of_range("level " + std::to_string(level) + " has no order " +
                                std::to_string(order));
    // The order matters, because an order's fields are the first fieldCount names: 4 stops after
    // ScoreValue, 8 after ServerPanel, and only 9 takes in Checkpoint. A fieldCount above 9 would
    // read past the array.
    static constexpr std::array<std::string_view, 9> kAll = {
        "WrongItem", "CorrectItem", "ScoreText",   "ScoreValue", "ServeotherOrders",
        "Plane",     "Player",      "ServerPanel", "Checkpoint"};
    const int count = entry.order(order).fieldCount;
    return {kAll.begin(), kAll.begin() + count};
}

}  // namespace aisle::serving
