#include "flow/result_screens.h"

#include <limits>
#include <string>

#include "flow/keys.h"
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

void ResultScreen::Levels() {
    if (SceneObject* o = loading.get()) o->setActive(true);
    invoke("loadlevel", 5);
    if (auto* ads = engine().service<AdvertisingService>()) ads->hideMediumRectangle();
}

void ResultScreen::goHome() {
    if (SceneObject* o = loading.get()) o->setActive(true);
    invoke("loadhome", 5);
    if (auto* ads = engine().service<AdvertisingService>()) ads->hideMediumRectangle();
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
    updatescore();
    showScore(ScoreText, e.readSetting(keys::TotalScore));
}

void GameComplete::updatescore() {
    engine().writeSetting(keys::TotalScore, engine().readSetting(keys::Score));
}

void GameOver::start() {
    Engine& e = engine();
    playSound(e, sounds::GameOver);
    const std::int32_t seen = e.readSetting(keys::unityAd1);
    e.writeSetting(keys::unityAd1, bumped(seen));
    if (auto* ads = e.service<AdvertisingService>())
        ads->requestInterstitial(seen % 2 == 0 ? "unityAd10" : "unityAd20");
    if (Text* t = ScoreText.get()) t->setText("0");
}

}  // namespace aisle
