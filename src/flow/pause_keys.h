#pragma once
// Opens the pause screen when the player presses Escape (or the phone's back key) during a
// level, and when the game goes to the background; Escape on the pause screen resumes.
#include "platform/component.h"
#include "platform/handle.h"

namespace aisle {

class Ingamelevel;

class PauseKeys : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    static void bind(Ops<PauseKeys>& ops) {
        ops.add("applicationPause", &PauseKeys::applicationPause);
    }
    Ref<Ingamelevel> level;

    void applicationPause(bool away);

  protected:
    void update() override;

  private:
    bool paused() const;
};

}  // namespace aisle
