/*
 * Builds the three panels once, in the constructor, and afterwards only switches them on and off
 * and rewrites the countdown text. The objects live in the scene tree under the service; this
 * class keeps handles and resolves them at each use. A press on a button does not touch the panels
 * directly: it calls a named operation of the service, which then calls hide() or hideNoAd() here.
 */
#include "monetization/ad_overlay.h"

#include <string>

#include "platform/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace aisle {

namespace {

constexpr Color kShade{0.05f, 0.07f, 0.12f, 0.94f};
constexpr Color kButton{0.95f, 0.95f, 0.95f, 1};
constexpr Color kButtonText{0.1f, 0.1f, 0.1f, 1};

// A full-screen panel: no rectangle of its own, so it covers the canvas; its image catches
// every press.
SceneObject& panel(Engine& e, SceneObject& parent, const char* name) {
    SceneObject& p = e.createObject(name, &parent);
    // Switched off at once, so a panel stays hidden until one of the show calls.
    p.setActive(false);
    p.add<Image>(kShade);
    return p;
}

Text& label(Engine& e, SceneObject& parent, const char* name, std::string text, Vec2 anchor,
            Vec2 size, float fontSize) {
    SceneObject& o = e.createObject(name, &parent);
    addRect(o, anchor, {0, 0}, size);
    Text& t = o.add<Text>(std::move(text));
    t.fontSize = fontSize;
    return t;
}

// Top-right, where players look for it.
SceneObject& closeButton(Engine& e, SceneObject& parent, AdvertisingService& service,
                         const char* op = "closeAd", const char* caption = "Close") {
    SceneObject& close = e.createObject("Close", &parent);
    // The negative offset moves the button inward from the corner it is anchored to.
    addRect(close, {1, 1}, {-32, -32}, {180, 72});
    close.add<Image>(kButton);
    // Bound by name, so op has to be one that the service registers in its bind().
    close.add<Button>().onClick.add(service, op);
    SceneObject& label = e.createObject("Label", &close);
    Text& t = label.add<Text>(caption);
    t.color = kButtonText;
    t.fontSize = 32;
    return close;
}

void show(const ObjectRef& ref, bool on) {
    setActive(ref, on);
}

std::string countdownText(int secondsLeft) {
    // Negative seconds count as 0, so -1 gives "Reward in 0".
    return "Reward in " + std::to_string(secondsLeft < 0 ? 0 : secondsLeft);
}

}  // namespace

SceneAdOverlay::SceneAdOverlay(AdvertisingService& service) {
    Engine& e = service.engine();
    SceneObject& overlay = e.createObject("Overlay", &service.object());
    overlay.add<Canvas>(kAdCanvasOrder);

    SceneObject& inter = panel(e, overlay, "Interstitial");
    label(e, inter, "Title", "Advertisement", {0.5f, 0.7f}, {1000, 90}, 56);
    label(e, inter, "Message", "Aisle Service will be right back", {0.5f, 0.5f}, {1000, 60}, 32);
    SceneObject& interClose = closeButton(e, inter, service);
    // The button has its own active flag, so showing the panel does not bring it up.
    interClose.setActive(false);
    interstitial_ = inter.ref();
    interstitialClose_ = interClose.ref();

    SceneObject& reward = panel(e, overlay, "Rewarded");
    label(e, reward, "Title", "Watch to the end to earn your reward", {0.5f, 0.7f}, {1000, 90}, 44);
    Text& count = label(e, reward, "Countdown", countdownText(0), {0.5f, 0.5f}, {600, 80}, 48);
    closeButton(e, reward, service);
    rewarded_ = reward.ref();
    countdown_ = count.object().ref();

    SceneObject& none = panel(e, overlay, "NoAd");
    label(e, none, "Title", "No ad to show right now", {0.5f, 0.7f}, {1000, 90}, 56);
    label(e, none, "Message", "Check your connection and try again later.", {0.5f, 0.5f},
          {1000, 60}, 32);
    // This notice is not an ad to the service, whose closeAd() returns early while nothing is
    // showing, so the button needs an operation of its own.
    closeButton(e, none, service, "closeNoAd", "OK");
    noAd_ = none.ref();
}

void SceneAdOverlay::showNoAd() {
    show(noAd_, true);
}

void SceneAdOverlay::hideNoAd() {
    show(noAd_, false);
}

void SceneAdOverlay::showInterstitial(std::string_view) {
    // hide() switches off the panel but not this button, so it may still be on from the previous
    // interstitial.
    show(interstitialClose_, false);
    show(interstitial_, true);
}

void SceneAdOverlay::showCloseButton() {
    show(interstitialClose_, true);
}

void SceneAdOverlay::showRewarded(std::string_view, int secondsLeft) {
    // The text is set first, so the panel does not come up with the last ad's number.
    setCountdown(secondsLeft);
    show(rewarded_, true);
}

void SceneAdOverlay::setCountdown(int secondsLeft) {
    if (SceneObject* o = countdown_.get())
        if (Text* t = o->get<Text>()) t->setText(countdownText(secondsLeft));
}

void SceneAdOverlay::hide() {
    // Both ad panels go off, whichever was up; the no-ad notice stays until hideNoAd().
    show(interstitial_, false);
    show(rewarded_, false);
}

}  // namespace aisle
