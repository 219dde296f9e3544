#pragma once
// The level roster: every order of the 15 levels as data, and the few ways levels differ from
// each other. The order controller and the item check read their behaviour from here, so a new
// quirk is a new flag, not a new class.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aisle::serving {

// The six servable goods, in the order the controllers list their food pictures.
enum class Food : std::uint8_t { Biscuits, Chips, Wine, Icecream, Juice, Pizza };
inline constexpr int kFoodCount = 6;
// "Biscuits", "Chips", "Wine", "Icecream", "Juice", "Pizza": the draggable items' tags.
std::string_view foodTag(Food food);
std::optional<Food> foodOfTag(std::string_view tag);
// How a sentence names it: "biscuits", "chips", "wine", "ice cream", "juice", "pizza".
std::string_view foodWord(Food food);
// The order controller's field that shows the food's picture (`wine`, `icecream`, `pizza` are
// lower case there).
std::string_view pictureField(Food food);

inline constexpr int kMaxOrders = 6;
inline constexpr std::string_view kPickFoodTag = "pickfood";
inline constexpr std::string_view kReplyText = "Air Hostes : Sure";
inline constexpr double kReplyDelay = 5;  // touch -> reply
inline constexpr double kOrderDelay = 3;  // reply -> order placed
inline constexpr double kCheckDelay = 1;  // item -> complete / over

// "reply", "reply1" ... "reply5" and "placeorder", "secondorder" ... "sixthorder" (order 1 ... 6).
std::string_view replyStepName(int order);
std::string_view orderStepName(int order);

// How the item check counts a right item.
enum class ScoreRule : std::uint8_t {
    OwnCounter,   // ScoreValue + 1, shown and stored
    StoredTotal,  // stored "Score" + 1, shown
    Mixed,        // ScoreValue + 1 shown, stored "Score" + 1 stored
};
// What the item check shows after a right item.
enum class SuccessObject : std::uint8_t { CorrectItem, ServeotherOrders };
// What the item check's `complete` does.
enum class CompleteStep : std::uint8_t {
    ClosePanel,               // hide the panel, bring back the cabin and the player
    ClosePanelAndCheckpoint,  // also hides `Checkpoint` and switches its drop area off
    WinLevel,                 // "GameComplete" and the next level's key
    WinLevelAndClosePanel,    // the same, and closes the panel as well
};
// Which serving points hide themselves when touched.
enum class ServingPointHiding : std::uint8_t { Never, FirstOnly, Every };

struct OrderEntry {
    int level = 0;  // 1 ... 15
    int order = 0;  // 1 ... n
    bool last = false;
    std::string passengerTag;
    std::string servingTag;
    std::string checkName;  // the item check's registered name
    Food food{};            // the picture shown and the right item
    std::string_view demandText;

    // Order controller.
    bool replies = true;              // false: the order step follows the touch directly
    int prompt = -1;                  // TakeMoreOrders field (0 = `TakeMoreOrders`) or -1
    bool showsInstructions2 = false;  // at its order step
    bool hidesPictureAtOrderStep = true;

    // Item check.
    ScoreRule scoreRule = ScoreRule::StoredTotal;
    SuccessObject success = SuccessObject::ServeotherOrders;
    CompleteStep complete = CompleteStep::ClosePanel;
    std::string_view logLine;  // written before `complete` is scheduled, when not empty
    int analyticsEvent = 0;    // sent by `complete`, 0 for none
    int fieldCount = 8;        // fields the check has: 4, 8 or 9

    // Serve panel.
    bool panelCarriesLevel1 = false;  // the panel keeps the empty `Level1` component (level 1)
};

struct LevelEntry {
    int number = 0;
    std::string controllerName;  // "TakeOrder", "TakeOrder2" ... "TakeOrder15"
    std::vector<OrderEntry> orders;
    std::vector<Food> replyHides;  // pictures the reply step hides (levels 1 and 2)
    ServingPointHiding servingHiding = ServingPointHiding::Every;
    int promptCount = 0;             // TakeMoreOrders fields the controller has
    bool namesServingPoint = false;  // `serving` instead of `ServingCheckpoint1` (levels 1, 2)
    bool oldPictureNames = false;    // `Snacks`, `rice`, `Water`, `meal` (levels 1, 2)

    int orderCount() const { return static_cast<int>(orders.size()); }
    const OrderEntry& order(int k) const { return orders.at(static_cast<std::size_t>(k - 1)); }
};

// One level, 1 ... 15; std::out_of_range for any other number.
LevelEntry levelEntry(int number);
// All 15 levels in order.
std::vector<LevelEntry> levelRoster();
// The level and order of an item check by its registered name ("CheckOrder10a" -> 10, 2).
struct OrderPosition {
    int level = 0;
    int order = 0;
};
std::optional<OrderPosition> findCheck(std::string_view checkName);
// "CheckOrder" for level 1 order 1, otherwise "CheckOrder" + level + letter ("", "a" ... "e").
std::string checkName(int level, int order);

// The names a scene sets on a level's controller and on an item check, in field order.
std::vector<std::string> controllerFieldNames(int level);
std::vector<std::string> checkFieldNames(int level, int order);

}  // namespace aisle::serving
