// The local advertising service: what is shown, when rewards run, pacing and fill.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "monetization/advertising_service.h"
#include "monetization/register_types.h"
#include "platform/engine.h"
#include "platform/ui/text.h"

namespace aisle {
namespace {

using nlohmann::json;

// Something that asks for a rewarded ad and counts its rewards.
class Requester : public Component {
  public:
    // Gives the method a name, so that RewardAction::named can find it by text.
    static void bind(Ops<Requester>& ops) { ops.add("unlock", &Requester::unlock); }
    // The count is kept outside the component, so it can still be read after the requester has
    // been destroyed.
    explicit Requester(int* hits) : hits_(hits) {}
    void grant() { ++*hits_; }
    void unlock(int level) { *hits_ += level; }

  private:
    int* hits_;
};

// One "ad" trace line, shortened.
struct AdLine {
    std::string kind, placement, result;
    // Memberwise equality lets whole lists be compared, and the stream operator makes a mismatch
    // readable in the test's output.
    friend bool operator==(const AdLine&, const AdLine&) = default;
    friend std::ostream& operator<<(std::ostream& os, const AdLine& l) {
        return os << l.kind << "/" << l.placement << "/" << l.result;
    }
};
using AdLines = std::vector<AdLine>;

// The times set in makeService() are what the tests count with: a 30 s gap between interstitials,
// a close button after 2 s and a reward after 5 s. Trace lines are read through adLines(), which
// also fills the list that textsOf() searches.
class AdvertisingTest : public ::testing::Test {
  protected:
    // config() runs while engine_ is being built and stores into launcher_. That works because
    // launcher_ is declared before engine_; declared after it, its nullptr initialiser would wipe
    // the pointer out again.
    AdvertisingTest() : engine_(config()) {
        monetization::registerTypes(engine_);
        engine_.registerType<Requester>("Requester");
        engine_.registerType<Text>("Text");
        engine_.trace().setOutput(&trace_);
    }
    EngineConfig config() {
        EngineConfig c;
        auto launcher = std::make_unique<RecordingUrlLauncher>();
        // The plain pointer is taken before the launcher is moved into the configuration, so the
        // tests can still look at what was opened.
        launcher_ = launcher.get();
        c.urlLauncher = std::move(launcher);
        return c;
    }

    AdvertisingService& makeService() {
        SceneObject& o = engine_.createObject("Ads");
        AdvertisingService& ads = o.addAs<AdvertisingService>("AdvertisingService");
        ads.interstitialGapSeconds = 30;
        ads.closeButtonDelaySeconds = 2;
        ads.rewardedSeconds = 5;
        // Starts the service without moving its clock, so the tests measure from zero.
        engine_.frame(0);
        return ads;
    }
    Requester& makeRequester(const char* name = "Shop") {
        return engine_.createObject(name).addAs<Requester>("Requester", &hits_);
    }
    void run(double seconds) {
        // Steps at 60 frames a second, rounded to the nearest frame: 4.5 s is 270 frames and 0.6 s
        // is 36.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) engine_.frame(1.0 / 60);
    }
    // The service's lines since the last call.
    AdLines adLines() {
        AdLines out;
        // Starts at the point where the last call stopped, so a test can check the lines of one
        // step without those before it.
        std::istringstream in(trace_.str().substr(read_));
        read_ = trace_.str().size();
        for (std::string line; std::getline(in, line);) {
            json j = json::parse(line);
            if (j["ev"] == "ad") out.push_back({j["kind"], j["placement"], j["result"]});
            // Every parsed line is kept, whatever its kind, and the list grows over the whole
            // test. textsOf() and the searches for reasons see a line only after adLines() has
            // read it.
            last_.push_back(j);
        }
        return out;
    }
    bool panelShown(AdvertisingService& ads, const char* path) {
        // A panel that does not exist counts as not shown, so the tests can ask before the overlay
        // has been built.
        SceneObject* o = ads.object().find(std::string("Overlay/") + path);
        return o && o->activeInHierarchy();
    }
    std::vector<std::string> textsOf(const std::string& path) {
        std::vector<std::string> out;
        for (const json& j : last_)
            if (j["ev"] == "text" && j["path"] == path) out.push_back(j["text"]);
        return out;
    }

