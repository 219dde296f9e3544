#pragma once
// The local ads' look: panels made of scene objects under the advertising service's own object,
// so they survive scene loads with it. Hidden while no ad is shown.
//
//   <service>/Interstitial            Background, Title, Close (shown after the wait)
//   <service>/Rewarded                Background, Title, Countdown, Close
#include <string_view>

#include "monetization/advertising_service.h"
#include "platform/handle.h"

namespace aisle {

class SceneAdOverlay final : public AdOverlay {
  public:
    // Builds the panels under service.object(); Close buttons call the service's "closeAd".
    explicit SceneAdOverlay(AdvertisingService& service);

    void showInterstitial(std::string_view placement) override;
    void showCloseButton() override;
    void showRewarded(std::string_view placement, int secondsLeft) override;
    void setCountdown(int secondsLeft) override;
    void hide() override;

  private:
    ObjectRef interstitial_, interstitialClose_, rewarded_, countdown_;
};

}  // namespace aisle
