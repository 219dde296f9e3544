/*
 * Schedules one delayed play, which loads the main menu; a SplashHold subsystem, when present,
 * sets the delay.
 */
#include "flow/splash.h"

#include "flow/keys.h"

namespace aisle {

void Splash::start() {
    const SplashHold* hold = engine().subsystem<SplashHold>();
    invoke("play", hold ? hold->seconds : kHoldSeconds);
}

void Splash::play() {
    engine().loadScene(scenes::MainMenu);
}

}  // namespace aisle
