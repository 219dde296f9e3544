/*
 * Each late update finds the character to show, reads its health and stamina through the two
 * interfaces and writes them to the sliders as fractions. start() also makes the bars
 * non-interactive, so the player can't drag them. With no character found, the bars keep their
 * last values.
 */
#include "character/character_hud.h"

#include <algorithm>

#include "character/character_interface.h"
#include "platform/engine.h"
#include "platform/ui/slider.h"

namespace aisle {

namespace {

// The share of the full amount left, 0 to 1; nothing to be full of shows empty.
float share(float now, float full) {
    // Written as a negated test so that a NaN full amount also gives 0. Otherwise 30 of 120 gives
    // 0.25, and 130 of 120 is held at 1.
    if (!(full > 0) || !finite(now)) return 0;
    return std::clamp(now / full, 0.f, 1.f);
}

void show(Slider* bar, float value) {
    // Writes only on a change, so an unchanged value doesn't touch the slider each frame.
    if (bar && bar->normalizedValue() != value) bar->setNormalizedValue(value);
}

}  // namespace

void CharacterHud::start() {
    findCharacterObject();
    for (Slider* bar : {healthBar.get(), staminaBar.get()})
        if (bar) bar->interactable = false;
}

SceneObject* CharacterHud::findCharacterObject() {
    if (SceneObject* o = character.get()) return o;
    SceneObject* found = nullptr;
    engine().forEachObject([&](SceneObject& o) {
        if (!found && o.activeInHierarchy() && o.tag() == "Player" && o.get<ICharacter>())
            found = &o;
    });
    // Remembered, so the scan of all objects runs only while the reference is empty.
    if (found) character = found->ref();
    return found;
}

void CharacterHud::lateUpdate() {
    const SceneObject* o = findCharacterObject();
    if (!o) return;
    if (const ICharacter* c = findCharacter(*o))
        show(healthBar.get(), share(c->currentHealth(), c->startingHealth()));
    const IStamina* stamina = o->getInParent<IStamina>();
    if (Slider* bar = staminaBar.get()) {
        // Switches the bar's object only when its state differs from what is wanted.
        if (bar->object().activeSelf() != (stamina != nullptr))
            bar->object().setActive(stamina != nullptr);
        if (stamina) show(bar, share(stamina->currentStamina(), stamina->startingStamina()));
    }
}

}  // namespace aisle
