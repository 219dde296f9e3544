#pragma once
// Small hooks that let a scene reach the advertising service without code of its own: a
// rewarded-ad button adapter, a privacy-policy button adapter and an object that asks for an
// interstitial when it wakes. With no service alive each of them does nothing.
#include <string>

#include "platform/component.h"
#include "platform/ui/ui_event.h"

namespace aisle {

class RewardedAdAdapter : public Component {
  public:
    static void bind(Ops<RewardedAdAdapter>& ops) {
        ops.add("CallRewardedAd", &RewardedAdAdapter::CallRewardedAd);
    }

    std::string PlacementName;  // passed on as it is, empty or not
    UiEvent OnRewardComplete;   // raised once per granted reward; may be empty

    // Asks for a rewarded ad with a fresh reward action bound to this adapter.
    void CallRewardedAd();

  private:
    void rewardGranted() { OnRewardComplete.invoke(); }
};

class PrivacyPolicyBtn : public Component {
  public:
    static void bind(Ops<PrivacyPolicyBtn>& ops) {
        ops.add("VisitWebsite", &PrivacyPolicyBtn::VisitWebsite);
    }
    void VisitWebsite();
};

// Asks for an interstitial under "Loader is Play" once, when its object wakes.
class LoadInter : public Component {
  public:
    static constexpr const char* kPlacement = "Loader is Play";

  protected:
    void awake() override;
};

}  // namespace aisle
