#pragma once
// A small health bar floating over a character, turned towards the main camera: the current
// health, a delayed bar that runs down to it after each hit (so the size of the last hits stays
// visible), and the damage of the current run of hits. The bar's object lies under the
// character's; it goes when the character dies or disappears. An enemy's motor calls Damage
// with the health each hit removed; on a figure that does not, only the health bar moves.
//
// The run-down counts frames (smoothDamageDelay health a frame), not time, so a pause stops
// only the wait that clears the number.
#include <string>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/render.h"
#include "platform/task.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace aisle {

class SpriteHealth : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    static void bind(Ops<SpriteHealth>& ops) {
        ops.add("Damage", &SpriteHealth::Damage);
        ops.field("inDelay", &SpriteHealth::inDelayNow);
    }

    Ref<Slider> healthSlider;
    Ref<Slider> damageDelay;
    float smoothDamageDelay = 0;  // health a frame; 0: the delayed bar never catches up
    Ref<Text> damageCounter;
    float damageCounterTimer = 1.5f;  // seconds the number stays after the run

    void SpriteBehaviour();
    void Damage(float value);

    // "05" for 5, "150" for 150.
    static std::string counterText(float damage);
    bool inDelayNow() const { return inDelay; }

  protected:
    void start() override;
    void update() override { SpriteBehaviour(); }

  private:
    Task DamageDelay();

    ObjectRef character_;  // the object carrying the character interface
    Ref<Camera> camera_;   // the main camera, kept while it stays on
    bool inDelay = false;
    float damage = 0;
    SequenceId delay_{};
};

}  // namespace aisle
