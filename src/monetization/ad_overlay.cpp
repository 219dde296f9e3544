#include "monetization/ad_overlay.h"

#include <string>

#include "platform/engine.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace aisle {

namespace {

constexpr Color kShade{0.05f, 0.07f, 0.12f, 0.92f};

SceneObject& panel(Engine& e, SceneObject& parent, const char* name, const char* title) {
    SceneObject& p = e.createObject(name, &parent);
    p.setActive(false);
    e.createObject("Background", &p).add<Image>(kShade);
    e.createObject("Title", &p).add<Text>(title);
    return p;
}

SceneObject& closeButton(Engine& e, SceneObject& parent) {
    SceneObject& close = e.createObject("Close", &parent);
    close.add<Text>("Close");
    return close;
}

void show(const ObjectRef& ref, bool on) {
    if (SceneObject* o = ref.get()) o->setActive(on);
}

std::string countdownText(int secondsLeft) {
    return "Reward in " + std::to_string(secondsLeft < 0 ? 0 : secondsLeft);
}

}  // namespace

SceneAdOverlay::SceneAdOverlay(AdvertisingService& service) {
    Engine& e = service.engine();
    SceneObject& root = service.object();

    SceneObject& inter = panel(e, root, "Interstitial", "Advertisement");
    SceneObject& interClose = closeButton(e, inter);
    interClose.setActive(false);
    interstitial_ = inter.ref();
    interstitialClose_ = interClose.ref();

    SceneObject& reward = panel(e, root, "Rewarded", "Watch to the end to earn your reward");
    SceneObject& count = e.createObject("Countdown", &reward);
    count.add<Text>(countdownText(0));
    closeButton(e, reward);
    rewarded_ = reward.ref();
    countdown_ = count.ref();
}

void SceneAdOverlay::showInterstitial(std::string_view) {
    show(interstitialClose_, false);
    show(interstitial_, true);
}

void SceneAdOverlay::showCloseButton() {
    show(interstitialClose_, true);
}

void SceneAdOverlay::showRewarded(std::string_view, int secondsLeft) {
    setCountdown(secondsLeft);
    show(rewarded_, true);
}

void SceneAdOverlay::setCountdown(int secondsLeft) {
    if (SceneObject* o = countdown_.get())
        if (Text* t = o->get<Text>()) t->setText(countdownText(secondsLeft));
}

void SceneAdOverlay::hide() {
    show(interstitial_, false);
    show(rewarded_, false);
}

}  // namespace aisle
