// Camera triggers: the player walking into a volume writes the player controller's camera-state
// request (others leave it be), an empty state hands the camera back to the controller's own
// states, leaving changes nothing, and of two overlapping volumes the one entered last wins.
#include <gtest/gtest.h>

#include "character/camera_request_holder.h"
#include "character/player_controller.h"
#include "character/third_person_camera.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/install.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "world/trigger_change_camera_state.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60;

class CameraTriggers : public ::testing::Test {
  protected:
    Engine e;
    SceneObject& player = e.createObject("Player");
    PlayerController* controller = nullptr;

    CameraTriggers() {
        installSubsystems(e);
        player.setTag("Player");
        player.setPosition({0, 1, -20});
        player.add<Rigidbody>().isKinematic = true;
        player.add<CapsuleCollider>(0.3f, 1.8f);
        controller = &player.add<PlayerController>();
        e.frame(kFrame);
    }
    TriggerChangeCameraState& volume(const char* name, Vec3 at, const char* state,
                                     const char* point = "", bool smooth = true) {
        SceneObject& o = e.createObject(name);
        o.setPosition(at);
        o.setLocalScale({4, 3, 4});
        auto& t = o.add<TriggerChangeCameraState>();
        t.cameraState = state;
        t.customCameraPoint = point;
        t.smoothTransition = smooth;
        return t;
    }
    void walkTo(Vec3 p) {
        player.setPosition(p);
        for (int i = 0; i < 3; ++i) e.frame(kFrame);
    }
};

TEST_F(CameraTriggers, ThePlayerWalkingInWritesTheRequestAndLeavingKeepsIt) {
    volume("Galley", {0, 1, 0}, "Galley", "Counter", false);
    volume("Aisle", {0, 1, 10}, "");
    e.frame(kFrame);

    walkTo({0, 1, 0});
    EXPECT_EQ(controller->requestedState, "Galley");
    EXPECT_EQ(controller->requestedPoint, "Counter");
    EXPECT_TRUE(controller->changeState);
    EXPECT_FALSE(controller->smoothChange);  // at once
    EXPECT_EQ(controller->cameraChoice().state, "Galley");

    walkTo({0, 1, -20});  // out again: still asked for
    EXPECT_TRUE(controller->changeState);

    walkTo({0, 1, 10});  // a volume without a state hands the camera back
    EXPECT_FALSE(controller->changeState);
    EXPECT_TRUE(controller->smoothChange);
    EXPECT_EQ(controller->cameraChoice().state, "Default");
}

TEST_F(CameraTriggers, OthersLeaveItAndTheLastEnteredWins) {
    volume("Wide", {0, 1, 0}, "Wide");
    volume("Close", {0, 1, 3}, "Close");  // overlaps Wide between z 1 and 2
    SceneObject& passer = e.createObject("Trolley");
    passer.setTag("Untagged");
    passer.setPosition({0, 1, -20});
    passer.add<Rigidbody>().isKinematic = true;
    passer.add<BoxCollider>(Vec3{0.5f, 0.5f, 0.5f});
    e.frame(kFrame);
    passer.setPosition({0, 1, 0});
    for (int i = 0; i < 3; ++i) e.frame(kFrame);
    EXPECT_FALSE(controller->changeState);
    EXPECT_EQ(controller->requestedState, "");

    walkTo({0, 1, -0.5f});  // in Wide
    walkTo({0, 1, 1.5f});   // into Close as well, still in Wide
    EXPECT_EQ(controller->requestedState, "Close");
}

TEST(CameraTriggersForTheWalker, TheAttendantsHolderTakesTheRequestAndHerCameraFollowsIt) {
    // The cabin's attendant has no fighting controller: her CameraRequestHolder takes the
    // request, and the camera following her changes state by it.
    Engine e;
    installSubsystems(e);
    SceneObject& walker = e.createObject("Attendant");
    walker.setTag("Player");
    walker.setPosition({0, 1, -20});
    walker.add<Rigidbody>().isKinematic = true;
    walker.add<CapsuleCollider>(0.3f, 1.8f);
    auto& holder = walker.add<CameraRequestHolder>();
    SceneObject& eye = e.createObject("Camera");
    auto& camera = eye.add<ThirdPersonCamera>();
    camera.target = walker.ref();
    auto list = std::make_shared<TPCameraListData>();
    list->tpCameraStates.emplace_back("Galley");
    camera.CameraStateList = list;
    for (const char* name : {"GalleyView", "AisleView"}) {
        SceneObject& o = e.createObject(name);
        o.setPosition({0, 1, name[0] == 'G' ? 0.f : 10.f});
        o.setLocalScale({4, 3, 4});
        o.add<TriggerChangeCameraState>().cameraState = name[0] == 'G' ? "Galley" : "";
    }
    auto walkTo = [&](Vec3 p) {
        walker.setPosition(p);
        for (int i = 0; i < 3; ++i) e.frame(kFrame);
    };
    walkTo({0, 1, -20});
    EXPECT_EQ(camera.currentStateName, "Default");
    walkTo({0, 1, 0});
    EXPECT_EQ(holder.cameraStateChoice().state, "Galley");
    EXPECT_EQ(camera.currentStateName, "Galley");
    walkTo({0, 1, 10});
    EXPECT_FALSE(holder.request.changeCameraState);
    EXPECT_EQ(camera.currentStateName, "Default");
}

}  // namespace
}  // namespace aisle
