// The hinged door: which side it swings to, how long it takes, the close delay, a closing cut
// short by someone stepping back in, the side kept while it moves, tags, pause, the doorway's
// navigation obstacle, and one sequence at a time however many reports arrive.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "platform/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/nav/navigation.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "world/shut_door_obstacle.h"
#include "world/simple_door.h"
#include "world/world_sounds.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60;

// A door at the origin facing +Z, its trigger volume 4 m deep, and a walker (a kinematic capsule
// tagged "Player") put where a case wants it.
class DoorTest : public ::testing::Test {
  protected:
    Engine e;
    Physics& physics = e.addSubsystem<Physics>(e);
    std::ostringstream traced;
    SceneObject& doorway = e.createObject("Doorway");
    SceneObject& pivot = e.createObject("Pivot", &doorway);
    SceneObject& walker = e.createObject("Walker");
    SimpleDoor* door = nullptr;

    DoorTest() {
        e.trace().setOutput(&traced);
        doorway.add<BoxCollider>(Vec3{2, 2, 4}).isTrigger = true;
        pivot.setLocalPosition({-0.5f, 0, 0});
        door = &doorway.add<SimpleDoor>();
        door->pivot = pivot.ref();
        walker.setTag("Player");
        walker.setPosition({0, 0, 30});  // far away
        walker.add<Rigidbody>().isKinematic = true;
        walker.add<CapsuleCollider>(0.3f, 1.8f);
        e.frame(kFrame);
    }
    void at(Vec3 p) { walker.setPosition(p); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(kFrame);
    }
    // Frames until the door is still again (or give up after 5 s); how many it took.
    int untilStill() {
        int n = 0;
        do {
            e.frame(kFrame);
            ++n;
        } while ((door->isInTransition || (!door->isOpen && door->angle() != 0)) && n < 300);
        return n;
    }
    int doorLines() const {
        int n = 0;
        std::istringstream in(traced.str());
        for (std::string l; std::getline(in, l);)
            n += l.find("\"ev\":\"door\"") != std::string::npos;
        return n;
    }
};

