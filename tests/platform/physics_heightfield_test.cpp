// Ground from a grid of heights in the physics world: where its surface is, balls resting on
// it, and what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/physics/physics_world.h"

namespace aisle {
namespace {

constexpr float kDt = 1.f / 60;

// 5 columns x 4 rows, 2 m apart, heights from a function of the sample's grid position.
std::shared_ptr<const Heightfield> grid(const std::function<float(float x, float z)>& height,
                                        float minHeight, float maxHeight) {
    auto g = std::make_shared<Heightfield>();
    g->rows = 4;
    g->columns = 5;
    g->cellSize = 2;
    g->minHeight = minHeight;
    g->maxHeight = maxHeight;
    for (int r = 0; r < g->rows; ++r) {
        for (int c = 0; c < g->columns; ++c) {
            g->heights.push_back(height(2.f * static_cast<float>(c), 2.f * static_cast<float>(r)));
        }
    }
    return g;
}

// A tilted plane: every triangulation of it is the same surface.
float slope(float x, float z) {
    return 1 + 0.1f * x + 0.05f * z;
}

// The ground's body stands at (-3, 0.5, -2); its collider starts 1 m further along X.
class Ground : public ::testing::Test {
  protected:
    PhysicsWorld world;
    const Vec3 origin{-3 + 1, 0.5f, -2};  // where the first sample sits, before its height
    BodyId ground = world.createBody([] {
        BodyDesc d;
        d.position = {-3, 0.5f, -2};
        return d;
    }());
    ColliderId field;

