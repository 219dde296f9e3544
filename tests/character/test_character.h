#pragma once
// A stand-in for anything with health that can become a ragdoll: health and the ragdoll flag
// as plain fields, for the kit's tests that only read them, and the lock-on benchmark's crowd.
#include "character/character_interface.h"
#include "platform/component.h"

namespace aisle::test {

class TestCharacter : public Component, public ICharacter {
  public:
    explicit TestCharacter(float health = 100) : starting(health), health(health) {}
    float starting, health;
    bool limp = false;

    float startingHealth() const override { return starting; }
    float currentHealth() const override { return health; }
    void setCurrentHealth(float value) override { health = value; }
    bool ragdolled() const override { return limp; }
    void setRagdolled(bool value) override { limp = value; }
    void ResetRagdoll() override { limp = false; }
    void EnableRagdoll() override { limp = true; }
    void RagdollGettingUp() override { limp = false; }
};

}  // namespace aisle::test
