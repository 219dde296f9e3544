// The player's controller: actions from their buttons (and none from a disabled one), walking by
// the camera's view, lock-on requests to the camera, action triggers and the camera-state request.
#include "character/player_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "character/lock_on_target_base.h"
#include "character/motor_fixture.h"
#include "character/trigger_action.h"
#include "platform/render.h"
#include "platform/ui/text.h"

namespace aisle {
namespace {

using test::MessageLog;
using test::Yard;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Stands in for the camera's lock-on, and for a lever listening to its trigger.
class Listener : public Component {
  public:
    // The strings here are the message names the handlers answer to, so they have to match what
    // the controller and the triggers send. A wrong one would leave "heard" short of an entry.
    static void bind(Ops<Listener>& ops) {
        ops.add("UpdateLockOn", &Listener::updateLockOn);
        ops.add("ChangeTarget", &Listener::changeTarget);
        ops.add("OnTriggerAction", &Listener::onTriggerAction);
    }
    std::vector<std::string> heard;
    void updateLockOn(bool on) { heard.push_back(on ? "UpdateLockOn on" : "UpdateLockOn off"); }
    // Just the sign of the step is noted, so the lists compare direction and not size. A step of 0
    // would be noted as -1.
    void changeTarget(float step) {
        heard.push_back(step > 0 ? "ChangeTarget +1" : "ChangeTarget -1");
    }
    // A null reference is noted as "?" instead of being dereferenced.
    void onTriggerAction(ObjectRef who) {
        heard.push_back("OnTriggerAction " + (who ? who->name() : std::string("?")));
    }
};

// Fixture with a player at the origin, a camera behind and above it, and a label for prompts. A
// test feeds the input, runs frames, then reads the motor, the controller or what the camera's
// Listener heard.
class Controlled : public Yard {
  public:  // the action table's checks look at the player
    // Members are initialised in the order they are declared, and the later ones use the earlier:
    // the controller is added to the object of "me", and camHeard to "cam". Keep this order when
    // adding a member.
    Fighter me = fighter("Player", {});
    PlayerController& controller = me.object.add<PlayerController>();
    SceneObject& cam = e.createObject("Camera", &yard);
    Listener& camHeard = cam.add<Listener>();
    SceneObject& prompt = e.createObject("Prompt", &yard);