    void lay(std::shared_ptr<const Heightfield> g, Vec3 scale = {1, 1, 1}) {
        field =
            world.addCollider(ground, ColliderDesc::heightfieldOf(std::move(g), scale, {1, 0, 0}));
    }
    // Straight down onto the ground at a world (x, z).
    std::optional<float> surfaceAt(float x, float z) {
        const auto hit = world.raycast({x, 50, z}, {0, -1, 0}, 100);
        if (!hit || hit->collider.collider != field) return std::nullopt;
        return hit->point.y;
    }
};

struct Spot {
    const char* name;
    float gx, gz;  // on the grid, in metres from its first sample
};

class GroundSpots : public Ground, public ::testing::WithParamInterface<Spot> {};

TEST_P(GroundSpots, ARayFindsTheSurfaceOnAndBetweenSamples) {
    // Bumpy ground, stretched by a scale: along a cell's edges the height runs straight from
    // one sample to the next, whichever way the cells are cut.
    const Vec3 scale{1.5f, 2, 0.5f};
    lay(grid([](float x, float z) { return std::sin(x) + 0.3f * z - 0.5f; }, -2, 2.5f), scale);
    const Spot& s = GetParam();
    const auto sample = [](float x, float z) { return std::sin(x) + 0.3f * z - 0.5f; };
    // Linear along X between the two samples either side (s.gz is on a row).
    const float x0 = std::floor(s.gx / 2) * 2, t = (s.gx - x0) / 2;
    const float z0 = std::floor(s.gz / 2) * 2, u = (s.gz - z0) / 2;
    ASSERT_TRUE(t == 0 || u == 0) << "spots lie on the cells' edges";
    const float h = t > 0 ? (1 - t) * sample(x0, s.gz) + t * sample(x0 + 2, s.gz)
                          : (1 - u) * sample(s.gx, z0) + u * sample(s.gx, z0 + 2);
    const auto y = surfaceAt(origin.x + s.gx * scale.x, origin.z + s.gz * scale.z);
    ASSERT_TRUE(y) << "missed the ground";
    EXPECT_NEAR(*y, origin.y + h * scale.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Grid, GroundSpots,
                         ::testing::Values(Spot{"FirstSample", 0, 0}, Spot{"InnerSample", 4, 2},
                                           Spot{"SampleNextToTheCorner", 6, 4},
                                           Spot{"HalfwayAlongX", 3, 4},
                                           Spot{"QuarterAlongZ", 6, 0.5f},
                                           Spot{"InTheLastColumn", 7.5f, 4}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Ground, RaysBesideTheGridMissIt) {
    lay(grid(slope, 0, 3));
    EXPECT_TRUE(surfaceAt(origin.x + 0.1f, origin.z + 0.1f));
    EXPECT_FALSE(surfaceAt(origin.x - 0.1f, origin.z + 1));
    EXPECT_FALSE(surfaceAt(origin.x + 8.1f, origin.z + 1));
    EXPECT_FALSE(surfaceAt(origin.x + 1, origin.z + 6.1f));
    const Aabb box = *world.bounds(field);
    EXPECT_NEAR(box.min.x, origin.x, 0.05f);
    EXPECT_NEAR(box.max.z, origin.z + 6, 0.05f);
    EXPECT_NEAR(box.min.y, origin.y, 0.05f);  // the height range, not the heights
    EXPECT_NEAR(box.max.y, origin.y + 3, 0.05f);
}

class GroundRest : public Ground, public ::testing::WithParamInterface<Spot> {};

TEST_P(GroundRest, ABallComesToRestOnTheSurfaceBelowIt) {
    lay(grid(slope, 0, 3));
    const Spot& s = GetParam();
    constexpr float kRadius = 0.3f;
    BodyDesc d;
    d.motion = Motion::Dynamic;
    d.position = {origin.x + s.gx, 6, origin.z + s.gz};
    d.freezeRotation = true;  // it would roll down the slope otherwise
    d.friction = 1;
    const BodyId ball = world.createBody(d);
    world.addCollider(ball, ColliderDesc::sphere(kRadius));
    int steps = 0;
    while (!world.isSleeping(ball) && steps < 600) {
        world.step(kDt);
        ++steps;
    }
    ASSERT_LT(steps, 600) << "never came to rest";
    const Vec3 at = *world.position(ball);
    EXPECT_NEAR(at.x, d.position.x, 0.05f);
    EXPECT_NEAR(at.z, d.position.z, 0.05f);
    // On a plane of gradient (a, b), a ball's centre stands r sqrt(1 + a² + b²) above the
    // plane's height under it.
    const float below = origin.y + slope(at.x - origin.x, at.z - origin.z);
    EXPECT_NEAR(at.y, below + kRadius * std::sqrt(1 + 0.01f + 0.0025f), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Grid, GroundRest,
                         ::testing::Values(Spot{"OnASample", 4, 2}, Spot{"BetweenTwoAlongX", 3, 2},
                                           Spot{"BetweenTwoAlongZ", 6, 3},
                                           Spot{"InTheMiddleOfACell", 5, 3},
                                           Spot{"OffTheDiagonal", 2.5f, 1.4f}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Ground, ABallSettlesAtTheBottomOfAValley) {
    // A V along Z, its floor at grid x = 4, 1 m below the sides' rise per 2 m.
    lay(grid([](float x, float) { return 0.5f * std::fabs(x - 4); }, 0, 2));
    BodyDesc d;
    d.motion = Motion::Dynamic;
    d.position = {origin.x + 1.5f, 5, origin.z + 3};
    const BodyId ball = world.createBody(d);
    world.addCollider(ball, ColliderDesc::sphere(0.25f));
    for (int i = 0; i < 600 && !world.isSleeping(ball); ++i) world.step(kDt);
    const Vec3 at = *world.position(ball);
    EXPECT_NEAR(at.x, origin.x + 4, 0.05f);
    // Touching both sides of slope 1/2: the centre sits r sqrt(1 + 1/4) / (1/2) ... above the
    // crease only when it fits; a ball wider than the crease rests on the two faces.
    EXPECT_NEAR(at.y, origin.y + 0.25f * std::sqrt(1.25f), 0.02f);
}

TEST_F(Ground, WhatAGroundGridRefuses) {
    const auto good = grid(slope, 0, 3);
    struct Bad {
        const char* what;
        std::function<void(Heightfield&)> spoil;
    };
    const Bad cases[] = {
        {"one row", [](Heightfield& h) { h.rows = 1, h.heights.resize(5); }},
        {"too few heights", [](Heightfield& h) { h.heights.pop_back(); }},
        {"a height above the range", [](Heightfield& h) { h.heights[3] = 3.5f; }},
        {"a height below the range", [](Heightfield& h) { h.heights[7] = -0.1f; }},
        {"a height that is no number", [](Heightfield& h) { h.heights[0] = NAN; }},
        {"no cell size", [](Heightfield& h) { h.cellSize = 0; }},
        {"range upside down", [](Heightfield& h) { h.minHeight = 4; }},
    };
    for (const Bad& c : cases) {
        auto g = std::make_shared<Heightfield>(*good);
        c.spoil(*g);
        EXPECT_THROW(world.addCollider(ground, ColliderDesc::heightfieldOf(g)),
                     std::invalid_argument)
            << c.what;
    }
    EXPECT_THROW(world.addCollider(ground, ColliderDesc::heightfieldOf(nullptr)),
                 std::invalid_argument);
    EXPECT_THROW(world.addCollider(ground, ColliderDesc::heightfieldOf(good, {1, 0, 1})),
                 std::invalid_argument);
    ColliderDesc trigger = ColliderDesc::heightfieldOf(good);
    trigger.trigger = true;
    EXPECT_THROW(world.addCollider(ground, trigger), std::invalid_argument);
    BodyDesc moving;
    moving.motion = Motion::Dynamic;
    EXPECT_THROW(world.addCollider(world.createBody(moving), ColliderDesc::heightfieldOf(good)),
                 std::invalid_argument);
    EXPECT_TRUE(world.colliders(ground).empty());

    // Ground is its static body's only collider, never a trigger, and stays put.
    lay(good);
    EXPECT_THROW(world.addCollider(ground, ColliderDesc::box({1, 1, 1})), std::invalid_argument);
    EXPECT_THROW(world.setColliderTrigger(field, true), std::invalid_argument);
    EXPECT_THROW(world.setMotion(ground, Motion::Dynamic), std::invalid_argument);
    EXPECT_EQ(world.colliders(ground).size(), 1u);
    EXPECT_EQ(*world.motion(ground), Motion::Static);
    EXPECT_TRUE(surfaceAt(origin.x + 1, origin.z + 1));
    const BodyId box = world.createBody(BodyDesc{});
    world.addCollider(box, ColliderDesc::box({1, 1, 1}));
    EXPECT_THROW(world.addCollider(box, ColliderDesc::heightfieldOf(good)), std::invalid_argument);
}

}  // namespace
}  // namespace aisle
