// What feet stand on in the scenes: every floor piece a foot can touch is one object with a named
// material (no two overlap, so a step finds one name), and the training yard is a painted
// terrain the walkable area covers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "platform/engine.h"
#include "platform/install.h"
#include "platform/nav/nav_grid.h"
#include "platform/physics/physics.h"
#include "platform/render.h"
#include "platform/terrain.h"

namespace aisle {
namespace {

class SceneGround : public ::testing::Test {
  protected:
    Engine e;
    SceneGround() {
        installSubsystems(e);
        content::install(e);
        e.startWith("Splash");
    }
    void load(const char* scene) {
        e.loadScene(scene);
        e.frame(1.0 / 60);
        ASSERT_EQ(e.currentScene(), scene);
    }
    // What a foot at (x, z) on the floor touches that carries a material: names of each.
    std::vector<std::string> underFoot(float x, float z, float y = 0) {
        std::vector<std::string> names;
        for (const Overlap& o : e.subsystem<Physics>()->overlapSphere({x, y + 0.05f, z}, 0.08f)) {
            const SceneObject* thing = o.object.get();
            const Renderer* r = thing ? thing->get<Renderer>() : nullptr;
            if (r && r->material(0)) names.push_back(r->material(0)->name);
            if (thing && thing->get<Terrain>()) names.push_back("terrain");
        }
        return names;
    }
};

struct Spot {
    const char* scene;
    const char* where;
    float x, z;
    const char* material;
};

class FloorSpots : public SceneGround, public ::testing::WithParamInterface<Spot> {};

TEST_P(FloorSpots, AFootTouchesOneNamedFloor) {
    const Spot& s = GetParam();
    load(s.scene);
    EXPECT_EQ(underFoot(s.x, s.z), std::vector<std::string>{s.material}) << s.where;
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, FloorSpots,
    ::testing::Values(Spot{"GamePlay", "at the pick-up counter", 0, -2.0f, "Metal_Galley"},
                      Spot{"GamePlay", "where she starts", 0, -0.8f, "Carpet_Aisle"},
                      Spot{"GamePlay", "down the aisle", 0.3f, 12, "Carpet_Aisle"},
                      Spot{"GamePlay", "under a seat", -1.5f, 6, "Vinyl_Cabin"},
                      Spot{"Training", "where she starts", 0, 3, "Concrete"},
                      Spot{"Training", "at the weapon rack", -5, 4, "Wood_Planks"},
                      Spot{"Training", "in the doorway", 0, 15.6f, "Metal_Grate"},
                      Spot{"Training", "out in the yard", 0, 17, "terrain"}),
    [](const auto& p) { return std::string(p.param.scene) + std::to_string(p.index); });

TEST_F(SceneGround, TheYardIsGrassWithAGravelPathAndASandPatchAllWalkable) {
    load("Training");
    const Terrain* yard = Terrain::activeTerrain(e);
    ASSERT_NE(yard, nullptr);
    ASSERT_EQ(yard->object().path(), "Training/Yard/Ground");
    const TerrainData& data = *yard->terrainData();
    ASSERT_EQ(data.layerCount(), 3);
    const char* names[] = {"Grass_Meadow", "Gravel_Path", "Sand_Yard"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(data.layers()[std::size_t(i)].texture.name, names[i]);

    // The weights where a foot comes down on the ground: the layer that leads there.
    auto leading = [&](float x, float z) {
        const Vec3 corner = yard->position();
        const float y = corner.y + data.heightAt(x - corner.x, z - corner.z);
        const auto w = yard->weightsAt({x, y + 0.05f, z});
        int best = -1;
        for (std::size_t i = 0; i < w.size(); ++i)
            if (best < 0 || w[i] > w[std::size_t(best)]) best = int(i);
        return best;
    };
    EXPECT_EQ(leading(0, 17), 1) << "the path out of the doorway";
    EXPECT_EQ(leading(3.5f, 25.5f), 1) << "the path's bend";
    EXPECT_EQ(leading(-4.5f, 25), 2) << "the sand patch";
    EXPECT_EQ(leading(8, 19), 0) << "grass";
    EXPECT_EQ(leading(-10, 28), 0) << "grass in the far corner";

    // Level with the hangar at the doorway, and never more than a step above or below it.
    const Vec3 corner = yard->position();
    EXPECT_NEAR(corner.y + data.heightAt(12, 0), 0, 1e-4f);
    for (int r = 0; r < data.heightmapResolution(); ++r)
        for (int c = 0; c < data.heightmapResolution(); ++c)
            EXPECT_LT(std::abs(corner.y + data.height(c, r)), 0.2f) << c << ", " << r;

    // The walkable area reaches over the yard: from the doorway along the path to the sand.
    NavSettings s;
    s.min = {-11.5f, -0.5f, 16.5f};
    s.max = {11.5f, 0.6f, 29.5f};
    const NavGrid grid = NavGrid::bake(*e.subsystem<Physics>(), s);
    for (Vec3 p : {Vec3{0, 0, 17}, Vec3{3.5f, 0, 25.5f}, Vec3{-4.5f, 0, 25}, Vec3{8, 0, 19}})
        EXPECT_TRUE(grid.walkable(p)) << p.x << ", " << p.z;
    EXPECT_TRUE(grid.findPath({0, 0, 17}, {-4.5f, 0, 25}).has_value());
}

}  // namespace
}  // namespace aisle
