// The third-person camera: its states by name and look point, smooth and immediate changes, the
// controller's own states, the angle and distance limits, turning by stick and drag, the pull-in
// in front of walls and the lock-on framing, on a floor with the player and a few boxes.
#include "character/third_person_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "character/camera_state_request.h"
#include "character/player_body.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/install.h"
#include "platform/physics/colliders.h"
#include "platform/render.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60;

// Stands in for the player controller: a request and how the character stands.
class FakeController : public Component, public CameraStateSource {
  public:
    CameraStateRequest request;
    bool crouching = false, strafing = false;
    CameraStateChoice cameraStateChoice() const override {
        return chooseCameraState(request, crouching, strafing);
    }
};

std::shared_ptr<TPCameraListData> states() {
    auto list = std::make_shared<TPCameraListData>();
    list->Name = "Test";
    TPCameraState& d = list->tpCameraStates.front();
    d.right = 0;
    d.defaultDistance = 3;
    d.maxDistance = 4;
    d.minDistance = 1;
    TPCameraState near("Crouch");
    near.right = 0;
    near.defaultDistance = 1.2f;
    near.height = 0.9f;
    list->tpCameraStates.push_back(near);
    TPCameraState strafe("Strafing");
    strafe.defaultDistance = 1.5f;
    list->tpCameraStates.push_back(strafe);
    TPCameraState over("Overhead");
    over.cameraMode = TPCameraMode::FixedPoint;
    over.lookPoints = {{"A", {0, 6, -4}, {45, 0, 0}, false},
                       {"B", {5, 3, 0}, {10, -90, 0}, false},
                       {"Free", {3, 4, 3}, {}, true}};
    list->tpCameraStates.push_back(over);
    TPCameraState side("Side");
    side.cameraMode = TPCameraMode::FixedAngle;
    side.fixedAngle = {90, 30};
    side.right = 0;
    side.defaultDistance = 4;
    side.maxDistance = 5;
    list->tpCameraStates.push_back(side);
    return list;
}

class ThirdPerson : public ::testing::Test {
  protected:
    Engine e;
    SceneObject& root = e.createObject("Ground");
    SceneObject& player = e.createObject("Player", &root);
    SceneObject& cam = e.createObject("Main Camera", &root);
    ThirdPersonCamera* camera = nullptr;
    FakeController* controller = nullptr;
    Input* input = nullptr;

    ThirdPerson() {
        installSubsystems(e);
        input = e.subsystem<Input>();
        box("Floor", {0, -0.5f, 0}, {60, 1, 60});
        player.add<PlayerBody>();
        controller = &player.add<FakeController>();
        camera = &cam.add<ThirdPersonCamera>();
        camera->CameraStateList = states();
    }
    SceneObject& box(const std::string& name, Vec3 at, Vec3 size) {
        SceneObject& o = e.createObject(name, &root);
        o.setPosition(at);
        o.add<BoxCollider>(size);
        return o;
    }
    void run(double seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i)
            e.frame(kFrame);
    }
    void look(Vec2 stick) { input->setPadSticks({}, stick); }
    void ask(std::string state, std::string point, bool smooth) {
        controller->request = {std::move(state), std::move(point), true, smooth, true};
    }
    Vec3 aim() const { return player.position() + Vec3{0, camera->currentState().height, 0}; }
    float flatDistance() const {
        const Vec3 d = cam.position() - aim();
        return std::hypot(d.x, d.z);
    }
    float yawOfView() const {
        const Vec3 f = cam.forward();
        return std::atan2(f.x, f.z) * 180 / 3.14159265f;
    }
};

// --- which state ---------------------------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    bool change, crouching, strafing;
    const char* state;
    const char* point;
    bool smooth;
};

TEST(CameraStateChoice, TheRequestUnlessStrafingElseTheControllersOwnStates) {
    const ChoiceCase cases[] = {
        {"nothing asked", false, false, false, "Default", "", true},
        {"crouching", false, true, false, "Crouch", "", true},
        {"strafing", false, false, true, "Strafing", "", true},
        {"strafing while crouched", false, true, true, "Strafing", "", true},
        {"a request", true, false, false, "Hall", "Door", false},
        {"a request beats crouching", true, true, false, "Hall", "Door", false},
        {"strafing beats a request", true, false, true, "Strafing", "", true},
    };
    for (const ChoiceCase& c : cases) {
        const CameraStateRequest r{"Hall", "Door", c.change, false, false};
        const CameraStateChoice got = chooseCameraState(r, c.crouching, c.strafing);
        EXPECT_EQ(got.state, c.state) << c.name;
        EXPECT_EQ(got.point, c.point) << c.name;
        EXPECT_EQ(got.smooth, c.smooth) << c.name;
        EXPECT_FALSE(got.keepDirection) << c.name;  // the request's, whoever chose
    }
}

