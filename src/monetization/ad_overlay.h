#pragma once
// The local ads' look: full-screen panels on a canvas of their own under the advertising
// service's object, so they survive scene loads with it and draw above every scene canvas.
// Hidden while no ad is shown; a shown panel catches every press, so the scene beneath it goes
// on but cannot be touched.
//
//   <service>/Overlay                       canvas, sort order kAdCanvasOrder
//     Interstitial  Title, Message, Close   (Close appears after the service's wait)
//     Rewarded      Title, Countdown, Close (closing early grants nothing)
//     NoAd          Title, Message, Close   (a rewarded ad was asked for and none was there)
#include <string_view>

#include "monetization/advertising_service.h"
#include "platform/handle.h"

namespace aisle {

// Above any scene's canvas.
inline constexpr int kAdCanvasOrder = 32767;

class SceneAdOverlay final : public AdOverlay {
  public:
    // Builds the panels under service.object(); the Close buttons call the service's "closeAd".
    explicit SceneAdOverlay(AdvertisingService& service);

    void showInterstitial(std::string_view placement) override;
    void showCloseButton() override;
    void showRewarded(std::string_view placement, int secondsLeft) override;
    void setCountdown(int secondsLeft) override;
    void hide() override;
    void showNoAd() override;
    void hideNoAd() override;

  private:
    ObjectRef interstitial_, interstitialClose_, rewarded_, countdown_, noAd_;
};

}  // namespace aisle
