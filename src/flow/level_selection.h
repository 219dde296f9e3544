#pragma once
// Level selection: opens the buttons of unlocked levels, stores the chosen level, offers the
// rewarded unlock of locked ones and starts the level behind a 5-s loading overlay.
#include <array>

#include "platform/component.h"
#include "platform/handle.h"

namespace aisle {

class Button;
class Text;

class Level : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    static void bind(Ops<Level>& ops);

    // Level[0] is the scene's `Level1` … Level[15] its `Level16`; Lock likewise.
    std::array<Ref<Button>, 16> LevelButtons;
    ObjectRef Loading;
    ObjectRef PopUp;
    std::array<ObjectRef, 16> Locks;
    // Each flight's best stars on its card; the panel that says a flight was just opened.
    std::array<Ref<Text>, 16> BestStars;
    ObjectRef Unlocked;
    Ref<Text> UnlockedText;

    void level_start(int a);
    void level_unlock(int b);
    void unlockLevel(int n);  // what lvl2 … lvl15 do
    void Nextbutton();
    void back();
    void Levelback();
    void loadgame();
    void loadmenu();
    void Cancel();
    void closeUnlocked();
    // Link buttons: no address, nothing opens.
    void banner() {}
    void Banner1() {}
    void banner2() {}
    void rateus() {}

    void refreshLocks();
    void showBestStars();

  protected:
    void start() override;
    void update() override;
};

}  // namespace aisle