TEST_F(ThirdPerson, StartsBehindThePlayerAtTheDefaultDistanceLookingAtTheAim) {
    player.setRotation(Quat::euler(0, 90, 0));  // facing +X
    run(0.1);
    EXPECT_EQ(camera->currentStateName, "Default");
    EXPECT_NE(cam.get<Camera>(), nullptr);
    EXPECT_EQ(camera->target.get(), &player);
    EXPECT_NEAR((cam.position() - aim()).length(), 3, 1e-3f);
    EXPECT_LT(cam.position().x, player.position().x - 2);  // behind her
    EXPECT_GT(cam.position().y, aim().y);                  // 15 degrees above the aim
    EXPECT_GT(cam.forward().dot((aim() - cam.position()).normalized()), 0.9999f);
}

TEST_F(ThirdPerson, ACrouchingOrStrafingControllerGetsItsOwnStatesSmoothly) {
    run(0.5);
    controller->crouching = true;
    e.frame(kFrame);
    EXPECT_EQ(camera->currentStateName, "Crouch");
    EXPECT_TRUE(camera->transitioning());
    EXPECT_GT((cam.position() - aim()).length(), 1.5f);  // on its way, not there yet
    run(3);
    EXPECT_FALSE(camera->transitioning());
    EXPECT_NEAR((cam.position() - aim()).length(), 1.2f, 1e-3f);
    controller->strafing = true;
    e.frame(kFrame);
    EXPECT_EQ(camera->currentStateName, "Strafing");
    controller->strafing = controller->crouching = false;
    e.frame(kFrame);
    EXPECT_EQ(camera->currentStateName, "Default");
}

TEST_F(ThirdPerson, AnImmediateRequestJumpsASmoothOneEasesAtTheNewStatesRate) {
    run(0.5);
    ask("Crouch", "", false);
    e.frame(kFrame);
    EXPECT_EQ(camera->currentStateName, "Crouch");
    EXPECT_FALSE(camera->transitioning());
    EXPECT_NEAR((cam.position() - aim()).length(), 1.2f, 1e-3f);

    ask("Default", "", true);
    const Vec3 before = cam.position();
    e.frame(kFrame);
    // One frame of easing at smoothFollow 10 covers 1 - e^(-10/60) of the way: about 15 %.
    const float far = (cam.position() - aim()).length();
    EXPECT_GT(far, 1.2f + 0.1f);
    EXPECT_LT(far, 1.2f + 0.5f);
    EXPECT_GT((cam.position() - before).length(), 0.1f);
    run(2);
    EXPECT_NEAR((cam.position() - aim()).length(), 3, 1e-2f);
}

struct PointCase {
    const char* point;
    Vec3 at;
    Vec3 euler;
};

TEST_F(ThirdPerson, AFixedPointStateStandsAtTheNamedLookPointOrItsFirst) {
    run(0.2);
    const PointCase cases[] = {
        {"B", {5, 3, 0}, {10, -90, 0}},
        {"A", {0, 6, -4}, {45, 0, 0}},
        {"NoSuchPoint", {0, 6, -4}, {45, 0, 0}},  // unknown: the state's first
        {"", {0, 6, -4}, {45, 0, 0}},
    };
    for (const PointCase& c : cases) {
        ask("Overhead", c.point, false);
        e.frame(kFrame);
        EXPECT_EQ(camera->currentPointName(), c.point);
        const Vec3 p = cam.position();
        EXPECT_NEAR((p - c.at).length(), 0, 1e-4f) << c.point;
        const Vec3 want = Quat::euler(c.euler.x, c.euler.y, c.euler.z).rotate({0, 0, 1});
        EXPECT_GT(cam.forward().dot(want), 0.9999f) << c.point;
    }
    // A point that may turn freely looks at the player from where it stands, as she walks.
    ask("Overhead", "Free", false);
    player.setPosition({-2, 0, 1});
    run(1);
    EXPECT_NEAR((cam.position() - Vec3{3, 4, 3}).length(), 0, 1e-4f);
    EXPECT_GT(cam.forward().dot((aim() - cam.position()).normalized()), 0.999f);
}

TEST_F(ThirdPerson, AnUnknownStateKeepsTheCurrentOneAndIsSaidOnce) {
    run(0.2);
    ask("Hall", "", false);
    run(0.5);
    EXPECT_EQ(camera->currentStateName, "Default");
    int said = 0;
    for (const Log::Line& l : e.log().lines())
        if (l.text == "No camera state named \"Hall\"; keeping \"Default\"") ++said;
    EXPECT_EQ(said, 1);
    // Without a list the camera still works, in the one "Default" state.
    camera->CameraStateList = nullptr;
    controller->request = {};
    run(0.5);
    EXPECT_EQ(camera->currentState().Name, "Default");
    EXPECT_LE(camera->distance(), TPCameraState("Default").maxDistance);
    EXPECT_NEAR((cam.position() - aim()).length(), camera->distance(), 0.05f);
}

