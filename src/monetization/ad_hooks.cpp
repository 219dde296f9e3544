/*
 * Forwards button operations and an object's wake-up to the engine's live advertising service,
 * looking it up afresh on each call so that no pointer is kept between calls.
 */
#include "monetization/ad_hooks.h"

#include "monetization/advertising_service.h"

namespace aisle {

void RewardedAdAdapter::CallRewardedAd() {
    if (AdvertisingService* ads = advertising(engine()))
        ads->requestRewardedAd(RewardAction(*this, &RewardedAdAdapter::rewardGranted),
                               PlacementName);
}

void PrivacyPolicyBtn::VisitWebsite() {
    if (AdvertisingService* ads = advertising(engine())) ads->openPrivacyPage();
}

void LoadInter::awake() {
    if (AdvertisingService* ads = advertising(engine())) ads->requestInterstitial(kPlacement);
}

}  // namespace aisle
