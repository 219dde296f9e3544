/*
 * Turns each frame's input into calls on the character's motor and messages to its own object and
 * the camera's. Trigger reports maintain a list of nearby things, from which the update picks one
 * to prompt for, start automatically or interact with. Sprint and lock-on are remembered here as
 * toggles but corrected from what the motor and the camera's lock-on component report, so those
 * two have the last word. Most of the work needs both a motor and an input subsystem; without
 * either, the update does nothing.
 */
#include "character/player_controller.h"

#include <algorithm>

#include "character/character_motor.h"
#include "character/collectable_melee.h"
#include "character/lock_on_target_base.h"
#include "character/melee_equipment_manager.h"
#include "character/melee_items.h"
#include "character/trigger_action.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/ui/text.h"

namespace aisle {

namespace {

// An item lying in the world, not in someone's hand.
CollectableMelee* freeItem(SceneObject& o) {
    if (!o.compareTag("Weapon")) return nullptr;
    auto* item = o.get<CollectableMelee>();
    if (!item || !item->isActiveAndEnabled()) return nullptr;
    if (o.getInParent<MeleeEquipmentManager>()) return nullptr;  // held
    return item;
}

}  // namespace

bool PlayerController::pressed(const Input& in, const Actions& action, InputName button) const {
    return action.use && in.buttonPressed(inputNameText(button));
}

bool PlayerController::held(const Input& in, const Actions& action, InputName button) const {
    return action.use && in.buttonHeld(inputNameText(button));
}

void PlayerController::start() {
    if (auto* m = object().get<CharacterMotor>()) motor_ = m->refAs<CharacterMotor>();
    findCamera();
    showPrompt({});
}

void PlayerController::onDisable() {
    // No update follows to correct the motor while this is disabled, so the last push and a raised
    // guard are cleared here.
    if (CharacterMotor* m = motor_.get()) {
        m->move({});
        m->setDefending(false);
    }
}

SceneObject* PlayerController::findCamera() {
    // A camera already set or found is kept even if it is inactive; the search runs only once the
    // reference is empty or its object is gone.
    if (SceneObject* c = camera.get()) return c;
    SceneObject* found = nullptr;
    engine().forEachObject([&](SceneObject& o) {
        if (!found && o.activeInHierarchy() && o.get<Camera>()) found = &o;
    });
    if (found) camera = found->ref();
    return found;
}

PlayerController::CameraChoice PlayerController::cameraChoice() const {
    const CharacterMotor* m = motor_.get();
    return chooseCameraState(
        {requestedState, requestedPoint, changeState, smoothChange, keepDirection},
        m && m->isCrouching(), m && m->isStrafing());
}

void PlayerController::requestCameraState(const CameraStateRequest& request) {
    // In the order a camera trigger writes them.
    smoothChange = request.smoothCameraState;
    requestedState = request.customCameraState;
    requestedPoint = request.customCameraPoint;
    changeState = request.changeCameraState;
    keepDirection = request.keepDirection;
}

void PlayerController::traceCamera() {
    cameraTrace_.note(engine(), cameraChoice());
}

void PlayerController::onTriggerEnter(SceneObject& other) {
    const bool item = other.compareTag("Weapon");
    // The "Weapon" tag alone is enough to be listed; whether the item can really be picked up is
    // checked later, in nearest().
    const bool action = !item && other.get<TriggerAction>();
    if (!item && !action) {
        // Scenes tag their action triggers; any other volume (a camera trigger, an order
        // area) is none of ours.
        if (other.compareTag("ActionTrigger"))
            engine().log().warning("Missing TriggerAction Component on " + other.name());
        return;
    }
    const ObjectRef r = other.ref();
    // An object entered again while still listed keeps its old place, so it does not become the
    // newest.
    if (std::find(near_.begin(), near_.end(), r) == near_.end()) near_.push_back(r);
}

void PlayerController::onTriggerExit(SceneObject& other) {
    const ObjectRef r = other.ref();
    std::erase(near_, r);
    // Forgetting the visit lets an automatic action start again the next time the character walks
    // in.
    std::erase(autoDone_, r);
}

SceneObject* PlayerController::nearest() {
    // Pruning first is what allows the loop below to dereference each entry unchecked. An object
    // switched off is dropped for good and needs a new trigger entry to be listed again.
    std::erase_if(near_, [](const ObjectRef& r) {
        const SceneObject* o = r.get();
        return !o || !o->activeInHierarchy();
    });
    // The last walked into wins: it is the one the player just turned to.
    for (auto it = near_.rbegin(); it != near_.rend(); ++it) {
        SceneObject* o = it->get();
        // An item now in someone's hand stays listed but is passed over, so an older neighbour can
        // be chosen instead.
        if (freeItem(*o) || o->get<TriggerAction>()) return o;
    }
    return nullptr;
}

void PlayerController::showPrompt(const std::string& text) {
    // promptSet_ lets the very first call through even though its empty text equals the initial
    // prompt_; that call is what hides the label at the start.
    if (text == prompt_ && promptSet_) return;
    promptSet_ = true;
    prompt_ = text;
    SceneObject* label = promptLabel.get();
    if (!label) return;
    if (auto* t = label->get<Text>()) t->setText(text);
    label->setActive(!text.empty());
}

void PlayerController::interact(SceneObject& at) {
    if (CollectableMelee* item = freeItem(at)) {
        // Whatever is not a MeleeShield, a missing melee item included, goes to the weapon
        // handler.
        const bool shield = dynamic_cast<const MeleeShield*>(item->meleeItem()) != nullptr;
        object().sendMessage(shield ? "SetShieldHandler" : "SetWeaponHandler",
                             item->refAs<CollectableMelee>());
        return;
    }
    startAction(at);
}

void PlayerController::startAction(SceneObject& trigger) {
    const auto* action = trigger.get<TriggerAction>();
    if (!action) {
        engine().log().warning("Missing TriggerAction Component on " + trigger.name());
        return;
    }
    showPrompt({});
    // The character is turned and placed before the message goes out, so its receivers find it
    // already in position.
    if (CharacterMotor* m = motor_.get()) m->faceRotation(trigger.rotation());
    // The action's animation is matched to its target: the character steps onto it.
    if (const SceneObject* t = action->target.get()) object().setPosition(t->position());
    engine().trace().event("action", {{"who", object().path()}, {"trigger", trigger.path()}});
    trigger.sendMessage("OnTriggerAction", object().ref());
}

LockOnTargetBase* PlayerController::lockOnBase() const {
    const SceneObject* c = camera.get();
    return c ? c->get<LockOnTargetBase>() : nullptr;
}

ObjectRef PlayerController::lockOnTarget() const {
    const LockOnTargetBase* base = lockOnBase();
    const SceneObject* target = base ? base->currentTarget() : nullptr;
    return target ? target->ref() : ObjectRef{};
}

void PlayerController::lockOn(bool on) {
    // The wish is stored first and then overwritten by the camera's own state; it stands only when
    // the camera has no lock-on component.
    lockOn_ = on;
    if (SceneObject* c = findCamera()) c->sendMessage("UpdateLockOn", on);
    // With nobody in sight the camera's lock-on stays off, and the next press looks again.
    if (const LockOnTargetBase* base = lockOnBase()) lockOn_ = base->isLockingOn();
}

void PlayerController::update() {
    CharacterMotor* m = motor_.get();
    const Input* in = engine().subsystem<Input>();
    if (!m || !in) return;
    const ActionsController& a = actions;

    // Moving by the camera's view.
    const SceneObject* view = findCamera();
    const Vec2 stick = in->movement();
    // Keys are all or nothing: the walk key holds them to a walk (half a push or less walks).
    const bool walking = !walkKey.empty() && in->keyHeld(walkKey);
    Vec3 direction = axis_.direction(stick, view);
    // A full push of 1 is cut to 0.5 in the same direction, while a push of 0.3 passes unchanged.
    if (walking && direction.length() > kWalkPush) direction = direction.normalized() * kWalkPush;
    m->move(direction);
    axis_.step(stick, view);

    if (pressed(*in, a.Sprint, a.Sprint.input)) sprintToggle_ = !sprintToggle_;
    if (stick.length() < CameraRelativeAxis::kDeadZone) sprintToggle_ = false;  // stopping ends it
    m->setSprint(a.Sprint.use && sprintToggle_ && !walking, a.Sprint);
    // When the motor is not sprinting after the request, the toggle is cleared, so sprinting does
    // not resume by itself later and needs another press.
    if (!m->isSprinting()) sprintToggle_ = false;

    if (a.Crouch.pressToCrouch) {
        m->setCrouch(held(*in, a.Crouch, a.Crouch.input));
    } else if (pressed(*in, a.Crouch, a.Crouch.input)) {
        // The flip starts from the motor's actual stance, not the last toggle, so a crouch that
        // ended some other way does not cost an extra press.
        crouchToggle_ = !m->isCrouching();
        m->setCrouch(crouchToggle_);
    }

    m->setDefending(held(*in, a.Defense, a.Defense.input));
    if (pressed(*in, a.Attack, a.Attack.input)) m->attack();
    if (pressed(*in, a.Roll, a.Roll.input)) m->roll(a.Roll);
    if (pressed(*in, a.Jump, a.Jump.input)) m->jump(a.Jump);

    // Lock-on and target changes.
    if (const LockOnTargetBase* base = lockOnBase()) lockOn_ = base->isLockingOn();
    if (pressed(*in, a.LockOn, a.LockOn.input)) lockOn(!lockOn_);
    if (lockOn_ && m->isDead()) lockOn(false);
    const float look = in->look().x;
    // With flick at 0.7, a change needs the stick at 0.7 or more now and under 0.35 the frame
    // before, so holding it out sends a single change.
    if (lockOn_ && !flicked_ && std::abs(look) >= flick) {
        if (SceneObject* c = findCamera()) c->sendMessage("ChangeTarget", look > 0 ? 1.f : -1.f);
    }
    flicked_ = std::abs(look) >= flick * 0.5f;
    m->setStrafeTarget(lockOn_ ? lockOnTarget() : ObjectRef{});

    // Dropping.
    if (in->buttonPressed(inputNameText(dropWeaponInput))) object().sendMessage("DropWeapon");
    if (in->buttonPressed(inputNameText(dropShieldInput))) object().sendMessage("DropShield");

    // What the character stands at, and interacting with it.
    SceneObject* at = m->canAct() ? nearest() : nullptr;
    const auto* action = at ? at->get<TriggerAction>() : nullptr;
    if (action && action->autoAction) {
        if (std::find(autoDone_.begin(), autoDone_.end(), at->ref()) == autoDone_.end()) {
            // Recorded before starting, so the following frames of the same visit skip it.
            autoDone_.push_back(at->ref());
            startAction(*at);
        }
        // An automatic action shows no prompt and takes no button, even after it has run.
        at = nullptr;
    }
    if (at) {
        const CollectableMelee* item = freeItem(*at);
        // nearest() returns only free items or objects with a TriggerAction, so action is not null
        // when item is.
        showPrompt(item ? item->prompt() : action->message);
        if (pressed(*in, a.Interact, a.Interact.input)) interact(*at);
    } else {
        showPrompt({});
    }
    traceCamera();
}

}  // namespace aisle