TEST_F(ThirdPerson, AFixedAngleStateHoldsItsAngleWhateverThePlayerDoes) {
    ask("Side", "", false);
    player.setRotation(Quat::euler(0, 200, 0));
    look({1, 1});
    run(1);
    EXPECT_NEAR(camera->horizontalAngle(), 90, 1e-3f);
    EXPECT_NEAR(camera->verticalAngle(), 30, 1e-3f);
    EXPECT_NEAR(yawOfView(), 90, 0.05f);  // looking along +X from the player's -X side
    EXPECT_LT(cam.position().x, player.position().x - 3);
}

// --- turning and limits
// ----------------------------------------------------------------------------

TEST_F(ThirdPerson, TheLookStickTurnsItWithinTheVerticalLimits) {
    run(0.2);
    const float yaw = camera->horizontalAngle();
    look({0.5f, 0});
    run(1);
    // 150 degrees a second at full stick: half a stick for a second turns 75 degrees right.
    EXPECT_NEAR(camera->horizontalAngle() - yaw, 75, 1);
    EXPECT_NEAR(yawOfView() - yaw, 75, 1);
    look({0, 1});  // looking up brings it down to its lowest angle
    run(3);
    EXPECT_NEAR(camera->verticalAngle(), -40, 1e-3f);
    look({0, -1});
    run(3);
    EXPECT_NEAR(camera->verticalAngle(), 80, 1e-3f);
    EXPECT_GT(cam.position().y, aim().y + 2.9f);
}

TEST_F(ThirdPerson, HorizontalLimitsNarrowerThanACircleHoldTheAngle) {
    auto list = states();
    list->tpCameraStates.front().xMinLimit = -30;
    list->tpCameraStates.front().xMaxLimit = 30;
    camera->CameraStateList = list;
    run(0.2);
    look({1, 0});
    run(2);
    EXPECT_NEAR(camera->horizontalAngle(), 30, 1e-3f);
    look({-1, 0});
    run(2);
    EXPECT_NEAR(camera->horizontalAngle(), -30, 1e-3f);
}

TEST_F(ThirdPerson, ZoomMovesWithinTheDistanceLimitsOnlyWhereTheStateAllowsIt) {
    run(0.2);
    cam.sendMessage("Zoom", 2.f);
    EXPECT_EQ(camera->distance(), 3);  // useZoom is off
    auto list = states();
    list->tpCameraStates.front().useZoom = true;
    camera->CameraStateList = list;
    cam.sendMessage("Zoom", 2.f);
    EXPECT_NEAR(camera->distance(), 2.5f, 1e-5f);
    cam.sendMessage("Zoom", 100.f);
    EXPECT_EQ(camera->distance(), 1);
    cam.sendMessage("Zoom", -100.f);
    EXPECT_EQ(camera->distance(), 4);
    run(0.5);
    EXPECT_NEAR((cam.position() - aim()).length(), 4, 1e-3f);
}

TEST_F(ThirdPerson, ADragOnTheOpenViewTurnsItOneThatStartsOnAButtonDoesNot) {
    SceneObject& hud = e.createObject("HUD", &root);
    hud.add<Canvas>();
    SceneObject& pad = e.createObject("Pad", &hud);
    addRect(pad, {0, 0}, {0, 0}, {200, 200}).setPivot({0, 0});
    pad.add<Image>();
    run(0.2);
    const float yaw = camera->horizontalAngle();
    // From the pad out over the view: the pad keeps it.
    input->pointerDown({100, 100});
    e.frame(kFrame);
    for (int i = 1; i <= 10; ++i) {
        input->pointerMove({100.f + 40.f * float(i), 100});
        e.frame(kFrame);
    }
    input->pointerUp({500, 100});
    e.frame(kFrame);
    EXPECT_NEAR(camera->horizontalAngle(), yaw, 1e-4f);
    // On the open view: 200 px to the right at a quarter degree a pixel turns it 50 degrees.
    input->pointerDown({640, 360}, 1);
    e.frame(kFrame);
    for (int i = 1; i <= 10; ++i) {
        input->pointerMove({640.f + 20.f * float(i), 360}, 1);
        e.frame(kFrame);
    }
    input->pointerUp({840, 360}, 1);
    e.frame(kFrame);
    EXPECT_NEAR(camera->horizontalAngle() - yaw, 50, 1e-3f);
    // A thumb held on the pad while another finger drags the view: only that finger turns it.
    input->pointerDown({100, 100}, 1);
    input->pointerDown({640, 360}, 2);
    e.frame(kFrame);
    for (int i = 1; i <= 10; ++i) {
        input->pointerMove({100.f + 5.f * float(i), 100}, 1);
        input->pointerMove({640.f - 20.f * float(i), 360}, 2);
        e.frame(kFrame);
    }
    input->pointerUp({440, 360}, 2);
    input->pointerUp({150, 100}, 1);
    e.frame(kFrame);
    EXPECT_NEAR(camera->horizontalAngle() - yaw, 0, 1e-3f);
}

