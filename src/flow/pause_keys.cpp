#include "flow/pause_keys.h"

#include "flow/ingamelevel.h"
#include "platform/engine.h"
#include "platform/input.h"

namespace aisle {

bool PauseKeys::paused() const {
    Ingamelevel* l = level.get();
    SceneObject* screen = l ? l->pausescreen.get() : nullptr;
    return screen && screen->activeSelf();
}

void PauseKeys::applicationPause(bool away) {
    // Coming back leaves the pause screen up: the player resumes when ready.
    if (Ingamelevel* l = level.get(); l && away && !paused()) l->pause();
}

void PauseKeys::update() {
    Input* input = engine().subsystem<Input>();
    Ingamelevel* l = level.get();
    if (!input || !l || !input->keyPressed("escape")) return;
    if (paused()) {
        l->resume();
    } else {
        l->pause();
    }
}

}  // namespace aisle
