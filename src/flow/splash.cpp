#include "flow/splash.h"

#include "flow/keys.h"
#include "platform/engine.h"

namespace aisle {

void Splash::start() {
    invoke("play", 5);
}

void Splash::play() {
    engine().loadScene(scenes::MainMenu);
}

}  // namespace aisle
