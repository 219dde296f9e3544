// Navigation: the walkable area baked from a scene's static colliders, paths around what stands
// in the way (never squeezing past a corner), obstacles carving it while on, and agents walking
// it in scaled time.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine.h"
#include "platform/nav/navigation.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60;

float pathLength(const std::vector<Vec3>& path) {
    float total = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const Vec3 d = path[i] - path[i - 1];
        total += std::sqrt(d.x * d.x + d.z * d.z);
    }
    return total;
}

// Every stretch of the path crosses walkable cells only.
void expectWalkable(const NavGrid& grid, const std::vector<Vec3>& path) {
    for (std::size_t i = 1; i < path.size(); ++i)
        EXPECT_TRUE(grid.clearLine(path[i - 1], path[i])) << "stretch " << i;
}

TEST(NavGrid, PathsGoAroundWhatIsCarvedAndNotThroughACorner) {
    NavSettings s;
    s.min = {0, 0, 0};
    s.max = {10, 2, 10};
    s.agentRadius = 0;
    NavGrid grid = NavGrid::open(s);

    auto straight = grid.findPath({1, 0, 5}, {9, 0, 5});
    ASSERT_TRUE(straight);
    EXPECT_EQ(straight->size(), 2u);  // open ground: no corner in between
    EXPECT_NEAR(pathLength(*straight), 8, 0.2f);

    // A wall across the middle with a gap at the top end: the way bends through the gap.
    const int wall = grid.carve({5, 0, 4}, Quat{}, {0.3f, 1, 4});
    auto around = grid.findPath({1, 0, 5}, {9, 0, 5});
    ASSERT_TRUE(around);
    EXPECT_GT(around->size(), 2u);
    EXPECT_GT(pathLength(*around), 9);
    expectWalkable(grid, *around);
    for (const Vec3& p : *around) EXPECT_TRUE(grid.walkable(p));

    // Two blocks touching only at a corner: a diagonal step between them is no way through.
    grid.uncarve(wall);
    grid.carve({5, 0, 2.5f}, Quat{}, {0.3f, 1, 2.6f});  // 0 .. 5.1
    grid.carve({5, 0, 7.6f}, Quat{}, {0.3f, 1, 2.5f});  // 5.1 .. 10
    EXPECT_FALSE(grid.findPath({1, 0, 5}, {9, 0, 5}));
    EXPECT_FALSE(grid.walkable(Vec3{5, 0, 5.1f}));
}

TEST(NavGrid, EndsOffTheAreaAreTakenToTheNearestWalkablePoint) {
    NavSettings s;
    s.min = {0, 0, 0};
    s.max = {6, 2, 6};
    s.agentRadius = 0;
    NavGrid grid = NavGrid::open(s);
    grid.carve({3, 0, 3}, Quat{}, {0.5f, 1, 0.5f});
    auto path = grid.findPath({0.5f, 0, 0.5f}, {3, 0, 3});  // the goal stands inside the box
    ASSERT_TRUE(path);
    EXPECT_TRUE(grid.walkable(path->back()));
    const Vec3 d = path->back() - Vec3{3, 0, 3};
    EXPECT_LT(std::sqrt(d.x * d.x + d.z * d.z), 1.0f);
    EXPECT_FALSE(grid.findPath({-5, 0, -5}, {3, 0, 3}));  // the start is nowhere near
    EXPECT_THROW(NavGrid::open(NavSettings{{0, 0, 0}, {0, 1, 5}}), std::invalid_argument);
}

// A 12 x 8 m hall: a static floor, a wall across it with a doorway, a loose crate (dynamic,
// so not part of the area) and a surface baked over it.
class Hall : public ::testing::Test {
  protected:
    Engine e;
    Physics& physics = e.addSubsystem<Physics>(e);
    NavSurface* surface = nullptr;