    Controlled() {
        e.registerType<PlayerController>("PlayerController");
        e.registerType<Listener>("Listener");
        e.registerType<TriggerAction>("TriggerAction");
        e.registerType<LockOnTargetBase>("LockOnTargetBase");
        cam.add<Camera>();
        cam.setPosition({0, 2, -3});
        prompt.add<Text>();
        controller.promptLabel = prompt.ref();
        // Lets the components start before the test body, so cameraChoice() already answers
        // "Default" when a test begins.
        run(0.1);
    }
    // One frame with the button down and one with it up. Without the second frame, two taps in a
    // row would look like one long press, and the toggle tests count on separate presses.
    void tap(InputName b) {
        input.pressButton(inputNameText(b));
        e.frame(kFrame);
        input.releaseButton(inputNameText(b));
        e.frame(kFrame);
    }
    // The sphere is a trigger, so it reports an overlap without pushing the player away. With its
    // radius of 0.6, a centre at most 0.3 from the player's axis overlaps the body, while a player
    // moved to x = 6 is well outside.
    SceneObject& triggerAt(const std::string& name, Vec3 at) {
        SceneObject& t = e.createObject(name, &yard);
        t.setPosition(at);
        t.add<SphereCollider>(0.6f).isTrigger = true;
        return t;
    }
};

// One row of the action table: the button to press, the setting that enables the action and the
// check that it took place. The setting comes back by reference because the test writes to it; a
// copy would leave the controller unchanged.
struct ActionCase {
    const char* name;
    InputName button;
    std::function<Actions&(ActionsController&)> action;
    std::function<bool(Controlled&)> happened;
};

// Each case is paired with a bool for whether the action is enabled, so five cases make ten tests.
class ActionButtons : public Controlled,
                      public ::testing::WithParamInterface<std::tuple<ActionCase, bool>> {};

TEST_P(ActionButtons, EachActionGoesByItsButtonAndNotWhenItIsOff) {
    const auto& [c, on] = GetParam();
    c.action(controller.actions).use = on;
    input.setStick({0, 1});  // sprinting needs a walk
    // One frame with the stick forward before the button goes down, so the player is already
    // moving when the press arrives.
    e.frame(kFrame);
    input.pressButton(inputNameText(c.button));
    // The button stays down for the whole 0.1 s, since crouching by default lasts as long as the
    // button is held. The time is also short enough to find a jump still in the air.
    run(0.1);
    EXPECT_EQ(c.happened(*this), on);
}

INSTANTIATE_TEST_SUITE_P(
    Controller, ActionButtons,
    ::testing::Combine(
        ::testing::Values(ActionCase{"Roll", InputName::B,
                                     [](ActionsController& a) -> Actions& { return a.Roll; },
                                     [](Controlled& f) { return f.me.motor.isRolling(); }},
                          ActionCase{"Jump", InputName::X,
                                     [](ActionsController& a) -> Actions& { return a.Jump; },
                                     [](Controlled& f) { return !f.me.motor.isGrounded(); }},
                          ActionCase{"Crouch", InputName::Y,
                                     [](ActionsController& a) -> Actions& { return a.Crouch; },
                                     [](Controlled& f) { return f.me.motor.isCrouching(); }},
                          ActionCase{"Sprint", InputName::LeftStickClick,
                                     [](ActionsController& a) -> Actions& { return a.Sprint; },
                                     [](Controlled& f) { return f.me.motor.isSprinting(); }},
                          ActionCase{"LockOn", InputName::RightStickClick,
                                     [](ActionsController& a) -> Actions& { return a.LockOn; },
                                     [](Controlled& f) {
                                         // The emptiness check has to come first: with lock-on
                                         // disabled nothing is heard, and heard[0] would read past
                                         // the end of an empty vector.
                                         return !f.camHeard.heard.empty() &&
                                                f.camHeard.heard[0] == "UpdateLockOn on";
                                     }}),
        ::testing::Bool()),
    [](const auto& c) {
        // Gives names such as RollOn and RollOff. The suffix keeps the two runs of a case apart,
        // as gtest requires unique names.
        return std::string(std::get<0>(c.param).name) + (std::get<1>(c.param) ? "On" : "Off");
    });

TEST_F(Controlled, TheStickWalksByTheCamerasView) {
    cam.setRotation(Quat::euler(0, 90, 0));  // looking along +X
    input.setStick({0, 1});
    run(1);
    // The player starts from rest, so the bound leaves room for gaining speed. Along Z it must
    // hardly move, which shows that the stick is turned by the camera's yaw and not taken in world
    // axes.
    EXPECT_GT(me.object.position().x, 2.5f);
    EXPECT_NEAR(me.object.position().z, 0, 0.05f);
    EXPECT_GT(me.object.forward().x, 0.99f);
}

TEST_F(Controlled, TheWalkKeyHeldWithTheArrowsWalksAndKeepsFromSprinting) {
    cam.setRotation(Quat::euler(0, 0, 0));  // looking along +Z
    // Measured over one second, the distance equals the average speed, so it can be compared
    // directly with runSpeed and walkSpeed. The half-second runs before each measurement keep the
    // change of speed out of it.
    auto distanceIn = [&](float seconds) {
        const float from = me.object.position().z;
        run(seconds);
        return me.object.position().z - from;
    };
    input.pressKey("up");
    run(0.5);  // up to speed
    const float running = distanceIn(1);
    EXPECT_NEAR(running, me.motor.runSpeed, 0.2f);
    input.pressKey("alt");
    run(0.5);
    EXPECT_NEAR(distanceIn(1), me.motor.walkSpeed, 0.2f);
    // The walk key is still down here, so the sprint button is pressed during a walk and must have
    // no effect.
    tap(InputName::LeftStickClick);
    EXPECT_FALSE(me.motor.isSprinting()) << "a walk is no sprint";
    input.releaseKey("alt");
    run(0.5);
    EXPECT_NEAR(distanceIn(1), running, 0.2f) << "let go, running again";
    controller.walkKey.clear();
    // Alt was released above, so this is a fresh press, made with the walk key already cleared.
    input.pressKey("alt");
    run(0.5);
    EXPECT_NEAR(distanceIn(1), running, 0.2f) << "no walk key: alt does nothing";
}

TEST_F(Controlled, CrouchTogglesWhenItIsNotHeldToCrouch) {
    // With this off, each press flips the crouch. The tap has already let go of the button when
    // the first check is made, so a held crouch would fail there.
    controller.actions.Crouch.pressToCrouch = false;
    tap(InputName::Y);
    EXPECT_TRUE(me.motor.isCrouching());
    run(0.2);
    EXPECT_TRUE(me.motor.isCrouching()) << "let go, still crouching";
    tap(InputName::Y);
    EXPECT_FALSE(me.motor.isCrouching());
}

TEST_F(Controlled, SprintTogglesAndStoppingEndsIt) {
    input.setStick({0, 1});
    tap(InputName::LeftStickClick);
    EXPECT_TRUE(me.motor.isSprinting());
    tap(InputName::LeftStickClick);
    EXPECT_FALSE(me.motor.isSprinting());
    tap(InputName::LeftStickClick);
    ASSERT_TRUE(me.motor.isSprinting());
    // The third tap left the sprint on. Centring the stick for 0.1 s ends it, and pushing forward
    // again without a click must not bring it back.
    input.setStick({});
    run(0.1);
    input.setStick({0, 1});
    run(0.1);
    EXPECT_FALSE(me.motor.isSprinting());
}

TEST_F(Controlled, LockOnTogglesAndAFlickOfTheLookChangesTheTarget) {
    tap(InputName::RightStickClick);
    // The second pair is the look stick. It stays over for 0.3 s, many frames, yet gives a single
    // ChangeTarget; centring it before the next flick lets that one count.
    input.setPadSticks({}, {1, 0});
    run(0.3);  // one flick held is one change
    input.setPadSticks({}, {});
    run(0.1);
    input.setPadSticks({}, {-1, 0});
    run(0.1);
    tap(InputName::RightStickClick);
    input.setPadSticks({}, {1, 0});
    run(0.1);  // not locked on: no change
    // ElementsAre checks order and number together, so a repeated change or one sent after
    // "UpdateLockOn off" fails too.
    EXPECT_THAT(camHeard.heard, ElementsAre("UpdateLockOn on", "ChangeTarget +1", "ChangeTarget -1",
                                            "UpdateLockOn off"));
}

TEST_F(Controlled, DropButtonsSendTheirMessages) {
    tap(InputName::RT);
    tap(InputName::LT);
    // These messages arrive on the player's own object, not on the camera.
    EXPECT_THAT(me.log.heard, ElementsAre("DropWeapon", "DropShield"));
}

TEST_F(Controlled, AnActionTriggerShowsItsPromptAndStartsOnInteract) {
    SceneObject& lever = triggerAt("Lever", {0, 0.9f, 0.3f});
    // A yaw of -90 points the lever along -X, away from the player's starting direction, so the
    // check on forward().x below can pass only after a turn.
    lever.setRotation(Quat::euler(0, -90, 0));
    auto& action = lever.add<TriggerAction>();
    action.message = "Pull the lever";
    SceneObject& spot = e.createObject("Spot", &yard);
    // Set 0.2 to the side of the player's start at x = 0, so that stepping onto it can be
    // measured.
    spot.setPosition({0.2f, 0, 0.1f});
    action.target = spot.ref();
    auto& heard = lever.add<Listener>();
    run(0.2);
    EXPECT_EQ(controller.prompt(), "Pull the lever");
    EXPECT_EQ(prompt.get<Text>()->text(), "Pull the lever");
    EXPECT_TRUE(prompt.activeSelf());

    tap(InputName::A);
    EXPECT_THAT(heard.heard, ElementsAre("OnTriggerAction Player"));
    EXPECT_LT(me.object.forward().x, -0.99f) << "turned to the trigger's facing";
    EXPECT_NEAR(me.object.position().x, 0.2f, 0.05f) << "stepped onto the target";
    // Exactly one line for one press; the assertion also guards the index below. The trace names
    // both objects by their path in the scene, while the Listener notes the bare name.
    ASSERT_EQ(events("action").size(), 1u);
    EXPECT_THAT(events("action")[0], HasSubstr(R"("trigger":"Yard/Lever","who":"Yard/Player")"));

    // Walking away takes the prompt off.
    me.object.setPosition({6, 0, 0});
    run(0.2);
    EXPECT_EQ(controller.prompt(), "");
    EXPECT_FALSE(prompt.activeSelf());
}

TEST_F(Controlled, AnAutomaticActionStartsByItselfOncePerVisit) {
    SceneObject& vault = triggerAt("Vault", {0, 0.9f, 0});
    vault.add<TriggerAction>().autoAction = true;
    auto& heard = vault.add<Listener>();
    // Long enough for many frames inside the trigger, which must still give one start.
    run(0.5);
    EXPECT_THAT(heard.heard, ElementsAre("OnTriggerAction Player"));
    EXPECT_EQ(controller.prompt(), "") << "no prompt for an automatic one";
    me.object.setPosition({6, 0, 0});
    // These frames with the player outside end the visit. Moving out and back without them would
    // leave nothing to tell a second visit from the first.
    run(0.2);
    me.object.setPosition({0, 0, 0});
    run(0.2);
    EXPECT_THAT(heard.heard, ::testing::SizeIs(2));
}

TEST_F(Controlled, AnActionTriggerWithoutItsComponentSaysSoInTheLog) {
    // The tag alone marks the crate as an action trigger. No TriggerAction is added, so there is
    // no message to show and the prompt stays empty.
    triggerAt("Crate", {0, 0.9f, 0}).setTag("ActionTrigger");
    run(0.2);
    EXPECT_THAT(trace.str(), HasSubstr("Missing TriggerAction Component on Crate"));
    EXPECT_EQ(controller.prompt(), "");
}

TEST_F(Controlled, TheCameraStateIsTheRequestUnlessStrafingElseTheControllersOwn) {
    EXPECT_EQ(controller.cameraChoice().state, "Default");
    input.pressButton("Y");
    run(0.1);
    EXPECT_EQ(controller.cameraChoice().state, "Crouch");
    input.releaseButton("Y");
    run(0.1);

    controller.requestedState = "Hangar";
    controller.requestedPoint = "Door";
    controller.smoothChange = false;
    // The request fields are filled in before the flag goes up, so no frame sees a half-written
    // request.
    controller.changeState = true;
    run(0.1);
    const PlayerController::CameraChoice c = controller.cameraChoice();
    EXPECT_EQ(c.state, "Hangar");
    EXPECT_EQ(c.point, "Door");
    EXPECT_FALSE(c.smooth);
    // Dropping the flag is enough to return to the controller's own state, although requestedState
    // still says "Hangar".
    controller.changeState = false;
    run(0.1);
    EXPECT_EQ(controller.cameraChoice().state, "Default");

    const auto lines = events("camera");
    // Default at the start, Crouch, Default, Hangar, Default. The frames in between, where the
    // state stays the same, add no line.
    ASSERT_EQ(lines.size(), 5u) << "once per change";
    EXPECT_THAT(lines[0], HasSubstr(R"("point":"","state":"Default")"));
    EXPECT_THAT(lines[1], HasSubstr(R"("state":"Crouch")"));
    EXPECT_THAT(lines[2], HasSubstr(R"("state":"Default")"));
    EXPECT_THAT(lines[3], HasSubstr(R"("point":"Door","state":"Hangar")"));
    EXPECT_THAT(lines[4], HasSubstr(R"("state":"Default")"));
}

TEST_F(Controlled, LockedOnTheCharacterFacesItsTargetAndTheCameraStrafes) {
    me.object.setTag("Player");
    auto& lock = cam.add<LockOnTargetBase>();
    lock.camera = cam.get<Camera>()->refAs<Camera>();
    // The foe stands at 45 degrees from +Z. For a player still facing +Z the dot product below
    // would be about 0.71, so 0.99 needs a real turn.
    Fighter foe = fighter("Foe", {3, 0, 3});
    run(0.2);
    tap(InputName::RightStickClick);
    ASSERT_TRUE(lock.isLockingOn());
    // The controller's own flag has to agree with the camera's lock, since they are separate
    // objects.
    EXPECT_TRUE(controller.lockingOn());
    run(1);
    EXPECT_TRUE(me.motor.isStrafing());
    EXPECT_EQ(controller.cameraChoice().state, "Strafing");
    const Vec3 to = (foe.object.position() - me.object.position()).normalized();
    EXPECT_GT(me.object.forward().dot(to), 0.99f) << "faces the target";
    tap(InputName::RightStickClick);
    run(0.1);
    EXPECT_FALSE(me.motor.isStrafing());
    EXPECT_EQ(controller.cameraChoice().state, "Default");
}

}  // namespace
}  // namespace aisle
