// A terrain as the window draws it, without a GPU: its mesh follows the ground and blends the
// layers' colours by their weights, the draw list carries it, and the renderer submits it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/engine.h"
#include "platform/install.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/terrain_mesh.h"
#include "platform/terrain.h"

namespace aisle::sdl {
namespace {

// 4 m by 2 m, 2 x 2 cells of red ground, the cell at column 1, row 0 painted blue.
std::shared_ptr<TerrainData> redAndBlue() {
    auto d = std::make_shared<TerrainData>(
        Vec3{4, 1, 2}, 3, 2,
        std::vector<TerrainLayer>{{Texture{"Red", {1, 0, 0, 1}}}, {Texture{"Blue", {0, 0, 1, 1}}}});
    const float blue[] = {0, 1};
    d->setWeights(1, 0, blue);
    return d;
}

struct Corner {
    int column, row;
    float r, b;  // its colour: the mean of the cells it touches
};

TEST(TerrainMesh, CornersBlendTheCellsAroundThemAndSitOnTheGround) {
    auto data = redAndBlue();
    for (int c = 0; c < 3; ++c) data->setHeight(c, 1, 0.5f);  // a ridge across the middle
    const TerrainMesh m = terrainMesh(*data);
    ASSERT_EQ(m.columns, 3);
    ASSERT_EQ(m.rows, 3);
    for (const Corner& k : {Corner{0, 0, 1, 0}, Corner{2, 0, 0, 1}, Corner{1, 0, 0.5f, 0.5f},
                            Corner{1, 1, 0.75f, 0.25f}, Corner{2, 2, 1, 0}}) {
        const TerrainVertex& v = m.vertices[std::size_t(k.row * m.columns + k.column)];
        EXPECT_FLOAT_EQ(v.r, k.r) << k.column << ", " << k.row;
        EXPECT_FLOAT_EQ(v.b, k.b) << k.column << ", " << k.row;
        EXPECT_FLOAT_EQ(v.px, 2.f * float(k.column));
        EXPECT_FLOAT_EQ(v.pz, float(k.row));
        EXPECT_FLOAT_EQ(v.py, data->heightAt(v.px, v.pz));
    }
    // The ridge's near slope faces back (-Z), its top up.
    EXPECT_LT(m.vertices[1].nz, -0.1f);
    EXPECT_NEAR(m.vertices[4].ny, 1, 1e-5f);
    // Every triangle faces up: counter-clockwise seen from above.
    ASSERT_EQ(m.indices.size(), 2u * 2 * 6);
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const TerrainVertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]],
                            &c = m.vertices[m.indices[t + 2]];
        const Vec3 ab{b.px - a.px, b.py - a.py, b.pz - a.pz},
            ac{c.px - a.px, c.py - a.py, c.pz - a.pz};
        EXPECT_GT(ab.cross(ac).y, 0) << "triangle " << t / 3;
    }
}

TEST(TerrainDrawing, TheDrawListCarriesTerrainsWithDataAndTheRendererSubmitsThem) {
    Engine e;
    installSubsystems(e);
    e.createObject("Camera").add<Camera>();
    SceneObject& land = e.createObject("Land");
    land.setPosition({-2, -0.5f, 3});
    Terrain& terrain = land.add<Terrain>();
    e.createObject("Bare").add<Terrain>();  // no data: nothing to draw
    terrain.setTerrainData(redAndBlue());
    e.frame(1.0 / 60);
    DrawList list;
    buildDrawList(e, 640, 360, list);
    ASSERT_EQ(list.terrains.size(), 1u);
    EXPECT_EQ(list.terrains[0].object.get(), &land);
    EXPECT_FLOAT_EQ(list.terrains[0].position.z, 3);

    Log log;
    GlRenderer r(log, Gl::inert());
    r.submit(list);
    EXPECT_EQ(r.stats().drawCalls, 1);  // the ground alone: one mesh, one draw
    land.setActive(false);
    buildDrawList(e, 640, 360, list);
    EXPECT_TRUE(list.terrains.empty());
}

}  // namespace
}  // namespace aisle::sdl
