#pragma once
// The player's hands on their character: reads the input through its ActionsController and
// drives the CharacterMotor on its object. Each available action polls the button its `input`
// names (the pad's, the on-screen button of that name, or a key mapped to it); an action whose
// `use` is false ignores its button. The stick (or WASD) moves relative to `camera`'s view.
//
// Interact (A) picks up the "Weapon"-tagged item the character stands at, handing its
// CollectableMelee to the equipment manager ("SetWeaponHandler" / "SetShieldHandler"), or
// starts the action of a TriggerAction the character stands in (an automatic one starts by
// itself, once per visit). While it stands at one, the prompt shows on `promptLabel`. A trigger
// tagged "ActionTrigger" without a TriggerAction is a mistake in the scene, said in the log. Drop
// buttons send "DropWeapon" / "DropShield". Lock-on sends "UpdateLockOn" (bool) to the camera's
// object and a flick of the look stick "ChangeTarget"
// (+1 right, -1 left); while a target is locked the character faces it.
//
// The camera-state request (written by camera triggers) asks the camera for a state and look
// point; cameraChoice() says what the camera should show now: the request while its change
// flag is set and the character is not strafing, else the controller's own "Strafing",
// "Crouch" or "Default". Traced as `camera` {state, point} when that choice changes. A started
// action is traced as `action` {who, trigger}.
#include <string>
#include <vector>

#include "character/actions.h"
#include "character/camera_relative.h"
#include "character/camera_state_request.h"
#include "character/key_map.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/physics/physics_reports.h"
#include "platform/reports.h"

namespace aisle {

class CharacterMotor;
class CollectableMelee;
class LockOnTargetBase;
class Input;

class PlayerController : public Component,
                         public TakesReports<PhysicsReports>,
                         public CameraStateSource,
                         public CameraStateRequestTarget {
  public:
    static constexpr unsigned kPhases = kUpdate;

    ActionsController actions;
    InputName dropWeaponInput = InputName::RT;
    InputName dropShieldInput = InputName::LT;
    ObjectRef camera;       // the first object with a Camera while unset
    ObjectRef promptLabel;  // a Text; shown with the prompt, hidden without one
    float flick = 0.7f;     // the look stick past this changes the locked target
    // Held, the character walks instead of running (keys only push all the way); empty: none.
    std::string walkKey{character::kWalkKey};
    static constexpr float kWalkPush = 0.5f;

    // The camera-state request: the state and look point wanted, whether to change to them,
    // smoothly, and whether the camera keeps its direction meanwhile.
    std::string requestedState;
    std::string requestedPoint;
    bool changeState = false;
    bool smoothChange = true;
    bool keepDirection = true;

    using CameraChoice = CameraStateChoice;
    CameraChoice cameraChoice() const;
    CameraStateChoice cameraStateChoice() const override { return cameraChoice(); }
    void requestCameraState(const CameraStateRequest& request) override;

    // The prompt of what the character stands at (empty when nothing).
    const std::string& prompt() const { return prompt_; }
    bool lockingOn() const { return lockOn_; }

    void onTriggerEnter(SceneObject& other) override;
    void onTriggerExit(SceneObject& other) override;

  protected:
    void start() override;
    void update() override;
    void onDisable() override;

  private:
    bool pressed(const Input& in, const Actions& action, InputName button) const;
    bool held(const Input& in, const Actions& action, InputName button) const;
    SceneObject* findCamera();
    // What the character stands at now: an item to pick up or an action trigger (or null).
    SceneObject* nearest();
    void showPrompt(const std::string& text);
    void interact(SceneObject& at);
    void startAction(SceneObject& trigger);
    void lockOn(bool on);
    ObjectRef lockOnTarget() const;
    LockOnTargetBase* lockOnBase() const;
    void traceCamera();

    Ref<CharacterMotor> motor_;
    CameraRelativeAxis axis_;
    std::vector<ObjectRef> near_;      // items and action triggers walked into, oldest first
    std::vector<ObjectRef> autoDone_;  // automatic actions started, until left
    std::string prompt_;
    bool lockOn_ = false;
    bool flicked_ = false;  // the look stick is out; it must come back before the next change
    bool crouchToggle_ = false;
    bool sprintToggle_ = false;
    bool promptSet_ = false;
    CameraChoiceTrace cameraTrace_;
};

}  // namespace aisle