    Hall() {
        box("Floor", {0, -0.5f, 0}, {12, 1, 8});
        box("WallLeft", {0, 1, -2.5f}, {0.3f, 2, 3});  // z -4 .. -1
        box("WallRight", {0, 1, 2.5f}, {0.3f, 2, 3});  // z 1 .. 4: the doorway is z -1 .. 1
        SceneObject& crate = box("Crate", {-3, 0.5f, 3}, {1, 1, 1});
        crate.add<Rigidbody>();
        SceneObject& nav = e.createObject("Navigation");
        surface = &nav.add<NavSurface>();
        surface->settings.min = {-6, -1, -4};
        surface->settings.max = {6, 0.5f, 4};
        surface->settings.agentRadius = 0.3f;
        e.frame(kFrame);
    }
    SceneObject& box(const char* name, Vec3 at, Vec3 size) {
        SceneObject& o = e.createObject(name);
        o.setPosition(at);
        o.add<BoxCollider>(size);
        return o;
    }
};

TEST_F(Hall, TheAreaIsBakedFromTheStaticCollidersWithRoomForTheAgent) {
    const NavGrid& g = surface->grid();
    ASSERT_TRUE(surface->baked());
    EXPECT_TRUE(g.walkable(Vec3{-4, 0, 0}));
    EXPECT_NEAR(g.centreOf(*g.cellAt({-4, 0, 0})).y, 0, 0.01f);  // on the floor's top
    EXPECT_FALSE(g.walkable(Vec3{0, 0, -3}));                    // in the wall
    EXPECT_FALSE(g.walkable(Vec3{0.35f, 0, -3}));                // beside it, within the radius
    EXPECT_TRUE(g.walkable(Vec3{0, 0, 0}));                      // the doorway
    EXPECT_TRUE(g.walkable(Vec3{-3, 0, 3}));                     // under the loose crate
    auto path = g.findPath({-4, 0, -3}, {4, 0, -3});
    ASSERT_TRUE(path);
    expectWalkable(g, *path);
    bool throughTheDoor = false;
    for (std::size_t i = 1; i < path->size(); ++i) {
        const Vec3 a = (*path)[i - 1], b = (*path)[i];
        if ((a.x < 0) != (b.x < 0)) {
            const float z = a.z + (b.z - a.z) * (0 - a.x) / (b.x - a.x);
            throughTheDoor = z > -1 && z < 1;
        }
    }
    EXPECT_TRUE(throughTheDoor);
}

TEST_F(Hall, AShutDoorCarvesTheDoorwayAndAnAgentWaitsThenWalksThrough) {
    SceneObject& door = box("Door", {0, 1, 0}, {0.2f, 2, 2});
    door.get<BoxCollider>()->setEnabled(false);  // swung by hand here, not by physics
    NavObstacle& obstacle = door.add<NavObstacle>();
    obstacle.size = {0.2f, 2, 2};
    SceneObject& walker = e.createObject("Walker");
    walker.setPosition({-4, 0, 0});
    NavAgent& agent = walker.add<NavAgent>();
    agent.drive = true;
    agent.speed = 2;
    e.frame(kFrame);
    EXPECT_TRUE(obstacle.carving());
    EXPECT_FALSE(agent.setDestination({4, 0, 0}));  // shut: no way through
    EXPECT_FALSE(agent.hasPath());

    obstacle.setEnabled(false);  // open
    e.frame(kFrame);
    ASSERT_TRUE(agent.setDestination({4, 0, 0}));
    EXPECT_NEAR(agent.remainingDistance(), 8, 0.3f);
    // Paused (from the next frame on), nobody walks.
    e.setTimeScale(0);
    e.frame(kFrame);
    const float pausedAt = walker.position().x;
    for (int i = 0; i < 30; ++i) e.frame(kFrame);
    EXPECT_LT(pausedAt, -3.9f);
    EXPECT_EQ(walker.position().x, pausedAt);
    e.setTimeScale(1);
    for (int i = 0; i < 60 * 5 && !agent.arrived(); ++i) e.frame(kFrame);
    EXPECT_TRUE(agent.arrived());
    EXPECT_NEAR(walker.position().x, 4, 0.35f);

    // Turned across the doorway again while a walk is under way: the agent plans anew and
    // finds no way.
    ASSERT_TRUE(agent.setDestination({-4, 0, 0}));
    obstacle.setEnabled(true);
    e.frame(kFrame);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.desiredDirection(), (Vec3{}));
}

}  // namespace
}  // namespace aisle
