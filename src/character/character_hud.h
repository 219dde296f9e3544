#pragma once
// The fighter's on-screen display: the player's health and stamina bars, kept to what the
// character has now (its ICharacter and IStamina). The prompt label, the lock-on marker's canvas
// and the touch buttons are laid out beside it (content/fight_hud.h); the controller and the
// lock-on fill those themselves.
#include "platform/component.h"
#include "platform/handle.h"

namespace aisle {

class Slider;

class CharacterHud : public Component {
  public:
    static constexpr unsigned kPhases = kLateUpdate;

    ObjectRef character;  // whose bars: the first shown "Player" with an ICharacter while unset
    Ref<Slider> healthBar;
    Ref<Slider> staminaBar;  // hidden while the character has no stamina

  protected:
    void start() override;
    void lateUpdate() override;

  private:
    SceneObject* findCharacterObject();
};

}  // namespace aisle
