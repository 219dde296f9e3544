#pragma once
// The two screens a level ends on. Both count themselves in "unityAd1", request an
// interstitial and lead on to level selection or the main menu behind a 5-s loading overlay.
#include "platform/component.h"
#include "platform/handle.h"

namespace aisle {

class Text;

// What both screens share: the ways on and the link buttons, which carry no address.
class ResultScreen : public Component {
  public:
    Ref<Text> ScoreText;
    ObjectRef loading;
    // The screen's own way on into a flight ("Retry", "Next flight"), shown only when that
    // flight is open.
    ObjectRef flightButton;

    void Levels();
    void loadlevel();
    void loadhome();
    void loadgame();
    // Link buttons: the screens pass no address, so nothing is opened.
    void promotional() {}
    void promotional2() {}
    void facebook() {}
    void banner() {}
    void Banner1() {}
    void banner2() {}
    void rateus() {}

  protected:
    // Shows the loading overlay, hides the medium rectangle and runs `load` 5 s later.
    void leaveBehindOverlay(const char* load);
    void goHome();
    // Plays flight `number` (1 ... 15) behind the same 5-s overlay as the other ways on.
    void playFlight(int number);
    // The flight that was just played, 1 ... 15; 0 when the stored index is none of them.
    int flightPlayed() const;
    // Shows `flightButton` when flight `number` exists and is open.
    void offerFlight(int number);
    template <class Self>
    static void bindShared(Ops<Self>& ops) {
        ops.add("Levels", &Self::Levels);
        ops.add("loadlevel", &Self::loadlevel);
        ops.add("loadhome", &Self::loadhome);
        ops.add("loadgame", &Self::loadgame);
        ops.add("promotional", &Self::promotional);
        ops.add("promotional2", &Self::promotional2);
        ops.add("facebook", &Self::facebook);
        ops.add("banner", &Self::banner);
        ops.add("Banner1", &Self::Banner1);
        ops.add("banner2", &Self::banner2);
        ops.add("rateus", &Self::rateus);
    }
};

class GameComplete : public ResultScreen {
  public:
    static void bind(Ops<GameComplete>& ops) {
        bindShared(ops);
        ops.add("home", &GameComplete::home);
        ops.add("updatescore", &GameComplete::updatescore);
        ops.add("Nextflight", &GameComplete::Nextflight);
    }
    // The stars this flight earned, counted up, and the time left that earned them; the
    // flight's best beside them.
    Ref<Text> StarsText, TimeLeftText, BestText;
    double starStep = 0.35;  // seconds between one star and the next

    void home() { goHome(); }
    void updatescore();
    void Nextflight();

  protected:
    void start() override;

  private:
    Task countUp(int earned, float secondsLeft);
};

class GameOver : public ResultScreen {
  public:
    static void bind(Ops<GameOver>& ops) {
        bindShared(ops);
        ops.add("Home", &GameOver::Home);
        ops.add("Cancel", &GameOver::Cancel);
        ops.add("Retry", &GameOver::Retry);
    }
    // Why the flight was lost: the wrong item (who wanted what) or the time.
    Ref<Text> Reason;

    void Home() { goHome(); }
    void Cancel() {}
    void Retry();

  protected:
    void start() override;
};

}  // namespace aisle
