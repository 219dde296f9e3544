#pragma once
// The two screens a level ends on. Both count themselves in "unityAd1", request an
// interstitial and lead on to level selection or the main menu behind a 5-s loading overlay.
#include "platform/component.h"
#include "platform/handle.h"

namespace aisle {

class Text;

// What both screens share: the two ways on and the link buttons, which carry no address.
class ResultScreen : public Component {
  public:
    Ref<Text> ScoreText;
    ObjectRef loading;

    void Levels();
    void loadlevel();
    void loadhome();
    // Link buttons: the screens pass no address, so nothing is opened.
    void promotional() {}
    void promotional2() {}
    void facebook() {}
    void banner() {}
    void Banner1() {}
    void banner2() {}
    void rateus() {}

  protected:
    void goHome();
    template <class Self>
    static void bindShared(Ops<Self>& ops) {
        ops.add("Levels", &Self::Levels);
        ops.add("loadlevel", &Self::loadlevel);
        ops.add("loadhome", &Self::loadhome);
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
    }
    void home() { goHome(); }
    void updatescore();

  protected:
    void start() override;
};

class GameOver : public ResultScreen {
  public:
    static void bind(Ops<GameOver>& ops) {
        bindShared(ops);
        ops.add("Home", &GameOver::Home);
        ops.add("Cancel", &GameOver::Cancel);
    }
    void Home() { goHome(); }
    void Cancel() {}

  protected:
    void start() override;
};

}  // namespace aisle
