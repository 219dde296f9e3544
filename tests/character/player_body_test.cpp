// The player's walking body and the camera following it, in small cabins built here: a floor,
// walls, seat rows and tagged objects.
#include "character/player_body.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "character/third_person_camera.h"
#include "character/walk_fixture.h"
#include "platform/contact_probe.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render.h"

namespace aisle {
namespace {

using testing::ContactProbe;
using ::testing::HasSubstr;

using test::kFrame;
using test::Walk;

// --- walking -------------------------------------------------------------------------------------

struct Heading {
    const char* name;
    Vec2 axis;
    Vec3 direction;  // where the world-space axis walks
};

class Walking : public Walk, public ::testing::WithParamInterface<Heading> {};

TEST_P(Walking, WalksAtAboutThreeMetresASecondFacingWhereItGoes) {
    input.setStick(GetParam().axis);
    run(1.05);  // the first frame runs no physics step
    const Vec3 moved = player.position();
    const Vec3 want = GetParam().direction * 3.f;
    EXPECT_NEAR(moved.x, want.x, 0.1f);
    EXPECT_NEAR(moved.z, want.z, 0.1f);
    EXPECT_NEAR(moved.y, 0, 0.02f);  // on the floor, not sinking or hopping
    const Vec3 f = player.forward();
    EXPECT_GT(f.dot(GetParam().direction), 0.999f);
    EXPECT_NEAR(player.up().y, 1, 1e-4f);  // upright
}

INSTANTIATE_TEST_SUITE_P(Player, Walking,
                         ::testing::Values(Heading{"Forward", {0, 1}, {0, 0, 1}},
                                           Heading{"Right", {1, 0}, {1, 0, 0}},
                                           Heading{"Back", {0, -1}, {0, 0, -1}},
                                           Heading{"Diagonal", {0.6f, 0.8f}, {0.6f, 0, 0.8f}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Walk, KeysWalkTooAndLettingGoStops) {
    input.pressKey("d");
    run(0.5);
    input.releaseKey("d");
    run(0.5);
    const float x = player.position().x;
    EXPECT_NEAR(x, 1.5f, 0.1f);  // 30 steps: the release lands one frame after it is queued
    run(0.5);
    EXPECT_EQ(player.position().x, x);
}

TEST_F(Walk, CameraSpaceTurnsTheAxisWithTheCamera) {
    SceneObject& cam = e.createObject("Cam");
    cam.setRotation(Quat::euler(20, 90, 0));  // looking down a little, towards +X
    body.moveSpace = MoveSpace::Camera;
    body.camera = cam.ref();
    const Vec3 ahead = body.moveDirection({0, 1});
    EXPECT_NEAR(ahead.x, 1, 1e-5f);
    EXPECT_NEAR(ahead.z, 0, 1e-5f);
    const Vec3 right = body.moveDirection({1, 0});
    EXPECT_NEAR(right.z, -1, 1e-5f);
    const Vec2 back = body.axisToward({-1, 0, 0});
    EXPECT_NEAR(back.x, 0, 1e-5f);
    EXPECT_NEAR(back.y, -1, 1e-5f);
    EXPECT_NEAR(body.axisToward({0, 0, -1}).x, 1, 1e-5f);  // the camera's right
    input.setStick({0, 1});
    run(1.05);
    EXPECT_NEAR(player.position().x, 3, 0.1f);
}

// A held stick keeps the view it was pressed in while the camera turns; letting go or turning
// the stick far takes the camera's new view.
TEST_F(Walk, AHeldStickKeepsTheCameraViewItWasPressedIn) {
    SceneObject& cam = e.createObject("Cam");
    body.moveSpace = MoveSpace::Camera;
    body.camera = cam.ref();
    struct Case {
        const char* what;
        Vec2 stick;
        float cameraYaw;  // where the camera looks when this stick is given
        Vec3 walks;
    };
    const Case cases[] = {
        {"pressed Left with the camera along +Z", {-1, 0}, 0, {-1, 0, 0}},
        {"still held while the camera swings to -X", {-1, 0}, -90, {-1, 0, 0}},
        {"nudged a little: still the view it was pressed in",
         {-0.95f, 0.3f},
         -90,
         {-0.95f, 0, 0.3f}},
        {"turned far to Up: the camera's view now", {0, 1}, -90, {-1, 0, 0}},
        {"let go", {0, 0}, 180, {0, 0, 0}},
        {"pressed Left again with the camera along -Z", {-1, 0}, 180, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        cam.setRotation(Quat::euler(20, c.cameraYaw, 0));
        input.setStick(c.stick);
        run(2 * kFrame);
        const Vec3 want = c.walks.length() > 0 ? c.walks.normalized() * c.stick.length() : Vec3{};
        const Vec3 dir = body.moveDirection(c.stick);
        EXPECT_NEAR(dir.x, want.x, 0.02f) << c.what;
        EXPECT_NEAR(dir.z, want.z, 0.02f) << c.what;
        // What the walk-to step asks for is walked in the basis the step will use.
        const Vec2 back = body.axisToward(dir);
        EXPECT_NEAR(back.x, c.stick.x, 1e-4f) << c.what;
        EXPECT_NEAR(back.y, c.stick.y, 1e-4f) << c.what;
    }
}

TEST_F(Walk, ATriggerWalkedIntoCountsAsATouchOfItsObject) {
    SceneObject& area = box("OrderArea", {0, 0.7f, 2}, {1, 1.4f, 0.6f}, "Passanger");
    area.get<BoxCollider>()->isTrigger = true;
    const std::uint64_t before = body.contactCount();
    input.setStick({0, 1});
    run(1);
    EXPECT_GT(player.position().z, 2.5f) << "a trigger does not stop the body";
    EXPECT_TRUE(body.touchedSince(before, area.ref()));
    EXPECT_NE(trace.str().find(R"("ev":"trigger","a":"Cabin/Player","b":"Cabin/OrderArea")"),
              std::string::npos);
}

struct WallCase {
    const char* name;
    float speed;
};

class Wall : public Walk, public ::testing::WithParamInterface<WallCase> {};

TEST_P(Wall, StopsTheBodyWhichReportsTheFirstTouchOnce) {
    box("Wall", {0, 1.2f, 3}, {4, 2.4f, 0.2f});  // its face at z = 2.9
    body.walkSpeed = GetParam().speed;
    input.setStick({0, 1});
    float furthest = 0;
    for (int i = 0; i < 180; ++i) {
        e.frame(kFrame);
        furthest = std::max(furthest, player.position().z);
    }
    EXPECT_LE(furthest, 2.9f - body.radius + 0.02f);
    EXPECT_GT(player.position().z, 2.9f - body.radius - 0.05f);  // pressed against it
    // Two seconds of pushing into it: one report, heard on the player and traced once.
    EXPECT_EQ(enters("Wall"), 1);
    ASSERT_EQ(contactsWith("Cabin/Wall").size(), 1u);
    EXPECT_THAT(contactsWith("Cabin/Wall")[0], HasSubstr("\"a\":\"Cabin/Player\""));
    EXPECT_EQ(heard.enters.back().other.get(), e.find("Wall"));
    EXPECT_TRUE(body.isTouching(e.find("Wall")->ref()));
}

INSTANTIATE_TEST_SUITE_P(Player, Wall,
                         ::testing::Values(WallCase{"Walking", 3}, WallCase{"Sprinting", 12}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Walk, TheSameInputsGiveTheSameTrace) {
    auto play = [] {
        Engine engine;
        Input& in = engine.addSubsystem<Input>();
        engine.addSubsystem<Physics>(engine);
        std::ostringstream out;
        engine.trace().setOutput(&out);
        SceneObject& root = engine.createObject("Cabin");
        SceneObject& p = engine.createObject("Player", &root);
        p.add<PlayerBody>();
        for (auto [name, at, size] : {std::tuple{"Floor", Vec3{0, -0.5f, 0}, Vec3{10, 1, 10}},
                                      {"Wall", Vec3{0, 1, 2}, Vec3{4, 2, 0.2f}},
                                      {"Box", Vec3{1.5f, 0.5f, 1.5f}, Vec3{0.5f, 1, 0.5f}}}) {
            SceneObject& o = engine.createObject(name, &root);
            o.setPosition(at);
            o.add<BoxCollider>(size);
        }
        // Up to the wall, then right into the box, then back and left.
        const std::vector<std::pair<int, const char*>> script{{10, "w"},  {70, "d"},  {100, "w"},
                                                              {130, "s"}, {150, "d"}, {160, "a"}};
        for (int frame = 0; frame < 220; ++frame) {
            for (auto [at, key] : script) {
                if (frame == at) in.pressKey(key);
                if (frame == at + 40) in.releaseKey(key);
            }
            engine.frame(kFrame);
        }
        return out.str();
    };
    const std::string first = play();
    EXPECT_THAT(first, HasSubstr("\"b\":\"Cabin/Wall\""));
    EXPECT_THAT(first, HasSubstr("\"b\":\"Cabin/Box\""));
    EXPECT_EQ(first, play());
}

// --- follow camera -------------------------------------------------------------------------------

// It looks at a point 1.4 m above her feet from 3 m behind and 2.1 m up.
constexpr float kLookHeight = 1.4f;
constexpr float kHeight = 2.1f;

TEST_F(Walk, TheCameraFollowsFromBehindAndAboveWithoutJumps) {
    buildCabin();
    SceneObject& cam = e.createObject("Main Camera");
    ThirdPersonCamera& follow = cam.add<ThirdPersonCamera>();
    followFromBehind(follow, kLookHeight, 3, kHeight - kLookHeight);
    input.setStick({0, 1});
    float largest = 0;
    for (int i = 0; i < 100; ++i) {
        const Vec3 before = cam.position();
        e.frame(kFrame);
        if (i > 1) largest = std::max(largest, (cam.position() - before).length());
    }
    EXPECT_NE(cam.get<Camera>(), nullptr);
    EXPECT_EQ(follow.target.get(), &player);
    const Vec3 p = player.position(), c = cam.position();
    EXPECT_LT(c.z, p.z - 2.5f);  // behind
    EXPECT_NEAR(c.x, 0, 0.05f);
    EXPECT_NEAR(c.y, p.y + kHeight, 0.05f);  // above
    const Vec3 toPlayer = (p + Vec3{0, kLookHeight, 0} - c).normalized();
    EXPECT_GT(cam.forward().dot(toPlayer), 0.99f);  // looking at it
    EXPECT_LT(largest, 3.f * kFrame * 1.5f);        // eased: never faster than the player, much
}

TEST_F(Walk, TheCameraIsPulledInFrontOfAWall) {
    buildCabin();
    SceneObject& cam = e.createObject("Main Camera");
    followFromBehind(cam.add<ThirdPersonCamera>(), kLookHeight, 3, kHeight - kLookHeight);
    input.setStick({1, 0});  // turn to face the right wall; the camera swings to the left one
    run(0.15);
    input.setStick({});
    run(3);
    EXPECT_GT(player.forward().x, 0.99f);
    EXPECT_GT(cam.position().x, -1.8f);  // inside the cabin, in front of the left wall
    EXPECT_LT(cam.position().x, player.position().x);
    // At its full height, not slid down towards the seats along the line to the player.
    EXPECT_NEAR(cam.position().y, player.position().y + kHeight, 0.01f);
}

}  // namespace
}  // namespace aisle
