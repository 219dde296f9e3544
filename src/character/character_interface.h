#pragma once
// What anything with health that can become a ragdoll offers: the standalone figures, the
// package's characters. The ragdoll component switches it between animated and ragdolled; the
// lock-on and the floating bars read it.
namespace aisle {

class SceneObject;

class ICharacter {
  public:
    virtual float startingHealth() const = 0;
    virtual float currentHealth() const = 0;
    virtual void setCurrentHealth(float value) = 0;
    virtual bool ragdolled() const = 0;
    virtual void setRagdolled(bool value) = 0;
    virtual void ResetRagdoll() = 0;
    virtual void EnableRagdoll() = 0;
    virtual void RagdollGettingUp() = 0;

  protected:
    ~ICharacter() = default;
};

// The character interface on `o` itself, or on its nearest ancestor that has one.
ICharacter* findCharacter(const SceneObject& o);
// The object carrying that interface (`o` or its nearest ancestor with one); null when none does.
SceneObject* findCharacterObject(SceneObject& o);
// Alive: has the interface, is not ragdolled and has health above 0.
bool isAliveCharacter(const SceneObject* o);

}  // namespace aisle
