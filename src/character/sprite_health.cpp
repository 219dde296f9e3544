/*
 * Drives a floating health display from two sides. Each update turns it to the camera and copies
 * the character's current health into the health bar, while Damage adds up hits and starts the
 * DamageDelay sequence that lowers the delayed bar. The two share the sliders, the running total
 * and inDelay, which keeps a second sequence from starting during a run.
 */
#include "character/sprite_health.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "character/character_interface.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace aisle {

std::string SpriteHealth::counterText(float damage) {
    // Whole numbers, halves away from zero, at least two digits.
    const long whole = std::lround(damage);
    char buf[32];
    // The sign is printed apart because %02ld counts it in the width: -5 gives "-05", not "-5".
    // 2.5 rounds to 3 and gives "03".
    std::snprintf(buf, sizeof buf, "%s%02ld", whole < 0 ? "-" : "", whole < 0 ? -whole : whole);
    return buf;
}

void SpriteHealth::start() {
    SceneObject* owner = findCharacterObject(object());
    if (!owner) {
        engine().log().warning("The character must have a ICharacter Interface");
        engine().destroy(object());
        return;
    }
    character_ = owner->ref();
    const float full = owner->get<ICharacter>()->startingHealth();
    if (Slider* s = healthSlider.get()) {
        s->setRange(0, std::max(0.f, full));
        s->setValue(s->maxValue());
    }
    if (Slider* d = damageDelay.get()) {
        d->setRange(0, std::max(0.f, full));
        // Both bars start equal, so there is no gap to run down before the first hit.
        if (const Slider* s = healthSlider.get()) d->setValue(s->maxValue());
    }
    if (Text* t = damageCounter.get()) t->setText("");
}

void SpriteHealth::SpriteBehaviour() {
    Camera* cam = camera_.get();
    if (!cam || !cam->isActiveAndEnabled()) {
        cam = mainCamera(engine());
        camera_ = cam ? cam->refAs<Camera>() : Ref<Camera>{};
    }
    if (cam) {
        const Vec3 toCamera = cam->object().position() - object().position();
        // With the camera at the same spot there is no direction to look in, so the old rotation
        // stays.
        if (toCamera.length() > 1e-6f) object().setRotation(Quat::lookRotation(toCamera));
    }
    SceneObject* owner = character_.get();
    const ICharacter* c = owner ? owner->get<ICharacter>() : nullptr;
    if (!c || c->currentHealth() <= 0) engine().destroy(object());
    if (c) {
        if (Slider* s = healthSlider.get()) s->setValue(c->currentHealth());
    }
}

void SpriteHealth::Damage(float value) {
    // One NaN would stick in the running total through every later hit of the run.
    if (!std::isfinite(value)) {
        engine().log().error("SpriteHealth: a damage that is not a number on " + object().path());
        return;
    }
    Slider* health = healthSlider.get();
    if (!health) return removeSelf();
    // Lowered here without waiting for the next update, which opens the gap DamageDelay runs down.
    health->setValue(health->value() - value);
    damage += value;
    Text* counter = damageCounter.get();
    if (!counter) return removeSelf();
    counter->setText(counterText(damage));
    if (!inDelay) {
        // A new run cancels the last run's pending clear, or it would blank this run's number.
        stopSequence(delay_);
        delay_ = startSequence(DamageDelay());
    }
}

// With health down from 100 to 90 and a step of 2, the delayed bar takes five frames. A further
// hit during the run only widens the gap.
Task SpriteHealth::DamageDelay() {
    inDelay = true;
    for (;;) {
        // Fetched again each frame, since a slider may disappear while the sequence waits.
        Slider* delayed = damageDelay.get();
        const Slider* health = healthSlider.get();
        if (!delayed || !health) {
            inDelay = false;
            removeSelf();
            co_return;
        }
        if (!(delayed->value() > health->value())) break;
        delayed->setValue(delayed->value() - smoothDamageDelay);
        co_await nextFrame();
    }
    // Cleared before the wait, so a hit while the number still shows starts a new run counting
    // from 0.
    inDelay = false;
    damage = 0;
    co_await waitSeconds(damageCounterTimer);
    if (Text* t = damageCounter.get()) t->setText("");
}

}  // namespace aisle
