#pragma once
// Opens the pause screen when the player presses Escape (or the phone's back key, or a pad's
// Start) during a level, and when the game goes to the background; the same on the pause screen
// resumes. It runs the "pause" and "resume" operations of the scene's own controller (the
// cabin's in-level controller, the training ground's).
#include "platform/component.h"
#include "platform/handle.h"

namespace aisle {

class PauseKeys : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    static void bind(Ops<PauseKeys>& ops) {
        ops.add("applicationPause", &PauseKeys::applicationPause);
    }
    Ref<Component> controller;  // has "pause" and "resume"
    ObjectRef pausescreen;      // shown while paused

    void applicationPause(bool away);

  protected:
    void update() override;

  private:
    bool paused() const;
    void run(const char* op);
};

}  // namespace aisle
