#pragma once
// The training ground's own controller: pausing (time scale 0 and the pause panel), resuming,
// and the way back to the main menu.
#include "platform/component.h"
#include "platform/handle.h"

namespace aisle {

class TrainingGround : public Component {
  public:
    static void bind(Ops<TrainingGround>& ops) {
        ops.add("pause", &TrainingGround::pause);
        ops.add("resume", &TrainingGround::resume);
        ops.add("MainScene", &TrainingGround::MainScene);
        ops.field("paused", &TrainingGround::paused);
    }
    ObjectRef pausescreen;

    void pause();
    void resume();
    void MainScene();
    bool paused() const;

  protected:
    // Leaving while paused must not open the menu frozen.
    void onDestroy() override;
};

}  // namespace aisle
