/*
 * Runs the two result screens and the ways on from them. Each start plays its sound, raises the
 * shared unityAd1 counter, requests an interstitial, fills its labels and offers a flight. Every
 * way on goes through leaveBehindOverlay, which schedules one of the load operations by name. The
 * stored level index says which flight was played, and playFlight changes it before the gameplay
 * scene loads.
 */
#include "flow/result_screens.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "flow/flight_report.h"
#include "flow/flow_sounds.h"
#include "flow/keys.h"
#include "flow/stars.h"
#include "monetization/advertising_service.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui/text.h"

namespace aisle {

namespace {
// The counter only ever grows; a damaged value at the top stays there instead of wrapping.
std::int32_t bumped(std::int32_t v) {
    return v == std::numeric_limits<std::int32_t>::max() ? v : v + 1;
}

void showScore(const Ref<Text>& label, std::int32_t value) {
    if (Text* t = label.get()) t->setText(std::to_string(value));
}
}  // namespace

void ResultScreen::leaveBehindOverlay(const char* load) {
    if (SceneObject* o = loading.get()) o->setActive(true);
    // The name must be one that bindShared registers, since the load runs by name after the delay.
    invoke(load, 5);
    if (auto* ads = engine().service<AdvertisingService>()) ads->hideMediumRectangle();
}

void ResultScreen::Levels() {
    leaveBehindOverlay("loadlevel");
}

void ResultScreen::goHome() {
    leaveBehindOverlay("loadhome");
}

void ResultScreen::playFlight(int number) {
    // Checked again here because the operation can be run without the button: after flight 15,
    // Nextflight asks for 16 and nothing happens.
    if (!levels::validNumber(number) || !levels::isUnlocked(engine().settings(), number)) return;
    engine().writeSetting(keys::Levelnumber, levels::indexOf(number));
    leaveBehindOverlay("loadgame");
}

int ResultScreen::flightPlayed() const {
    const std::int32_t index = engine().readSetting(keys::Levelnumber);
    // Index 4 gives flight 5; -1 or 15 gives 0, which playFlight and offerFlight both turn down.
    return levels::validIndex(index) ? levels::numberOf(index) : 0;
}

void ResultScreen::offerFlight(int number) {
    const bool open =
        levels::validNumber(number) && levels::isUnlocked(engine().settings(), number);
    // Set in both cases, so a flight that is not open hides the button.
    if (SceneObject* o = flightButton.get()) o->setActive(open);
}

void ResultScreen::loadgame() {
    engine().loadScene(scenes::GamePlay);
}

void ResultScreen::loadlevel() {
    engine().loadScene(scenes::LevelSelection);
}

void ResultScreen::loadhome() {
    engine().loadScene(scenes::MainMenu);
}

void GameComplete::start() {
    Engine& e = engine();
    playSound(e, sounds::LevelComplete);
    e.writeSetting(keys::unityAd1, bumped(e.readSetting(keys::unityAd1)));
    if (auto* ads = e.service<AdvertisingService>()) ads->requestInterstitial("unityAd1");
    // Must come before the label is filled, because it copies Score into the TotalScore that the
    // label reads.
    updatescore();
    showScore(ScoreText, e.readSetting(keys::TotalScore));
    const int flight = flightPlayed();
    offerFlight(flight == 0 ? 0 : flight + 1);
    const FlightReport* report = flightReport(e);
    // Without a report of a win, the best, star and time labels stay as the scene made them.
    if (report && report->last().outcome == FlightReport::Outcome::Won) {
        const FlightReport::Result& r = report->last();
        if (Text* t = BestText.get())
            t->setText("Best for flight " + std::to_string(r.level) + ": " +
                       stars::row(stars::best(e, r.level)));
        startSequence(countUp(r.stars, r.secondsLeft));
    }
}

Task GameComplete::countUp(int earned, float secondsLeft) {
    // One star after another, the time left counting up beside them.
    const int secs = static_cast<int>(std::floor(std::max(0.f, secondsLeft)));
    // With 3 stars and 56 s left the time label steps through 0, 18, 37 and 56 while the stars
    // fill from none to three. The max keeps a result of 0 stars from dividing by zero.
    for (int shown = 0; shown <= earned; ++shown) {
        if (Text* t = StarsText.get()) t->setText(stars::row(shown));
        if (Text* t = TimeLeftText.get())
            t->setText("Time left: " + std::to_string(secs * shown / std::max(1, earned)) + " s");
        // No wait follows the last star, so 3 stars take three waits, 1.05 s at the default step.
        if (shown < earned) co_await waitSeconds(starStep);
    }
}

void GameComplete::Nextflight() {
    const int flight = flightPlayed();
    if (flight != 0) playFlight(flight + 1);
}

void GameOver::Retry() {
    playFlight(flightPlayed());
}

void GameComplete::updatescore() {
    engine().writeSetting(keys::TotalScore, engine().readSetting(keys::Score));
}

void GameOver::start() {
    Engine& e = engine();
    playSound(e, sounds::GameOver);
    // Kept from before the increment, because its parity picks the placement: 4 gives "unityAd10",
    // 5 gives "unityAd20". GameComplete raises the same counter, so wins shift the alternation
    // too.
    const std::int32_t seen = e.readSetting(keys::unityAd1);
    e.writeSetting(keys::unityAd1, bumped(seen));
    if (auto* ads = e.service<AdvertisingService>())
        ads->requestInterstitial(seen % 2 == 0 ? "unityAd10" : "unityAd20");
    if (Text* t = ScoreText.get()) t->setText("0");
    offerFlight(flightPlayed());
    if (Text* t = Reason.get()) {
        const FlightReport* report = flightReport(e);
        // A missing report becomes a default result, so the label is still set.
        t->setText(lossLine(report ? report->last() : FlightReport::Result{}));
    }
}

}  // namespace aisle
