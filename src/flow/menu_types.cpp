/*
 * Ties each menu and result-screen component type to the name that scenes use for it, so a renamed
 * class must keep its string.
 */
#include "flow/menu_types.h"

#include "flow/hide_after.h"
#include "flow/level_selection.h"
#include "flow/loading.h"
#include "flow/main_menu.h"
#include "flow/result_screens.h"
#include "flow/splash.h"
#include "platform/animator.h"
#include "platform/engine.h"

namespace aisle {

void registerMenuTypes(Engine& engine) {
    engine.registerType<Splash>("Splash");
    engine.registerType<MainMenu>("MainMenu");
    engine.registerType<Level>("Level");
    engine.registerType<GameComplete>("GameComplete");
    engine.registerType<GameOver>("GameOver");
    engine.registerType<LoadingBarController>("LoadingBarController");
    engine.registerType<sliderScripts>("sliderScripts");
    engine.registerType<OnEnabledWait>("OnEnabledWait");
    // OnEnabledWait looks for this type on its own object when its delay ends.
    engine.registerType<Animator>("Animator");
    engine.registerType<HideAfter>("HideAfter");
}

}  // namespace aisle
