/*
 * Judges each food item that enters a serve panel's drop area against the one order this component
 * was built for, and turns the verdict into sounds, signs, score and a delayed next step. The
 * trigger report is the way in: a wrong item schedules "over", the first right one scores and
 * schedules "complete", both by the names registered in bind. The roster entry copied at
 * construction picks the scoring rule, the sign and the closing step, so orders differ by data and
 * not by subclass. The score lives under one settings key that the checks of a level share.
 */
#include "serving/check_order.h"

#include <stdexcept>
#include <string>

#include "flow/flight_report.h"
#include "flow/keys.h"
#include "monetization/events_calling.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui/text.h"
#include "platform/ui/trigger_area_2d.h"
#include "serving/serving_assets.h"

namespace aisle {

using serving::CompleteStep;
using serving::ScoreRule;

namespace {

// Returns a copy, since the level entry it comes from ends with this call. A bad level already
// throws inside levelEntry.
serving::OrderEntry entryFor(int level, int order) {
    const serving::LevelEntry entry = serving::levelEntry(level);
    if (order < 1 || order > entry.orderCount())
        throw std::out_of_range("level " + std::to_string(level) + " has no order " +
                                std::to_string(order));
    return entry.order(order);
}

}  // namespace

// The lookup runs in the initialiser, so a bad level or order throws before any component exists.
CheckOrder::CheckOrder(int level, int order) : order_(entryFor(level, order)) {}

// Name and constructor arguments come from the same pair, which is what awake insists on.
CheckOrder& addCheckOrder(SceneObject& dropArea, int level, int order) {
    return dropArea.addAs<CheckOrder>(serving::checkName(level, order), level, order);
}

// Catches a check registered under another order's name: level 3, order 2 must be "CheckOrder3a".
void CheckOrder::awake() {
    if (type().name != order_.checkName)
        throw std::logic_error("item check for level " + std::to_string(order_.level) + " order " +
                               std::to_string(order_.order) + " registered as " + type().name +
                               ", expected " + order_.checkName);
}

void CheckOrder::onTriggerEnter2D(SceneObject& item) {
    if (!isActiveAndEnabled()) return;  // a switched-off drop area judges nothing
    const auto food = serving::foodOfTag(item.tag());
    if (!food) return;
    if (*food != order_.food) {
        if (FlightReport* report = flightReport(engine()))
            report->wrongItem(order_.level, order_.order,
                              std::string(serving::foodWord(order_.food)),
                              std::string(serving::foodWord(*food)));
        playSound(engine(), sounds::ServeWrong);
        setActive(WrongItem, true);
        invoke("over", serving::kCheckDelay);
        return;
    }
    // The same right item dragged back across the area is still one order served.
    if (served_) return;
    // Set before the delay starts, so the item crossing the area again meanwhile neither scores
    // nor schedules a second completion.
    served_ = true;
    playSound(engine(), sounds::ServeRight);
    if (!order_.logLine.empty()) engine().log().info(order_.logLine);
    invoke("complete", serving::kCheckDelay);
    const ObjectRef& shown =
        order_.success == serving::SuccessObject::CorrectItem ? CorrectItem : ServeotherOrders;
    // The pizza check shows its confirmation before the score; the others after.
    const bool showFirst = order_.complete == CompleteStep::ClosePanelAndCheckpoint;
    if (showFirst) setActive(shown, true);
    score();
    if (!showFirst) setActive(shown, true);
}

// With ScoreValue at 0 and 5 stored, OwnCounter stores and shows 1, StoredTotal stores and shows
// 6, and Mixed stores 6 but shows 1. OwnCounter thus overwrites the total that earlier orders
// left.
void CheckOrder::score() {
    Engine& e = engine();
    std::int32_t shown = 0;
    switch (order_.scoreRule) {
        case ScoreRule::OwnCounter:
            ++ScoreValue;
            e.writeSetting(keys::Score, ScoreValue);
            shown = ScoreValue;
            break;
        case ScoreRule::StoredTotal:
            e.writeSetting(keys::Score, e.readSetting(keys::Score) + 1);
            shown = e.readSetting(keys::Score);
            break;
        case ScoreRule::Mixed:
            ++ScoreValue;
            e.writeSetting(keys::Score, e.readSetting(keys::Score) + 1);
            shown = ScoreValue;
            break;
    }
    if (Text* label = ScoreText.get()) label->setText(std::to_string(shown));
}

void CheckOrder::switchOffDropArea() {
    for (TriggerArea2D* area : object().getAll<TriggerArea2D>()) area->setEnabled(false);
    setEnabled(false);  // and judge nothing a late report might still bring
}

// Runs kCheckDelay after the right item was judged, through the "complete" operation.
void CheckOrder::complete() {
    Engine& e = engine();
    auto closePanel = [this] {
        setActive(ServerPanel, false);
        setActive(Plane, true);
        setActive(Player, true);
    };
    switch (order_.complete) {
        case CompleteStep::ClosePanel:
            closePanel();
            break;
        case CompleteStep::ClosePanelAndCheckpoint:
            setActive(Checkpoint, false);
            setActive(ServerPanel, false);
            switchOffDropArea();
            setActive(Plane, true);
            setActive(Player, true);
            break;
        case CompleteStep::WinLevel:
        case CompleteStep::WinLevelAndClosePanel:
            // The key goes in with the scene request, so the next screen already sees it.
            e.loadScene(scenes::GameComplete);
            if (FlightReport* report = flightReport(e)) report->won(order_.level);
            // Winning level 3 stores 4 under the key that belongs to that win.
            e.writeSetting(levels::unlockKeyWonBy(order_.level), order_.level + 1);
            if (order_.analyticsEvent != 0) logAnalyticsEvent(e, order_.analyticsEvent);
            if (order_.complete == CompleteStep::WinLevelAndClosePanel) closePanel();
            break;
    }
}

void CheckOrder::over() {
    engine().loadScene(scenes::GameOver);
}

}  // namespace aisle
