// The scene hooks to the advertising service, and the ads' overlay on the real UI.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "monetization/ad_hooks.h"
#include "monetization/ad_overlay.h"
#include "monetization/advertising_service.h"
#include "monetization/register_types.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/install.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace aisle {
namespace {

using nlohmann::json;

// What a scene binds to OnRewardComplete or a button: it counts.
class Counter : public Component {
  public:
    // By the number given, or by one when none is.
    static void bind(Ops<Counter>& ops) {
        // A binding made without an argument hands over an empty Arg, which as<int>() turns into
        // no value, so it counts one. Bindings made with 1 and 10 add 11 together.
        ops.addRaw("bump", [](Counter& c, const Arg& by) { c.count += by.as<int>().value_or(1); });
    }
    int count = 0;
};

// Runs the advertising service with the engine's installed subsystems, so that clicks pass through
// the real input and UI. A rewarded ad lasts 5 s here and its close button comes after 2 s; the
// run() times in the tests are chosen around these two numbers.
class AdHooksTest : public ::testing::Test {
  protected:
    AdHooksTest() {
        installSubsystems(engine_);
        monetization::registerTypes(engine_);
        engine_.registerType<Counter>("Counter");
        // The trace is written as one JSON object per line, which is what adLines() parses.
        engine_.trace().setOutput(&trace_);
    }
    AdvertisingService& makeService() {
        AdvertisingService& ads =
            engine_.createObject("Ads").addAs<AdvertisingService>("AdvertisingService");
        ads.rewardedSeconds = 5;
        ads.closeButtonDelaySeconds = 2;
        return ads;
    }
    void run(double seconds) {
        // Adding a half before the cast rounds to the nearest frame, so a product that lands just
        // under a whole number does not lose one: 6 s is 360 frames.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) engine_.frame(1.0 / 60);
    }
    // (kind, placement, result) of every "ad" line so far.
    std::vector<std::string> adLines() const {
        std::vector<std::string> out;
        std::istringstream in(trace_.str());
        for (std::string line; std::getline(in, line);) {
            json j = json::parse(line);
            if (j["ev"] == "ad")
                out.push_back(j["kind"].get<std::string>() + "/" +
                              j["placement"].get<std::string>() + "/" +
                              j["result"].get<std::string>());
        }
        return out;
    }
    // Press and release are both queued before the single frame, so one frame has to see the whole
    // click.
    void click(Vec2 at) {
        Input* input = engine_.subsystem<Input>();
        input->pointerDown(at);
        input->pointerUp(at);
        engine_.frame(1.0 / 60);
    }
    // The path starts below the Ads object. A failed ASSERT leaves only this helper, so the test
    // goes on without the click.
    void clickOn(const char* path) {
        SceneObject* o = engine_.find("Ads")->find(path);
        ASSERT_NE(o, nullptr) << path;
        auto rect = screenRectOf(*o);
        ASSERT_TRUE(rect) << path;
        click(rect->center());
    }