TEST_F(DoorTest, OpensAwayFromWhoeverComesAndNotForThoseBeside) {
    struct Case {
        const char* what;
        Vec3 at;
        float angle;
    };
    const Case cases[] = {
        {"in front", {0.3f, 0, 1.5f}, 90},
        {"behind", {-0.3f, 0, -1.5f}, -90},
        {"beside", {0.9f, 0, 0.1f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        at(c.at);
        frames(40);
        EXPECT_FLOAT_EQ(door->angle(), c.angle);
        EXPECT_EQ(door->isOpen, c.angle != 0);
        at({0, 0, 30});
        frames(2 * 60 + 40);  // the close delay and the swing back
        EXPECT_EQ(door->angle(), 0);
        EXPECT_FALSE(door->isOpen);
        EXPECT_FALSE(door->isInTransition);
    }
    // Open then shut, twice, each once in the trace.
    EXPECT_EQ(doorLines(), 4);
}

TEST_F(DoorTest, SwingsInAboutNineTwentiethsOfASecondAndClosesASecondAfterTheyLeave) {
    at({0, 0, 1.5f});
    e.frame(kFrame);  // the first report starts the swing
    const int swing = untilStill();
    EXPECT_NEAR(swing * kFrame, 0.45, 2 * kFrame);
    EXPECT_TRUE(door->isOpen);

    at({0, 0, 30});
    frames(2);  // the leave report
    frames(54);
    EXPECT_FLOAT_EQ(door->angle(), 90);  // still the close delay
    EXPECT_FALSE(door->isInTransition);
    frames(10);
    EXPECT_LT(door->angle(), 90);
    EXPECT_TRUE(door->isInTransition);
}

TEST_F(DoorTest, SteppingBackInWhileItClosesOpensItAgainFromWhereItIs) {
    at({0, 0, 1.5f});
    frames(40);
    at({0, 0, 30});
    frames(2 + 60 + 12);  // leave, the delay, part of the swing back
    ASSERT_TRUE(door->isInTransition);
    const float part = door->angle();
    ASSERT_GT(part, 0);
    ASSERT_LT(part, 90);
    // From behind now, but more than 30 degrees open: it keeps its side.
    at({0, 0, -1.5f});
    frames(1);
    EXPECT_FALSE(door->isOpen);
    frames(40);
    EXPECT_FLOAT_EQ(door->angle(), 90);
    EXPECT_TRUE(door->isOpen);
}

TEST_F(DoorTest, SteppingInForAMomentWhileItClosesStillLetsItShut) {
    at({0, 0, 1.5f});
    frames(40);
    at({0, 0, 30});
    frames(2 + 60 + 12);
    ASSERT_TRUE(door->isInTransition);
    // Back in for one step (the closing stops), gone again before the door answers it.
    at({0, 0, 1.5f});
    frames(1);
    at({0, 0, 30});
    frames(2 + 60 + 60);
    EXPECT_EQ(door->angle(), 0) << "a door left partly open";
    EXPECT_FALSE(door->isOpen);
    EXPECT_FALSE(door->isInTransition);
}

TEST_F(DoorTest, SomeonePassingThroughQuickerThanItSwingsStillLetsItShut) {
    // In the volume for two steps, gone before the leaf is fully open: no leave report finds it
    // open, yet it shuts a second after it has opened.
    at({0, 0, 1.5f});
    frames(2);
    at({0, 0, 30});
    const int swing = untilStill();
    ASSERT_TRUE(door->isOpen);
    frames(60 - 2);
    EXPECT_FLOAT_EQ(door->angle(), 90);  // the close delay
    frames(2 + 30);
    EXPECT_EQ(door->angle(), 0);
    EXPECT_FALSE(door->isOpen);
    EXPECT_LT(swing, 30);

    // Still standing in it when it is open: it waits for them to go.
    at({0, 0, 1.5f});
    frames(60 + 30);
    EXPECT_FLOAT_EQ(door->angle(), 90);
}

TEST_F(DoorTest, TheWrongTagPauseAndOneSequenceAtATime) {
    walker.setTag("Passenger");
    at({0, 0, 1.5f});
    frames(40);
    EXPECT_EQ(door->angle(), 0);

    // A report every step, each while it is not yet open: still one swing at its own speed.
    walker.setTag("Player");
    frames(3);
    EXPECT_NEAR(door->angle(), 3 * 200 * kFrame, 0.01f);

    e.setTimeScale(0);
    e.frame(kFrame);
    const float paused = door->angle();
    frames(60);
    EXPECT_EQ(door->angle(), paused);
    e.setTimeScale(1);
    frames(40);
    EXPECT_FLOAT_EQ(door->angle(), 90);
}

TEST_F(DoorTest, ItsObstacleCarvesTheDoorwayFromOpeningToShut) {
    SceneObject& nav = e.createObject("Navigation");
    NavSurface& surface = nav.add<NavSurface>();
    surface.settings.min = {-5, -1, -5};
    surface.settings.max = {5, 0.5f, 5};
    // A second door, made now (a door takes its obstacle at its start), its leaf carving.
    SceneObject& second = e.createObject("Second");
    second.add<BoxCollider>(Vec3{2, 2, 4}).isTrigger = true;
    SceneObject& hinge = e.createObject("Hinge", &second);
    SceneObject& leaf = e.createObject("Leaf", &hinge);
    leaf.setLocalPosition({0.5f, 1, 0});
    NavObstacle& obstacle = leaf.add<NavObstacle>();
    obstacle.size = {1, 2, 0.1f};
    SimpleDoor& d = second.add<SimpleDoor>();
    d.pivot = hinge.ref();
    door->setEnabled(false);
    e.frame(kFrame);
    ASSERT_EQ(d.navMeshObstacle.get(), &obstacle);
    EXPECT_FALSE(obstacle.isActiveAndEnabled());

    at({0, 0, 1.5f});
    frames(2);
    EXPECT_TRUE(obstacle.isActiveAndEnabled());  // from the start of the swing
    frames(40);
    at({0, 0, 30});
    frames(2 + 60 + 20);
    EXPECT_TRUE(obstacle.isActiveAndEnabled());  // closing: still there
    frames(40);
    EXPECT_EQ(d.angle(), 0);
    EXPECT_FALSE(obstacle.isActiveAndEnabled());
}

TEST_F(DoorTest, AShutDoorIsAWallToAgentsAndAnOpenOneAWay) {
    // A wall across z = 0 from x -5 to 5 with two doorways: this door's at x 0 and a bare one at
    // x 4. Shut, the way from one side to the other goes round by the bare doorway; open, it
    // goes through the door.
    SceneObject& floor = e.createObject("Floor");
    floor.setPosition({0, -0.05f, 0});
    floor.add<BoxCollider>(Vec3{10, 0.1f, 10});
    SceneObject& nav = e.createObject("Navigation");
    NavSurface& surface = nav.add<NavSurface>();
    surface.settings.min = {-5, -1, -5};
    surface.settings.max = {5, 0.5f, 5};
    e.frame(kFrame);
    NavGrid& grid = surface.grid();
    grid.carve({-3, 0, 0}, Quat{}, {2.5f, 1, 0.1f});  // x -5.5 .. -0.5
    grid.carve({2, 0, 0}, Quat{}, {1.5f, 1, 0.1f});   // x 0.5 .. 3.5, the bare doorway beyond
    SceneObject& shut = e.createObject("DoorwayShut");
    shut.add<NavObstacle>().size = {1, 2, 0.1f};
    shut.add<ShutDoorObstacle>().door = door->refAs<SimpleDoor>();
    auto through = [&] {
        auto path = grid.findPath({0, 0, -3}, {0, 0, 3});
        if (!path) return std::string("none");
        for (const Vec3& p : *path)
            if (std::abs(p.z) < 1.5f && p.x > 3) return std::string("round");
        return std::string("through");
    };
    frames(2);
    EXPECT_EQ(through(), "round");

    at({0, 0, 1.5f});
    frames(40);
    ASSERT_TRUE(door->isOpen);
    EXPECT_EQ(through(), "through");

    at({0, 0, 30});
    frames(2 + 60 + 40);
    ASSERT_EQ(door->angle(), 0);
    EXPECT_EQ(through(), "round");
}

TEST_F(DoorTest, ADoorWithoutAPivotReactsToNothing) {
    SceneObject& bare = e.createObject("Bare");
    bare.add<BoxCollider>(Vec3{2, 2, 4}).isTrigger = true;
    SimpleDoor& d = bare.add<SimpleDoor>();
    e.frame(kFrame);
    EXPECT_FALSE(d.enabled());
    at({0, 0, 1.5f});
    frames(10);
    EXPECT_EQ(d.angle(), 0);
}

TEST_F(DoorTest, ItCreaksAsItStartsToSwingEitherWay) {
    Audio& audio = e.addSubsystem<Audio>(e);
    e.assets().sounds.add(std::string(sounds::DoorCreak),
                          SoundRecipe::chime({{0, 0.6, 400, 520, 0.3, 1}}));
    // A door made now that the game has its creak (a door looks for it at its start).
    SceneObject& second = e.createObject("Second");
    second.add<BoxCollider>(Vec3{2, 2, 4}).isTrigger = true;
    SceneObject& hinge = e.createObject("Hinge", &second);
    second.add<SimpleDoor>().pivot = hinge.ref();
    door->setEnabled(false);
    e.frame(kFrame);
    const AudioSource* source = second.get<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(doorway.get<AudioSource>(), nullptr);  // the first door started without it

    at({0, 0, 1.5f});
    frames(2);
    EXPECT_TRUE(source->isPlaying());
    frames(40);  // reports every step while it swings and stands open: one creak
    EXPECT_EQ(audio.playCount(sounds::DoorCreak), 1u);
    at({0, 0, 30});
    frames(2 + 60 + 40);  // the close delay, then the swing back
    EXPECT_EQ(audio.playCount(sounds::DoorCreak), 2u);
    at({0, 0, -1.5f});
    frames(40);
    EXPECT_EQ(audio.playCount(sounds::DoorCreak), 3u);
}

}  // namespace
}  // namespace aisle
