// Painted terrain: its weight map read at cells and at world points, the ground its collider
// stands for, and finding the scene's terrain.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/terrain.h"

namespace aisle {
namespace {

// The order here is the order of the numbers in every weight list below: grass, gravel, sand.
std::vector<TerrainLayer> layers() {
    return {{Texture{"Grass_Meadow", {0.3f, 0.6f, 0.2f, 1}}},
            {Texture{"Gravel_Path", {0.5f, 0.5f, 0.5f, 1}}},
            {Texture{"Sand_Pit", {0.9f, 0.8f, 0.5f, 1}}}};
}

// 8 m square, 2 m high, a 4 x 4 weight map (2 m cells), its corner at (10, 0, 20).
class TerrainScene : public ::testing::Test {
  protected:
    // Declared first because the members below are built from it, and members are initialised in
    // declaration order.
    Engine e;
    Physics& physics = e.addSubsystem<Physics>(e);
    // 5 height samples a side make 4 gaps of 2 m, the same spacing as the 4 weight cells.
    std::shared_ptr<TerrainData> data =
        std::make_shared<TerrainData>(Vec3{8, 2, 8}, 5, 4, layers());
    SceneObject& land = e.createObject("Land");
    Terrain* terrain = nullptr;

    TerrainScene() {
        land.setPosition({10, 0, 20});
        land.add<TerrainCollider>();
        terrain = &land.add<Terrain>();
        // Sand's 3 and the pair of 1s are deliberately not normalised: they should read back as 1
        // and as 0.5 each.
        const float gravel[] = {0, 1, 0}, sand[] = {0, 0, 3}, even[] = {1, 1, 0};
        // Column comes first, then row: cell (1, 0) covers x 12 to 14 and z 20 to 22 in the world.
        // Cells left unpainted are expected to be all grass.
        data->setWeights(1, 0, gravel);
        data->setWeights(3, 3, sand);
        data->setWeights(2, 1, even);
        terrain->setTerrainData(data);
    }
    std::vector<float> at(Vec3 p) const {
        const auto w = terrain->weightsAt(p);
        return {w.begin(), w.end()};
    }
};

struct Point {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    Vec3 world;
    std::vector<float> weights;  // empty: outside
};

class TerrainPoints : public TerrainScene, public ::testing::WithParamInterface<Point> {};

TEST_P(TerrainPoints, ReadTheCellUnderThem) {
    // Exact comparison works here because 0, 0.5 and 1 have exact float values.
    EXPECT_EQ(at(GetParam().world), GetParam().weights);
}

const std::vector<float> kGrass{1, 0, 0}, kGravel{0, 1, 0}, kSand{0, 0, 1}, kEven{0.5f, 0.5f, 0};

// Take the corner off and divide by 2 m: x 13.999 gives 3.999 / 2 = 1.9995, still column 1. The
// far edge, x 18, gives 4, one past the last column, yet must read as column 3. Height counts too:
// a point above 2 m or below 0 is outside.
INSTANTIATE_TEST_SUITE_P(
    Terrain, TerrainPoints,
    ::testing::Values(
        Point{"Corner", {10, 0, 20}, kGrass}, Point{"SecondColumn", {12.5f, 0.1f, 21}, kGravel},
        Point{"JustShortOfTheNextCell", {13.999f, 0, 21.999f}, kGravel},
        Point{"LastCell", {17, 1, 27}, kSand},
        Point{"FarEdgeCountsForTheLastCell", {18, 0, 28}, kSand},
        Point{"EqualWeightsStayEqual", {14.5f, 0.5f, 22.5f}, kEven},
        Point{"WestOfIt", {9.99f, 0, 21}, {}}, Point{"NorthOfIt", {12, 0, 28.01f}, {}},
        Point{"AboveItsHeight", {12, 2.01f, 21}, {}}, Point{"BelowItsBase", {12, -0.01f, 21}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TerrainScene, CellsReadBackNormalisedAndRefuseBadPaint) {
    const auto sand = data->weights(3, 3);
    EXPECT_EQ(std::vector<float>(sand.begin(), sand.end()), kSand);
    // Reading outside the map gives an empty result, while painting there throws, as checked
    // below.
    EXPECT_TRUE(data->weights(4, 0).empty());
    EXPECT_TRUE(data->weights(0, -1).empty());
    // One fault each: too few weights for three layers, a negative one, a sum of zero that can't
    // be normalised, and a NaN. `fine` is valid, so its refusal at column 4 can only come from the
    // position.
    const float two[] = {1, 1}, negative[] = {1, -1, 1}, none[] = {0, 0, 0},
                nan[] = {1, std::nanf(""), 0}, fine[] = {1, 0, 0};
    EXPECT_THROW(data->setWeights(0, 0, two), std::invalid_argument);
    EXPECT_THROW(data->setWeights(0, 0, negative), std::invalid_argument);
    EXPECT_THROW(data->setWeights(0, 0, none), std::invalid_argument);
    EXPECT_THROW(data->setWeights(0, 0, nan), std::invalid_argument);
    EXPECT_THROW(data->setWeights(4, 0, fine), std::out_of_range);
    const auto kept = data->weights(0, 0);  // a refused paint leaves the cell as it was
    EXPECT_EQ(std::vector<float>(kept.begin(), kept.end()), kGrass);
    // 2.5 is over the 2 m height, and sample 5 is one past the last, 4.
    EXPECT_THROW(data->setHeight(0, 0, 2.5f), std::invalid_argument);
    EXPECT_THROW(data->setHeight(5, 0, 1), std::out_of_range);
    EXPECT_THROW(TerrainData({8, 2, 8}, 5, 4, {}), std::invalid_argument);
    EXPECT_THROW(TerrainData({8, 0, 8}, 5, 4, layers()), std::invalid_argument);
    EXPECT_THROW(TerrainData({8, 2, 8}, 1, 4, layers()), std::invalid_argument);
}

TEST_F(TerrainScene, TheColliderStandsForTheGroundAsShaped) {
    // The top is expected at the full 2 m although this test has set no height yet.
    const Aabb box = *terrain->collider()->bounds();
    EXPECT_NEAR(box.min.x, 10, 1e-4f);
    EXPECT_NEAR(box.min.z, 20, 1e-4f);
    EXPECT_NEAR(box.max.x, 18, 1e-4f);
    EXPECT_NEAR(box.max.y, 2, 1e-4f);
    EXPECT_NEAR(box.max.z, 28, 1e-4f);
    // Bumps: rays onto the ground meet it where the data says it is, between samples too.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            data->setHeight(c, r, 0.5f + 0.4f * std::sin(float(c) * 1.3f + float(r) * 0.7f));
    // The edited data is handed over again and two frames run before the rays, so this test
    // doesn't show that heights edited in place reach the collider by themselves.
    terrain->setTerrainData(data);
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    // The last point lies on a sample: local (6, 2) is sample (3, 1), with height 0.5 + 0.4 *
    // sin(4.6), about 0.10. The others fall between samples, where heightAt has to interpolate as
    // the collision surface does to agree within 1 mm.
    for (Vec3 p : {Vec3{10.5f, 0, 20.5f}, Vec3{11.7f, 0, 21.6f}, Vec3{14.2f, 0, 25.9f},
                   Vec3{17.9f, 0, 27.9f}, Vec3{16, 0, 22}}) {
        // From y 5 down 10 m, the ray passes through the terrain's whole height range.
        const auto hit = physics.raycast({p.x, 5, p.z}, {0, -1, 0}, 10);
        // ASSERT_, as the hit is dereferenced next.
        ASSERT_TRUE(hit) << p.x << " " << p.z;
        EXPECT_EQ(hit->object.get(), &land);
        EXPECT_NEAR(hit->point.y, data->heightAt(p.x - 10, p.z - 20), 1e-3f) << p.x << " " << p.z;
    }
}

TEST(TerrainLookup, TheActiveTerrainIsTheFirstEnabledOneShown) {
    Engine e;
    EXPECT_EQ(Terrain::activeTerrain(e), nullptr);
    SceneObject& hidden = e.createObject("Hidden");
    hidden.add<Terrain>();
    hidden.setActive(false);
    SceneObject& off = e.createObject("Off");
    off.add<Terrain>().setEnabled(false);
    // Two terrains exist by now, but one's object is inactive and the other's component is
    // disabled, so neither counts.
    EXPECT_EQ(Terrain::activeTerrain(e), nullptr);
    SceneObject& yard = e.createObject("Yard");
    // A child of Yard, so that switching Yard off later hides this terrain through its parent,
    // with its own object and component left on.
    Terrain& first = e.createObject("Ground", &yard).add<Terrain>();
    e.createObject("Field").add<Terrain>();
    EXPECT_EQ(Terrain::activeTerrain(e), &first);
    yard.setActive(false);
    // With Ground hidden, the lookup must move on to the next terrain instead of returning null or
    // a remembered one.
    EXPECT_EQ(Terrain::activeTerrain(e)->object().name(), "Field");
}

}  // namespace
}  // namespace aisle
