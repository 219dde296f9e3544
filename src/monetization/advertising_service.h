#pragma once
// The advertising service the game calls: interstitials, rewarded ads, the medium rectangle and
// the privacy page. Our own local implementation, no network: ads are overlays drawn over the
// current scene while it goes on. One per engine, reached through engine.service<>(); it
// survives scene loads. Every request returns at once; the game never waits for an ad.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/engine.h"

namespace aisle {

// Whether an ad is there to be shown: always, or never (to play as if offline).
enum class AdFill { Always, Never };
std::optional<AdFill> parseAdFill(std::string_view word);  // "always" | "never"
std::string_view adFillName(AdFill fill);

// Service settings that come from outside the scenes (the command line); they win over the
// scene's values when the service wakes.
class AdSettings final : public Subsystem {
  public:
    std::optional<AdFill> fill;
};

// What runs when a reward is granted: an operation of the requester, held by handle, so a
// requester that is gone is skipped instead of called.
class RewardAction {
  public:
    RewardAction() = default;
    template <class T>
    requires std::is_base_of_v<Component, T> RewardAction(T& target, void (T::*fn)())
        : target_(target.ref()), run_([fn](Component& c) { (static_cast<T&>(c).*fn)(); }) {}
    // One of the target's named operations (as buttons and delayed calls name them). An
    // operation the type does not have is a programming error and throws std::logic_error.
    static RewardAction named(Component& target, std::string_view op, Arg arg = {});

    // Runs it when the target is still alive; false when it is gone (or the action is empty).
    bool run() const;
    bool alive() const;

  private:
    Ref<Component> target_;
    std::function<void(Component&)> run_;
};

// How an ad looks: the service says what to show, the overlay draws it.
class AdOverlay {
  public:
    virtual ~AdOverlay() = default;
    virtual void showInterstitial(std::string_view placement) = 0;
    virtual void showCloseButton() = 0;
    virtual void showRewarded(std::string_view placement, int secondsLeft) = 0;
    virtual void setCountdown(int secondsLeft) = 0;
    virtual void hide() = 0;
    // A player asked for a rewarded ad and there is none to show: say so until they close it.
    virtual void showNoAd() {}
    virtual void hideNoAd() {}
};

class AdvertisingService : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    static void bind(Ops<AdvertisingService>& ops) {
        ops.add("closeAd", &AdvertisingService::closeAd);
        ops.add("closeNoAd", &AdvertisingService::closeNoAd);
    }

    // The overlay made of scene objects under the service's own object.
    AdvertisingService();
    explicit AdvertisingService(std::unique_ptr<AdOverlay> overlay);
    ~AdvertisingService() override;

    // --- settings (real seconds: a paused game must not freeze an ad) ---------------------
    AdFill fill = AdFill::Always;
    double interstitialGapSeconds = 60;  // from one interstitial shown to the next
    double closeButtonDelaySeconds = 2;  // an interstitial's close button appears after this
    double rewardedSeconds = 5;          // a rewarded ad's countdown
    std::string privacyUrl = "https://aisle-service.example/privacy";
    // Requested by the result screens: once one comes in, a level has been played and
    // interstitials may be shown. None is shown before.
    std::vector<std::string> levelEndPlacements{"unityAd1", "unityAd10", "unityAd20"};

    // --- what the game calls ----------------------------------------------------------------
    void requestInterstitial(std::string_view placement);
    // The action runs at most once, on the main thread, and only when the reward is granted.
    void requestRewardedAd(RewardAction rewardAction, std::string_view placement);
    void hideMediumRectangle();
    void openPrivacyPage();

    // For a caller that knows better than the placements that a level was played.
    void levelPlayed() { levelPlayed_ = true; }

    // The overlay's close button. An interstitial closes once its button is shown; a rewarded ad
    // closed before its countdown ends grants nothing.
    void closeAd();
    // The OK of the notice that no rewarded ad was there to show.
    void closeNoAd();

    // --- what is on screen (for tests and the overlay) --------------------------------------
    enum class Showing { Nothing, Interstitial, Rewarded };
    Showing showing() const { return showing_; }
    const std::string& showingPlacement() const { return placement_; }
    bool closeButtonShown() const { return closeShown_; }
    bool isInstance() const { return !duplicate_; }

  protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

  private:
    void trace(std::string_view kind, std::string_view placement, std::string_view result,
               nlohmann::json extra = nlohmann::json::object());
    double now() const;
    void finish();  // takes the ad off the screen
    void grantReward();

    std::unique_ptr<AdOverlay> overlay_;
    Showing showing_ = Showing::Nothing;
    std::string placement_;
    RewardAction reward_;
    double shownAt_ = 0;
    double lastInterstitialAt_ = 0;
    bool interstitialShownBefore_ = false;
    bool closeShown_ = false;
    int countdownShown_ = -1;
    bool levelPlayed_ = false;
    bool duplicate_ = false;
};

// The one live service, or null (then a request simply does nothing).
inline AdvertisingService* advertising(Engine& engine) {
    return engine.service<AdvertisingService>();
}

}  // namespace aisle