    std::ostringstream trace_;
    std::size_t read_ = 0;
    std::vector<json> last_;
    RecordingUrlLauncher* launcher_ = nullptr;
    Engine engine_;
    int hits_ = 0;
};

struct GrantCase {
    const char* name;
    double timeScale;  // a paused game must not freeze the ad
};

class RewardGrantTest : public AdvertisingTest, public ::testing::WithParamInterface<GrantCase> {};

// 4.5 s stops short of the 5 s countdown, and the next 0.6 s takes it to 5.1 s. The paused case
// runs the same frames at time scale 0, so the countdown must follow real time.
TEST_P(RewardGrantTest, AGrantedRewardRunsOnceAfterTheCountdown) {
    AdvertisingService& ads = makeService();
    Requester& shop = makeRequester();
    engine_.setTimeScale(GetParam().timeScale);
    ads.requestRewardedAd(RewardAction(shop, &Requester::grant), "Level 3 Reward");
    EXPECT_TRUE(panelShown(ads, "Rewarded"));
    run(4.5);
    EXPECT_EQ(hits_, 0);
    run(0.6);
    EXPECT_EQ(hits_, 1);
    EXPECT_FALSE(panelShown(ads, "Rewarded"));
    // The ad has already closed by itself. Closing again must neither repeat the reward nor write
    // a second closed line.
    ads.closeAd();
    run(10);
    EXPECT_EQ(hits_, 1);
    EXPECT_EQ(adLines(), (AdLines{{"rewarded", "Level 3 Reward", "requested"},
                                  {"rewarded", "Level 3 Reward", "shown"},
                                  {"rewarded", "Level 3 Reward", "rewarded"},
                                  {"rewarded", "Level 3 Reward", "closed"}}));
    // Relies on the adLines() call just above to have read the trace. Some 300 frames give five
    // lines, so the text is traced when it changes and not on each frame, and it does not get down
    // to 0.
    EXPECT_EQ(textsOf("Ads/Overlay/Rewarded/Countdown"),
              (std::vector<std::string>{"Reward in 5", "Reward in 4", "Reward in 3", "Reward in 2",
                                        "Reward in 1"}));
}

INSTANTIATE_TEST_SUITE_P(Scales, RewardGrantTest,
                         ::testing::Values(GrantCase{"Running", 1.0}, GrantCase{"Paused", 0.0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdvertisingTest, ARewardedAdClosedEarlyGrantsNothing) {
    AdvertisingService& ads = makeService();
    Requester& shop = makeRequester();
    ads.requestRewardedAd(RewardAction::named(shop, "unlock", Arg(4)), "Level 4 Reward");
    // Just short of the reward at 5 s, the latest point at which closing early still has to cost
    // the player the reward.
    run(4.9);
    ASSERT_TRUE(panelShown(ads, "Rewarded/Close"));
    ads.call(engine_.op("closeAd"));  // the Close button's operation
    // Long enough for the old countdown to have ended, had closing not stopped it.
    run(10);
    EXPECT_EQ(hits_, 0);
    EXPECT_FALSE(panelShown(ads, "Rewarded"));
    EXPECT_EQ(ads.showing(), AdvertisingService::Showing::Nothing);
    EXPECT_EQ(adLines(), (AdLines{{"rewarded", "Level 4 Reward", "requested"},
                                  {"rewarded", "Level 4 Reward", "shown"},
                                  {"rewarded", "Level 4 Reward", "closed"}}));

    // The next request is a new one with its own action.
    ads.requestRewardedAd(RewardAction::named(shop, "unlock", Arg(4)), "Level 4 Reward");
    // Only this second ad runs to its end, so the count is 4; had the first action survived as
    // well, it would be 8.
    run(5.1);
    EXPECT_EQ(hits_, 4);
}

// The name is misspelled on purpose. The error comes when the action is made, not seconds later
// when the reward falls due.
TEST_F(AdvertisingTest, ANamedRewardActionMustExist) {
    Requester& shop = makeRequester();
    EXPECT_THROW(RewardAction::named(shop, "unlcok"), std::logic_error);
}

struct NoFillCase {
    const char* name;
    bool fromCommandLine;  // through the engine's AdSettings instead of the scene's field
};

class NoFillTest : public AdvertisingTest, public ::testing::WithParamInterface<NoFillCase> {};

TEST_P(NoFillTest, NothingIsShownAndTheRewardNeverRuns) {
    // The engine-wide setting is added before the service is made, while the scene's own field can
    // be set only afterwards.
    if (GetParam().fromCommandLine) engine_.addSubsystem<AdSettings>().fill = AdFill::Never;
    AdvertisingService& ads = makeService();
    if (!GetParam().fromCommandLine) ads.fill = AdFill::Never;
    Requester& shop = makeRequester();
    // Takes away the other ground for refusing an interstitial, that no level has been played yet,
    // so that the fill setting alone is tested.
    ads.levelPlayed();
    ads.requestInterstitial("unityAd1");
    ads.requestRewardedAd(RewardAction(shop, &Requester::grant), "Level 2 Reward");
    EXPECT_FALSE(panelShown(ads, "Interstitial"));
    EXPECT_FALSE(panelShown(ads, "Rewarded"));
    // Well past the 5 s of a rewarded ad, so a reward that was merely delayed would be noticed.
    run(20);
    EXPECT_EQ(hits_, 0);
    EXPECT_EQ(adLines(), (AdLines{{"interstitial", "unityAd1", "requested"},
                                  {"interstitial", "unityAd1", "no-fill"},
                                  {"rewarded", "Level 2 Reward", "requested"},
                                  {"rewarded", "Level 2 Reward", "no-fill"}}));
}

INSTANTIATE_TEST_SUITE_P(Ways, NoFillTest,
                         ::testing::Values(NoFillCase{"SceneSetting", false},
                                           NoFillCase{"CommandLine", true}),
                         [](const auto& p) { return std::string(p.param.name); });

// Walks one service through each ground for refusal in turn and checks the results and reasons
// together at the end, so each step depends on the clock and the state left by those before it.
TEST_F(AdvertisingTest, InterstitialsWaitForAPlayedLevelAndKeepTheirGap) {
    AdvertisingService& ads = makeService();
    ads.requestInterstitial("levelSelection");  // before any level: nothing
    ads.requestInterstitial("Loader is Play");
    EXPECT_FALSE(panelShown(ads, "Interstitial"));

    // levelPlayed() is not called here: a request from this placement is itself taken as proof of
    // a played level.
    ads.requestInterstitial("unityAd1");  // a result screen: a level has been played
    EXPECT_TRUE(panelShown(ads, "Interstitial"));
    EXPECT_FALSE(panelShown(ads, "Interstitial/Close"));
    ads.closeAd();  // no close button yet
    EXPECT_EQ(ads.showing(), AdvertisingService::Showing::Interstitial);
    ads.requestInterstitial("levelSelection");  // one at a time
    // 123 frames, just over the 2 s after which the close button comes.
    run(2.05);
    EXPECT_TRUE(panelShown(ads, "Interstitial/Close"));
    ads.closeAd();
    EXPECT_FALSE(panelShown(ads, "Interstitial"));

    run(20);
    ads.requestInterstitial("levelSelection");  // 22 s after the last one: too soon
    run(8);
    // The gap is counted from when the last ad was shown: 2.05 + 20 + 8 gives 30.05 s. Counted
    // from when it was closed it would be 28 s, and this request would be refused.
    ads.requestInterstitial("levelSelection");  // 30 s: shown
    EXPECT_TRUE(panelShown(ads, "Interstitial"));

    AdLines seen = adLines();
    std::vector<std::string> results;
    // Request lines are left out since one comes with each call; what remains is how each call
    // ended, along with the one closing.
    for (const AdLine& l : seen)
        if (l.result != "requested") results.push_back(l.placement + ":" + l.result);
    EXPECT_EQ(results, (std::vector<std::string>{"levelSelection:no-fill", "Loader is Play:no-fill",
                                                 "unityAd1:shown", "levelSelection:no-fill",
                                                 "unityAd1:closed", "levelSelection:no-fill",
                                                 "levelSelection:shown"}));
    // Only refusals carry a reason here, so the four entries match the four no-fill results in
    // order.
    std::vector<std::string> reasons;
    for (const json& j : last_)
        if (j["ev"] == "ad" && j.contains("reason")) reasons.push_back(j["reason"]);
    EXPECT_EQ(reasons, (std::vector<std::string>{"first-level", "first-level", "busy", "pacing"}));
}

// Here the requester belongs to a scene and leaves with it while the ad is still showing, so the
// pending action outlives the object it was made for.
TEST_F(AdvertisingTest, TheRewardOfADestroyedRequesterIsNotRun) {
    AdvertisingService& ads = makeService();
    engine_.registerScene(
        "Shop", [&](Engine& e) { e.createObject("Shop").addAs<Requester>("Requester", &hits_); });
    engine_.registerScene("Other", [](Engine& e) { e.createObject("Other"); });
    engine_.startWith("Shop");
    engine_.frame(1.0 / 60);
    // This pointer is good only until the next scene replaces Shop; after that the test looks at
    // the counter in the fixture instead.
    Requester* shop = engine_.find("Shop")->get<Requester>();
    ads.requestRewardedAd(RewardAction(*shop, &Requester::grant), "Level 5 Reward");
    engine_.loadScene("Other");  // the requester goes, the service and its overlay stay
    run(1);
    EXPECT_EQ(engine_.find("Shop"), nullptr);
    EXPECT_TRUE(panelShown(ads, "Rewarded"));
    // Together with the second before it this makes 6 s, past the reward at 5 s.
    run(5);
    EXPECT_EQ(hits_, 0);
    // Called for its side effect: it reads the new trace lines into the list searched below.
    adLines();
    // Starts as true so that the test also fails if no rewarded line was written at all. The
    // service is expected to write one and mark it as not delivered.
    bool delivered = true;
    for (const json& j : last_)
        if (j["ev"] == "ad" && j["result"] == "rewarded") delivered = j["delivered"];
    EXPECT_FALSE(delivered);
}

TEST_F(AdvertisingTest, RequestsWithNoServiceAliveDoNothing) {
    EXPECT_EQ(advertising(engine_), nullptr);
    AdvertisingService& ads = makeService();
    EXPECT_EQ(advertising(engine_), &ads);
    engine_.destroy(ads.object());
    // A few frames let the destruction take effect before the service is looked up again.
    run(0.1);
    EXPECT_EQ(advertising(engine_), nullptr);
    // This is how callers are meant to ask: the lookup comes first, and a null result skips the
    // request.
    if (AdvertisingService* gone = advertising(engine_)) gone->requestInterstitial("unityAd1");
    EXPECT_TRUE(adLines().empty());
}

TEST_F(AdvertisingTest, ASecondServiceRemovesItself) {
    AdvertisingService& first = makeService();
    // Leaves a mark on the first service. The interstitial at the end is shown only if this state
    // has survived the newcomer.
    first.levelPlayed();
    SceneObject& again = engine_.createObject("Ads");
    AdvertisingService& second = again.addAs<AdvertisingService>("AdvertisingService");
    // Holds as soon as the component is added; the object itself is gone only after some frames.
    EXPECT_FALSE(second.isInstance());
    run(0.1);
    EXPECT_EQ(advertising(engine_), &first);
    int services = 0;
    // Searches all objects, as the lookup alone would not reveal a second service left lying
    // about.
    engine_.forEachObject(
        [&](SceneObject& o) { services += o.get<AdvertisingService>() != nullptr; });
    EXPECT_EQ(services, 1);
    first.requestInterstitial("unityAd1");
    EXPECT_EQ(first.showing(), AdvertisingService::Showing::Interstitial);
}

// Covers the two calls that show no panel, using the launcher's count to tell an opened page from
// one merely asked for.
TEST_F(AdvertisingTest, PrivacyPageAndMediumRectangle) {
    AdvertisingService& ads = makeService();
    ads.openPrivacyPage();
    ads.hideMediumRectangle();
    EXPECT_EQ(launcher_->last, "https://aisle-service.example/privacy");
    EXPECT_EQ(launcher_->count, 1);
    EXPECT_EQ(adLines(), (AdLines{{"privacy", "", "requested"},
                                  {"privacy", "", "shown"},
                                  {"hide-mrec", "", "requested"}}));

    ads.privacyUrl = "javascript:alert(1)";  // a bad address is refused, not launched
    ads.openPrivacyPage();
    EXPECT_EQ(launcher_->count, 1);
    // The request is still traced, but with no shown line after it.
    EXPECT_EQ(adLines(), (AdLines{{"privacy", "", "requested"}}));
}

}  // namespace
}  // namespace aisle
