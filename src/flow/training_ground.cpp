/*
 * Pauses the training scene by setting the time scale to 0 behind a pause screen, and leaves for
 * the main menu.
 */
#include "flow/training_ground.h"

#include "flow/keys.h"
#include "platform/engine.h"

namespace aisle {

void TrainingGround::pause() {
    engine().setTimeScale(0);
    setActive(pausescreen, true);
}

void TrainingGround::resume() {
    setActive(pausescreen, false);
    engine().setTimeScale(1);
}

void TrainingGround::MainScene() {
    engine().setTimeScale(1);
    engine().loadScene(scenes::MainMenu);
}

bool TrainingGround::paused() const {
    const SceneObject* screen = pausescreen.get();
    return screen && screen->activeSelf();
}

void TrainingGround::onDestroy() {
    // The time scale belongs to the engine, so a scene that ends while paused must set it running
    // again.
    if (engine().time().timeScale == 0) engine().setTimeScale(1);
}

}  // namespace aisle
