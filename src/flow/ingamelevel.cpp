/*
 * Runs one level of the gameplay scene: start() turns the stored index into one active level
 * object and one enabled order controller on the player. Pausing stops the engine's time scale and
 * the countdown timers, and resume(), restart() and MainScene() each set the scale back to 1
 * before play or loading goes on.
 */
#include "flow/ingamelevel.h"

#include "flow/count_down_timer.h"
#include "flow/flow_sounds.h"
#include "flow/keys.h"
#include "monetization/advertising_service.h"
#include "monetization/events_calling.h"
#include "platform/audio.h"
#include "platform/engine.h"

namespace aisle::levels {

// Level 1 has no number in its name: 1 gives "TakeOrder", 2 gives "TakeOrder2".
std::string orderControllerName(int number) {
    return number == 1 ? std::string("TakeOrder") : "TakeOrder" + std::to_string(number);
}

}  // namespace aisle::levels

namespace aisle {

namespace {
constexpr double kRestartDelay = 4;
constexpr int kPauseEvent = 2;

}  // namespace

void Ingamelevel::start() {
    if (Audio* audio = engine().subsystem<Audio>()) audio->startLoop(sounds::CabinHum);
    for (const ObjectRef& level : levels) setActive(level, false);
    int index = engine().readSetting(keys::Levelnumber);
    if (!levels::validIndex(index)) {
        // Level selection only stores 0 ... 14; anything else came from a damaged or edited store.
        engine().log().warning("stored level index " + std::to_string(index) +
                               " is outside 0 to 14; starting level 1");
        index = 0;
    }
    levelIndex_ = index;
    // The list may be shorter than the range of valid indices; then no level object is shown, but
    // the controller below is still looked up.
    if (static_cast<std::size_t>(index) < levels.size()) setActive(levels[index], true);
    const int number = levels::numberOf(index);
    engine().log().info("Level" + std::to_string(number));
    if (SceneObject* player = Player.get())
        if (Component* controller = player->component(levels::orderControllerName(number)))
            controller->setEnabled(true);
}

void Ingamelevel::onDestroy() {
    // The time scale belongs to the engine and outlives this component, so a scene left while
    // paused would freeze the next one.
    if (engine().time().timeScale == 0) engine().setTimeScale(1);
}

// Skips empty references and objects without a countdown.
void Ingamelevel::enableTimers(bool on) {
    for (const ObjectRef& t : Timers)
        if (SceneObject* o = t.get())
            if (auto* timer = o->get<CountDownTimer>()) timer->setEnabled(on);
}

void Ingamelevel::hideMrec() {
    if (AdvertisingService* ads = engine().service<AdvertisingService>())
        ads->hideMediumRectangle();
}

void Ingamelevel::pause() {
    engine().setTimeScale(0);
    setActive(pausescreen, true);
    logAnalyticsEvent(engine(), kPauseEvent);
    enableTimers(false);
}

void Ingamelevel::resume() {
    setActive(pausescreen, false);
    engine().setTimeScale(1);
    enableTimers(true);
    hideMrec();
}

void Ingamelevel::restart() {
    engine().setTimeScale(1);
    startSequence(LoadingDelay());
    enableTimers(true);
    hideMrec();
}

// The pause screen stays active during the wait and goes away together with the overlay, just
// before the load.
Task Ingamelevel::LoadingDelay() {
    setActive(Loading, true);
    co_await waitSeconds(kRestartDelay);
    setActive(Loading, false);
    setActive(pausescreen, false);
    // The stored level index is untouched, so the same level comes back.
    engine().loadSceneAsync(scenes::GamePlay);
}

void Ingamelevel::MainScene() {
    engine().setTimeScale(1);
    engine().loadScene(scenes::MainMenu);
    hideMrec();
}

}  // namespace aisle