    std::ostringstream trace_;
    Engine engine_;
};

TEST_F(AdHooksTest, AGrantedRewardRaisesOnRewardCompleteOnce) {
    makeService();
    SceneObject& shop = engine_.createObject("Shop");
    Counter& counter = shop.addAs<Counter>("Counter");
    auto& adapter = shop.addAs<RewardedAdAdapter>("RewardedAdAdapter");
    adapter.PlacementName = "Level 7 Reward";
    adapter.OnRewardComplete.add(counter, "bump", Arg(1)).add(counter, "bump", Arg(10));
    // A frame of no length lets the new objects start without using up any of the ad's time.
    engine_.frame(0);

    adapter.call(engine_.op("CallRewardedAd"));  // as the scene's button does
    // The refused press still leaves a requested and a no-fill line in the trace, and the reward
    // of the ad on screen stays as it was.
    adapter.CallRewardedAd();                    // a second press while it shows: no new ad
    run(6);
    EXPECT_EQ(counter.count, 11);  // both bindings, in order, once
    // Runs past a second full ad length, to show that the reward does not come round again.
    run(6);
    EXPECT_EQ(counter.count, 11);
    EXPECT_EQ(adLines(),
              (std::vector<std::string>{
                  "rewarded/Level 7 Reward/requested", "rewarded/Level 7 Reward/shown",
                  "rewarded/Level 7 Reward/requested", "rewarded/Level 7 Reward/no-fill",
                  "rewarded/Level 7 Reward/rewarded", "rewarded/Level 7 Reward/closed"}));
}

TEST_F(AdHooksTest, OfflineOrUnsetTheSceneDoesNotChange) {
    AdvertisingService& ads = makeService();
    // The counter sits on an object of its own, so it survives the destruction of the shop below
    // and would still show a reward raised by mistake.
    Counter& counter = engine_.createObject("Tally").addAs<Counter>("Counter");
    SceneObject& shop = engine_.createObject("Shop");
    auto& bound = shop.addAs<RewardedAdAdapter>("RewardedAdAdapter");
    bound.OnRewardComplete.add(counter, "bump");
    auto& unbound = engine_.createObject("Other").addAs<RewardedAdAdapter>("RewardedAdAdapter");
    engine_.frame(0);

    ads.fill = AdFill::Never;
    bound.CallRewardedAd();
    run(6);
    EXPECT_EQ(counter.count, 0);

    ads.fill = AdFill::Always;
    unbound.CallRewardedAd();  // no OnRewardComplete and no placement: granted, nothing happens
    run(6);
    EXPECT_EQ(counter.count, 0);
    // The adapter has no placement name, so the middle part of the line is empty.
    EXPECT_EQ(adLines().back(), "rewarded//closed");

    // An adapter gone before its reward: the reward is not raised.
    bound.CallRewardedAd();
    // The ad is already showing when its adapter goes; the 6 s that follow take it past the moment
    // of the reward.
    engine_.destroy(shop);
    run(6);
    EXPECT_EQ(counter.count, 0);
}

// The page is opened through the operation's name, as a scene's button would, and the address is
// read back from the trace's url line.
TEST_F(AdHooksTest, PrivacyButtonOpensTheServicesPage) {
    AdvertisingService& ads = makeService();
    auto& btn = engine_.createObject("Privacy").addAs<PrivacyPolicyBtn>("PrivacyPolicyBtn");
    btn.call(engine_.op("VisitWebsite"));
    std::vector<std::string> urls;
    std::istringstream in(trace_.str());
    for (std::string line; std::getline(in, line);) {
        json j = json::parse(line);
        if (j["ev"] == "url") urls.push_back(j["url"]);
    }
    EXPECT_EQ(urls, std::vector<std::string>{ads.privacyUrl});
}

// Counts requests and not ads shown: no level has been played in this test, so the service may
// turn the interstitials down, but the hook still has to ask.
TEST_F(AdHooksTest, EachLoadOfASceneWithLoadInterRequestsAnInterstitial) {
    makeService();
    engine_.registerScene("Loader", [](Engine& e) {
        e.createObject("Loader").addAs<LoadInter>("LoadInter");
        SceneObject& later = e.createObject("Later");
        later.setActive(false);
        later.addAs<LoadInter>("LoadInter");  // asks only once shown
    });
    engine_.startWith("Loader");
    engine_.frame(0);
    // The same scene again, so its hook is built anew and has to ask a second time.
    engine_.loadScene("Loader");
    engine_.frame(1.0 / 60);
    auto requests = [&] {
        std::vector<std::string> out;
        for (const std::string& l : adLines())
            if (l.ends_with("/requested")) out.push_back(l);
        return out;
    };
    // Two loads give two requests. The hidden object in each load has added none.
    EXPECT_EQ(requests(), (std::vector<std::string>(2, "interstitial/Loader is Play/requested")));
    // The first load's Later object went with its scene, so one is left to show and the count goes
    // from 2 to 3. No frame runs in between: the request comes from the activation itself.
    for (SceneObject* r : engine_.roots())
        if (r->name() == "Later") r->setActive(true);
    EXPECT_EQ(requests().size(), 3u);
}

// The three hooks are used directly and then given 6 s, so neither a late ad nor an opened page
// can slip by.
TEST_F(AdHooksTest, WithNoServiceAliveEveryHookDoesNothing) {
    SceneObject& o = engine_.createObject("Hooks");
    auto& adapter = o.addAs<RewardedAdAdapter>("RewardedAdAdapter");
    auto& privacy = o.addAs<PrivacyPolicyBtn>("PrivacyPolicyBtn");
    engine_.createObject("Loader").addAs<LoadInter>("LoadInter");
    adapter.CallRewardedAd();
    privacy.VisitWebsite();
    run(6);
    EXPECT_TRUE(adLines().empty());
    EXPECT_EQ(trace_.str().find("\"url\""), std::string::npos);
}

// A full-screen button of the scene beneath the ads.
Counter& sceneButton(Engine& e) {
    // The scene's canvas has order 100 and the ads' canvas has kAdCanvasOrder; the overlay test
    // relies on the second being drawn later.
    SceneObject& canvas = e.createObject("SceneCanvas");
    canvas.add<Canvas>(100);
    SceneObject& play = e.createObject("Play", &canvas);
    addStretchedRect(play);
    play.add<Image>(Color{});
    Counter& counter = play.addAs<Counter>("Counter");
    play.add<Button>().onClick.add(counter, "bump");
    return counter;
}

TEST_F(AdHooksTest, TheOverlayCoversTheSceneAndItsCloseButtonCloses) {
    AdvertisingService& ads = makeService();
    // Without a played level the service would refuse the interstitial and there would be no
    // overlay to test.
    ads.levelPlayed();
    engine_.registerScene("Menu", [](Engine& e) { sceneButton(e); });
    engine_.startWith("Menu");
    engine_.frame(0);
    const Vec2 middle{640, 360};
    // A click before any ad proves that the button works at this point, so the later zero can be
    // put down to the overlay.
    click(middle);
    Counter* counter = engine_.find("Play")->get<Counter>();
    EXPECT_EQ(counter->count, 1);

    ads.requestInterstitial("unityAd1");
    engine_.loadScene("Menu");  // the ad stays over the next scene
    engine_.frame(1.0 / 60);
    // Loading Menu again destroyed the old button, so the earlier pointer must not be used. The
    // new counter starts from 0.
    counter = engine_.find("Play")->get<Counter>();
    click(middle);
    EXPECT_EQ(counter->count, 0);  // the ad caught it
    std::vector<UiDrawItem> drawn = engine_.subsystem<Ui>()->drawList();
    ASSERT_FALSE(drawn.empty());
    // The list is in drawing order, so its last item is the one on top.
    EXPECT_EQ(drawn.back().canvas->sortOrder, kAdCanvasOrder);

    // The close button's delay is 2 s, and the frame after the scene load has already used a
    // little of it.
    run(2);
    ASSERT_TRUE(ads.closeButtonShown());
    clickOn("Overlay/Interstitial/Close");
    EXPECT_EQ(ads.showing(), AdvertisingService::Showing::Nothing);
    // The same point as before: once the ad is closed the click gets through to the scene.
    click(middle);
    EXPECT_EQ(counter->count, 1);
}

TEST_F(AdHooksTest, ARewardedAdClosedEarlyByItsButtonGrantsNothing) {
    makeService();
    SceneObject& shop = engine_.createObject("Shop");
    Counter& counter = shop.addAs<Counter>("Counter");
    auto& adapter = shop.addAs<RewardedAdAdapter>("RewardedAdAdapter");
    adapter.OnRewardComplete.add(counter, "bump");
    engine_.frame(0);
    adapter.CallRewardedAd();
    // 3 s lies between the close button's 2 s and the reward's 5 s. The 6 s after the click would
    // bring the reward if closing had left the countdown running.
    run(3);
    clickOn("Overlay/Rewarded/Close");
    run(6);
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(adLines().back(), "rewarded//closed");
}

}  // namespace
}  // namespace aisle