TEST_F(ThirdPerson, AutoTurnSwingsItBehindThePlayerOnlyAWhileAfterTheLastTurnByHand) {
    camera->autoTurn = 3;
    run(0.2);
    look({1, 0});
    run(0.5);
    look({});
    const float turned = camera->horizontalAngle();
    EXPECT_GT(turned, 60);
    run(1);  // within the pause: it stays where it was turned
    EXPECT_NEAR(camera->horizontalAngle(), turned, 1e-3f);
    run(4);
    EXPECT_NEAR(camera->horizontalAngle(), 0, 1);  // behind her again (she faces +Z)
}

// --- obstacles -----------------------------------------------------------------------------------

TEST_F(ThirdPerson, AWallBehindPullsItInAlongTheFloorButNoNearerThanTheMinimum) {
    run(0.2);
    const float height = cam.position().y;
    box("Wall", {0, 2, -1.5f}, {10, 4, 0.2f});
    run(0.5);
    EXPECT_GT(cam.position().z, -1.5f + 0.1f);  // in front of the wall
    EXPECT_LT(cam.position().z, player.position().z);
    EXPECT_NEAR(cam.position().y, height, 1e-3f);  // at its full height
    // A wall right behind her: it stops at cullingMinDist behind the aim.
    auto list = states();
    list->tpCameraStates.front().cullingMinDist = 0.6f;
    camera->CameraStateList = list;
    e.destroy(*root.find("Wall"));
    box("Wall", {0, 2, -0.45f}, {10, 4, 0.2f});
    run(0.5);
    EXPECT_NEAR(flatDistance(), 0.6f, 1e-3f);
    // Nothing in the way: all the way out again.
    e.destroy(*root.find("Wall"));
    run(0.5);
    EXPECT_NEAR((cam.position() - aim()).length(), 3, 1e-3f);
}

// --- lock-on -------------------------------------------------------------------------------------

TEST_F(ThirdPerson, ALockedTargetIsFramedWithThePlayerAndReleasedOnClear) {
    SceneObject& foe = e.createObject("Foe", &root);
    foe.setPosition({6, 0, 2});
    run(0.2);
    cam.sendMessage("SetTargetLockOn", foe.ref());
    EXPECT_EQ(camera->lockTarget().get(), &foe);
    run(2);
    // Looking from behind her towards the target, both on the screen.
    const Vec3 toFoe = (foe.position() - player.position()).normalized();
    const Vec3 f = cam.forward();
    const Vec3 flat{f.x, 0, f.z};
    EXPECT_GT(flat.normalized().dot(toFoe), 0.99f);
    const Camera& view = *cam.get<Camera>();
    const Screen screen{1280, 720};
    for (const Vec3 p : {aim(), foe.position() + Vec3{0, 1, 0}}) {
        const Vec3 s = view.worldToScreen(p, screen);
        EXPECT_GT(s.z, 0);
        EXPECT_GT(s.x, 0);
        EXPECT_LT(s.x, 1280);
        EXPECT_GT(s.y, 0);
        EXPECT_LT(s.y, 720);
    }
    // The look stick does nothing while locked; after the clear it turns the view again from
    // where it was.
    const float locked = camera->horizontalAngle();
    look({1, 0});
    run(0.5);
    EXPECT_NEAR(camera->horizontalAngle(), locked, 0.5f);
    cam.sendMessage("ClearTargetLockOn");
    EXPECT_EQ(camera->lockTarget().get(), nullptr);
    run(0.2);
    EXPECT_GT(camera->horizontalAngle(), locked + 20);
}

TEST_F(ThirdPerson, ATargetThatIsGoneLeavesItFollowingFreely) {
    SceneObject& foe = e.createObject("Foe", &root);
    foe.setPosition({6, 0, 0});
    run(0.2);
    cam.sendMessage("SetTargetLockOn", foe.ref());
    run(1);
    e.destroy(foe);
    run(0.1);
    EXPECT_EQ(camera->lockTarget().get(), nullptr);
    const float yaw = camera->horizontalAngle();
    look({1, 0});
    run(0.2);
    EXPECT_GT(camera->horizontalAngle(), yaw + 20);
}

}  // namespace
}  // namespace aisle
