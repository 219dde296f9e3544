#include "flow/pause_keys.h"

#include "platform/engine.h"
#include "platform/input.h"

namespace aisle {

bool PauseKeys::paused() const {
    SceneObject* screen = pausescreen.get();
    return screen && screen->activeSelf();
}

void PauseKeys::run(const char* op) {
    if (Component* c = controller.get()) c->call(engine().ops().intern(op));
}

void PauseKeys::applicationPause(bool away) {
    // Coming back leaves the pause screen up: the player resumes when ready.
    if (away && !paused()) run("pause");
}

void PauseKeys::update() {
    Input* input = engine().subsystem<Input>();
    if (!input || !controller.get()) return;
    // A pad's Start is its pause button.
    if (!input->keyPressed("escape") && !input->buttonPressed("Start")) return;
    run(paused() ? "resume" : "pause");
}

}  // namespace aisle
