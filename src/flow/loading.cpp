/*
 * Drives the loading overlay: one component advances the slider, another prints a slider's value
 * as a percentage, and a third enables an animator after a delay.
 */
#include "flow/loading.h"

#include <cmath>
#include <string>

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace aisle {

void LoadingBarController::start() {
    if (Slider* s = loadingSlider.get()) s->setValue(0);
}

void LoadingBarController::update() {
    Slider* s = loadingSlider.get();
    // The bound is tested before the step is added, so filling stops once the value has passed 1.
    // At 0.2 a second, a frame of 0.02 s adds 0.004.
    if (s && s->value() <= 1)
        s->setValue(s->value() + fillSpeed * static_cast<float>(engine().time().deltaTime));
}

void sliderScripts::fixedUpdate() {
    Slider* s = sliderObj.get();
    Text* t = percentage.get();
    if (!s || !t) return;
    // A whole percentage, the fraction dropped; the tiny nudge keeps 0.29 * 100 from showing 28.
    int percent = static_cast<int>(std::trunc(s->value() * 100.0 + 1e-4));
    t->setText(std::to_string(percent) + "%");
}

void OnEnabledWait::start() {
    invoke("wait", 2.5);
}

void OnEnabledWait::wait() {
    if (auto* a = object().get<Animator>()) a->setEnabled(true);
}

}  // namespace aisle
