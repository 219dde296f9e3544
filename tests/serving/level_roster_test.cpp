/*
 * Checks the roster, the table that gives each level its orders, tags, texts and field names,
 * against values written out by hand. One test walks the whole table for totals, uniqueness and a
 * round trip from check name back to level and order. Others compare chosen rows and field lists
 * exactly, since scene objects are found by these strings and a change of case would break the
 * match. The last test covers the edges, where lookups by number throw and lookups by name come
 * back empty.
 */
#include "serving/level_roster.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace aisle::serving {
namespace {

// The sets live outside the level loop, so a name must be unique across the whole game and not
// just within its level. The counts add up to 64: 28 for levels 1 to 9 and six each for levels 10
// to 15.
TEST(LevelRoster, HoldsSixtyFourOrdersWithUniqueNames) {
    const std::vector<int> counts = {1, 1, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6, 6, 6, 6};
    std::set<std::string> passengers, servings, checks;
    int total = 0;
    for (const LevelEntry& level : levelRoster()) {
        EXPECT_EQ(level.orderCount(), counts[static_cast<std::size_t>(level.number - 1)]);
        for (const OrderEntry& o : level.orders) {
            ++total;
            // insert() reports false in `second` when the name is already there, so a duplicate
            // fails here and prints the name.
            EXPECT_TRUE(passengers.insert(o.passengerTag).second) << o.passengerTag;
            EXPECT_TRUE(servings.insert(o.servingTag).second) << o.servingTag;
            EXPECT_TRUE(checks.insert(o.checkName).second) << o.checkName;
            // Exactly one order in a level is marked last, the one whose number equals the order
            // count.
            EXPECT_EQ(o.last, o.order == level.orderCount());
            const auto at = findCheck(o.checkName);
            // An assertion and not an expectation, because the lines below read through the result
            // and an empty one must stop the test.
            ASSERT_TRUE(at);
            EXPECT_EQ(at->level, level.number);
            EXPECT_EQ(at->order, o.order);
        }
    }
    EXPECT_EQ(total, 64);
}

struct Row {
    int level, order;
    const char *passenger, *serving, *check, *text;
    Food food;
};

// From level 4 on, names follow one pattern: the level number, then no letter for the first order,
// "a" for the second, and so on to "e" for the sixth. Passenger tags in levels 1 to 3 do not fit
// it: level 2 has "Passanger1" and level 3 has "Passanger2" and "Passanger3". The demand texts
// vary too, with "Icecream", "Ice Cream", "icecream" and "IceCream" all standing for the same
// food.
TEST(LevelRoster, TagsAndTextsAreTheScenesOwn) {
    // The hand-made first levels, a generated row, and the demand texts whose case differs.
    const Row rows[] = {
        {1, 1, "Passanger", "servelvl1", "CheckOrder", "Passanger : I want some juice",
         Food::Juice},
        {2, 1, "Passanger1", "servelvl2", "CheckOrder2", "Passanger : I want biscuits",
         Food::Biscuits},
        {3, 1, "Passanger2", "servelvl3", "CheckOrder3", "Passanger : I want Icecream",
         Food::Icecream},
        {3, 2, "Passanger3", "servelvl3a", "CheckOrder3a", "Passanger : I want some Wine",
         Food::Wine},
        {4, 3, "Passanger4b", "servelvl4b", "CheckOrder4b", "Passanger : I want Juice",
         Food::Juice},
        {5, 2, "Passanger5a", "servelvl5a", "CheckOrder5a", "Passanger : I want juice",
         Food::Juice},
        {5, 3, "Passanger5b", "servelvl5b", "CheckOrder5b", "Passanger : I want Ice Cream",
         Food::Icecream},
        {8, 5, "Passanger8d", "servelvl8d", "CheckOrder8d", "Passanger : I want icecream",
         Food::Icecream},
        {9, 1, "Passanger9", "servelvl9", "CheckOrder9", "Passanger : I want IceCream",
         Food::Icecream},
        {10, 2, "Passanger10a", "servelvl10a", "CheckOrder10a", "Passanger : I want Biscuits",
         Food::Biscuits},
        {12, 6, "Passanger12e", "servelvl12e", "CheckOrder12e", "Passanger : I want Chips",
         Food::Chips},
        {15, 6, "Passanger15e", "servelvl15e", "CheckOrder15e", "Passanger : I want Wine",
         Food::Wine},
    };
    for (const Row& r : rows) {
        // The order is copied, so it stays valid even if the level entry it came from was a
        // temporary.
        const OrderEntry o = levelEntry(r.level).order(r.order);
        EXPECT_EQ(o.passengerTag, r.passenger);
        EXPECT_EQ(o.servingTag, r.serving);
        EXPECT_EQ(o.checkName, r.check);
        EXPECT_EQ(o.demandText, r.text) << r.check;
        EXPECT_EQ(o.food, r.food) << r.check;
    }
}

// The lists are compared whole, so order matters as well as content. Level 1 has a plain "serving"
// and no passenger or prompt fields. Level 3 numbers its serving points from 1, but leaves the
// first panel and pointer without a number, and lists a passenger field only for its second order.
TEST(LevelRoster, FieldNamesStopAtTheLevelsOrderCount) {
    EXPECT_EQ(
        controllerFieldNames(1),
        (std::vector<std::string>{"Biscuits",      "Snacks",     "rice",    "Water",
                                  "Juice",         "meal",       "Demand",  "PickFoodCheckpoint",
                                  "orderplacing",  "BackGround", "Timer",   "Instruction1",
                                  "Instructions2", "gotfood",    "Player",  "plane",
                                  "serving",       "ServePanel", "pointer", "Bag"}));
    EXPECT_EQ(controllerFieldNames(3), (std::vector<std::string>{"Biscuits",
                                                                 "Chips",
                                                                 "wine",
                                                                 "icecream",
                                                                 "Juice",
                                                                 "pizza",
                                                                 "Demand",
                                                                 "PickFoodCheckpoint",
                                                                 "orderplacing",
                                                                 "BackGround",
                                                                 "Timer",
                                                                 "Instruction1",
                                                                 "Instructions2",
                                                                 "gotfood",
                                                                 "Player",
                                                                 "plane",
                                                                 "ServingCheckpoint1",
                                                                 "ServingCheckpoint2",
                                                                 "ServePanel",
                                                                 "ServePanel2",
                                                                 "pointer",
                                                                 "pointer2",
                                                                 "Passanger2",
                                                                 "TakeMoreOrders",
                                                                 "Bag"}));
    // A six-order level is checked for its highest-numbered names only: five end in 6 or, for the
    // prompts, in 4, the highest prompt count a level reaches.
    const auto ten = controllerFieldNames(10);
    for (const char* name :
         {"ServingCheckpoint6", "ServePanel6", "pointer6", "Passanger6", "TakeMoreOrders4"})
        EXPECT_NE(std::find(ten.begin(), ten.end(), name), ten.end()) << name;
    // The pizza check, order 2 of level 4, has an extra field at the end for the serving point it
    // switches off. An ordinary check such as level 3's second has four fields.
    EXPECT_EQ(checkFieldNames(4, 2).back(), "Checkpoint");
    EXPECT_EQ(checkFieldNames(3, 2).size(), 4u);
}

// 0 and 16 lie just outside levels 1 to 15, and order 3 is one past level 3's two orders. A name
// that does not exist gives an empty result instead of an exception: "CheckOrder1" is unknown
// because level 1 uses plain "CheckOrder", and "CheckOrder3b" would need a third order.
TEST(LevelRoster, UnknownLevelsAndOrdersAreRefused) {
    EXPECT_THROW(levelEntry(0), std::out_of_range);
    EXPECT_THROW(levelEntry(16), std::out_of_range);
    EXPECT_THROW(checkName(3, 3), std::out_of_range);
    EXPECT_THROW(checkFieldNames(1, 0), std::out_of_range);
    EXPECT_FALSE(findCheck("CheckOrder1"));
    EXPECT_FALSE(findCheck("CheckOrder3b"));
    EXPECT_FALSE(foodOfTag("pizza"));  // the tags are case-exact
    EXPECT_EQ(foodOfTag("Pizza"), Food::Pizza);
}

}  // namespace
}  // namespace aisle::serving
