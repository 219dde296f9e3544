#pragma once
// The in-level controller of the gameplay scene: shows the stored level, switches on its order
// controller, and serves the pause screen (pause, resume, restart, main menu).
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"

namespace aisle::levels {
// "TakeOrder" for level 1, "TakeOrder2" ... "TakeOrder15": the order controller on the player.
std::string orderControllerName(int number);
}  // namespace aisle::levels

namespace aisle {

class Ingamelevel : public Component {
  public:
    static void bind(Ops<Ingamelevel>& ops) {
        ops.add("pause", &Ingamelevel::pause);
        ops.add("resume", &Ingamelevel::resume);
        ops.add("restart", &Ingamelevel::restart);
        ops.add("MainScene", &Ingamelevel::MainScene);
    }

    std::vector<ObjectRef> levels;  // level roots, element i for level index i
    ObjectRef Player;               // carries the 15 order controllers, all disabled
    ObjectRef pausescreen;
    std::vector<ObjectRef> Timers;  // one CountDownTimer each, element i for level index i
    ObjectRef Loading;

    void pause();
    void resume();
    void restart();
    Task LoadingDelay();
    void MainScene();

    // The level index set up at start (after falling back from a bad stored value).
    int levelIndex() const { return levelIndex_; }

  protected:
    void start() override;
    // A pause that meets the level's end (pressed in the very frame a result screen or the
    // restart loads) goes with the level: the next scene would otherwise open frozen, with no
    // pause screen to get out of.
    void onDestroy() override;

  private:
    void enableTimers(bool on);
    void hideMrec();
    int levelIndex_ = 0;
};

}  // namespace aisle
