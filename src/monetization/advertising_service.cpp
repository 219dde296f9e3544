/*
 * Runs one ad at a time as a small state machine. A granted request moves showing_ from Nothing to
 * Interstitial or Rewarded, update() advances the ad against unscaled time, and closeAd() or
 * grantReward() returns to Nothing through finish(). A refused request leaves showing_ alone and
 * is traced with its reason. awake() has to come before the requests, since it settles which
 * instance serves and creates the overlay if none was passed in.
 */
#include "monetization/advertising_service.h"

#include <cmath>
#include <stdexcept>

#include "monetization/ad_overlay.h"

namespace aisle {

std::optional<AdFill> parseAdFill(std::string_view word) {
    if (word == "always") return AdFill::Always;
    if (word == "never") return AdFill::Never;
    return std::nullopt;
}

std::string_view adFillName(AdFill fill) {
    return fill == AdFill::Never ? "never" : "always";
}

// --- RewardAction ------------------------------------------------------------------------------

RewardAction RewardAction::named(Component& target, std::string_view op, Arg arg) {
    OpId id = target.engine().ops().find(op);
    // A name can be known to the engine and still have no handler on this type; both cases fail
    // here, when the action is made, not when the reward is due.
    if (id == kNoOp || !target.type().handler(id))
        throw std::logic_error("reward action names unknown operation \"" + std::string(op) +
                               "\" of " + target.type().name);
    RewardAction action;
    action.target_ = target.ref();
    // Captures the id and argument but not the target, which run() resolves from the handle and
    // passes in.
    action.run_ = [id, arg = std::move(arg)](Component& c) { c.call(id, arg); };
    return action;
}

bool RewardAction::alive() const {
    Component* c = target_.get();
    return run_ && c && !c->destroyed();
}

bool RewardAction::run() const {
    if (!alive()) return false;
    run_(*target_.get());
    return true;
}

// --- AdvertisingService ------------------------------------------------------------------------

AdvertisingService::AdvertisingService() = default;

AdvertisingService::AdvertisingService(std::unique_ptr<AdOverlay> overlay)
    : overlay_(std::move(overlay)) {}

AdvertisingService::~AdvertisingService() = default;

void AdvertisingService::awake() {
    Engine& e = engine();
    if (AdvertisingService* live = e.service<AdvertisingService>(); live && live != this) {
        // The scene that holds the service was loaded again: the first one keeps serving.
        duplicate_ = true;
        e.destroy(object());
        return;
    }
    e.provide<AdvertisingService>(this);
    e.markSurviveLoads(object());
    if (auto* settings = e.subsystem<AdSettings>(); settings && settings->fill)
        fill = *settings->fill;
    // Built here and not in the constructor because it creates its objects under this component's
    // own object.
    if (!overlay_) overlay_ = std::make_unique<SceneAdOverlay>(*this);
}

void AdvertisingService::onDestroy() {
    engine().withdraw<AdvertisingService>(this);
    // The overlay's objects go with ours; what is pending never runs.
    reward_ = {};
    showing_ = Showing::Nothing;
}

double AdvertisingService::now() const {
    return engine().time().unscaledTime;
}

void AdvertisingService::trace(std::string_view kind, std::string_view placement,
                               std::string_view result, nlohmann::json extra) {
    // The fixed keys are written last, so they win over the same keys in extra.
    extra["kind"] = kind;
    extra["placement"] = placement;
    extra["result"] = result;
    engine().trace().event("ad", std::move(extra));
}

void AdvertisingService::requestInterstitial(std::string_view placement) {
    if (duplicate_) return;
    trace("interstitial", placement, "requested");
    // Noted before the refusals below, so a level-end request that is turned down still unlocks
    // later ones, and the first can itself be shown.
    for (const std::string& p : levelEndPlacements)
        if (p == placement) levelPlayed_ = true;

    // The first match is the one traced: with fill set to never, a request during another ad
    // reports "fill", not "busy".
    const char* reason = nullptr;
    if (fill == AdFill::Never) {
        reason = "fill";
    } else if (showing_ != Showing::Nothing) {
        reason = "busy";
    } else if (!levelPlayed_) {
        reason = "first-level";  // no ads before the player has played a level
    } else if (interstitialShownBefore_ && now() - lastInterstitialAt_ < interstitialGapSeconds) {
        // With the default gap of 60, an interstitial shown at 100 s blocks others until 160 s; at
        // exactly 160 the difference is no longer below the gap.
        reason = "pacing";
    }
    if (reason) {
        trace("interstitial", placement, "no-fill", {{"reason", reason}});
        return;
    }
    showing_ = Showing::Interstitial;
    placement_ = std::string(placement);
    shownAt_ = lastInterstitialAt_ = now();
    interstitialShownBefore_ = true;
    // closeAd() ignores presses while this is false; update() sets it after the wait.
    closeShown_ = false;
    overlay_->showInterstitial(placement);
    trace("interstitial", placement, "shown");
}

void AdvertisingService::requestRewardedAd(RewardAction rewardAction, std::string_view placement) {
    if (duplicate_) return;
    trace("rewarded", placement, "requested");
    const char* reason = nullptr;
    if (fill == AdFill::Never) {
        reason = "fill";
    } else if (showing_ != Showing::Nothing) {
        // This refusal is only traced; the notice below depends on fill.
        reason = "busy";
    }
    if (reason) {
        trace("rewarded", placement, "no-fill", {{"reason", reason}});
        // The player asked for this one: tell them, rather than let the press do nothing.
        if (fill == AdFill::Never) overlay_->showNoAd();
        return;  // the action is dropped unrun
    }
    showing_ = Showing::Rewarded;
    placement_ = std::string(placement);
    reward_ = std::move(rewardAction);
    shownAt_ = now();
    closeShown_ = true;  // a rewarded ad can be closed at any time, for nothing
    // Remembered so that update() redraws the text only when the number changes.
    countdownShown_ = static_cast<int>(std::ceil(rewardedSeconds));
    overlay_->showRewarded(placement, countdownShown_);
    trace("rewarded", placement, "shown");
}

void AdvertisingService::hideMediumRectangle() {
    if (duplicate_) return;
    // We never show one on our own, so there is nothing to take off.
    trace("hide-mrec", "", "requested");
}

void AdvertisingService::openPrivacyPage() {
    if (duplicate_) return;
    trace("privacy", "", "requested");
    if (engine().openUrl(privacyUrl)) trace("privacy", "", "shown");
}

void AdvertisingService::closeAd() {
    if (showing_ == Showing::Nothing || !closeShown_) return;
    const char* kind = showing_ == Showing::Interstitial ? "interstitial" : "rewarded";
    // Copied because finish() clears placement_, and the trace comes after it.
    std::string placement = placement_;
    finish();
    trace(kind, placement, "closed");
}

void AdvertisingService::closeNoAd() {
    overlay_->hideNoAd();
}

void AdvertisingService::finish() {
    // The time of the last interstitial is kept, so pacing still holds after the ad closes.
    // Clearing reward_ is what makes an early close grant nothing.
    showing_ = Showing::Nothing;
    closeShown_ = false;
    reward_ = {};
    placement_.clear();
    overlay_->hide();
}

void AdvertisingService::grantReward() {
    // Taken out first, since finish() would drop the action unrun.
    RewardAction action = std::move(reward_);
    std::string placement = placement_;
    finish();
    // The ad is off the screen before the reward runs, so the reward may ask for another one.
    trace("rewarded", placement, "rewarded", {{"delivered", action.alive()}});
    trace("rewarded", placement, "closed");
    action.run();
}

void AdvertisingService::update() {
    if (showing_ == Showing::Nothing) return;
    const double elapsed = now() - shownAt_;
    if (showing_ == Showing::Interstitial) {
        // The tolerance keeps a tiny rounding error from costing one more frame, and the flag
        // makes the overlay call happen once per ad.
        if (!closeShown_ && elapsed + 1e-9 >= closeButtonDelaySeconds) {
            closeShown_ = true;
            overlay_->showCloseButton();
        }
        // An interstitial does not end by itself; it waits for closeAd().
        return;
    }
    const double left = rewardedSeconds - elapsed;
    if (left > 1e-9) {
        // Rounded up, so 3.8 s left shows 4, and the result is at least 1 here. Taking off 1e-9
        // stops a remainder a hair above 3 from showing 4.
        int secs = static_cast<int>(std::ceil(left - 1e-9));
        if (secs != countdownShown_) {
            countdownShown_ = secs;
            overlay_->setCountdown(secs);
        }
        return;
    }
    grantReward();
}

}  // namespace aisle
