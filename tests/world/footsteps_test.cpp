// Footsteps: the surface a step's name picks (substring, list order, letter case, the empty
// name), how a touched mesh names the step (material number and texture cases), the rule that
// a foot never steps twice in a row on meshes and terrain alike, the terrain's dominant layer
// (ties to the lower one, off the terrain layer 0), the log line of a foot without a chooser,
// the debug log of each step taken, and feet stepping through the physics as they touch ground.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/install.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render.h"
#include "platform/terrain.h"
#include "world/audio_surface.h"
#include "world/foot_step_from_texture.h"
#include "world/foot_step_handler.h"
#include "world/foot_step_object.h"
#include "world/foot_step_trigger.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60;

std::shared_ptr<AudioSurface> surface(std::string name, std::vector<std::string> names) {
    auto s = std::make_shared<AudioSurface>();
    s->name = std::move(name);
    s->TextureOrMaterialNames = std::move(names);
    s->audioClips = {"tap"};
    return s;
}

// A character with two feet (each a small trigger box on a kinematic body) under its chooser.
class Footsteps : public ::testing::Test {
  protected:
    Engine e;
    std::ostringstream traced;
    SceneObject& walker = e.createObject("Walker");
    SceneObject& left = e.createObject("LeftFoot", &walker);
    SceneObject& right = e.createObject("RightFoot", &walker);
    FootStepFromTexture* chooser = nullptr;

    Footsteps() {
        installSubsystems(e);
        e.assets().sounds.add("tap", SoundRecipe::chime({{0, 0.05, 300, 200, 0.4, 0}}));
        e.trace().setOutput(&traced);
        walker.setPosition({0, 5, 0});
        walker.add<Rigidbody>().isKinematic = true;
        walker.add<CapsuleCollider>(0.3f, 1.8f, Vec3{0, 0.9f, 0});
        chooser = &walker.add<FootStepFromTexture>();
        for (SceneObject* foot : {&left, &right}) {
            foot->setLocalPosition({foot == &left ? -0.1f : 0.1f, 0.07f, 0});
            foot->add<Rigidbody>().isKinematic = true;
            foot->add<BoxCollider>(Vec3{0.09f, 0.06f, 0.22f}, Vec3{0, -0.05f, 0.04f});
            auto& t = foot->add<FootStepTrigger>();
            (foot == &left ? chooser->leftFootTrigger : chooser->rightFootTrigger) =
                t.refAs<FootStepTrigger>();
        }
        chooser->defaultSurface = surface("Default", {});
        e.frame(kFrame);
    }
    int steps() const { return chooser->stepsPlayed(); }
    std::string names() {
        std::string s;
        for (const auto& l : e.log().lines()) s += l.text + ";";
        return s;
    }
};

TEST_F(Footsteps, TheSurfaceIsTheFirstInTheListWhoseNameOccursInTheStep) {
    const auto metal = surface("Metal", {"Metal"});
    const auto carpet = surface("Carpet", {"Carpet", "Rug"});
    const auto anything = surface("Anything", {""});
    struct Case {
        std::vector<std::shared_ptr<AudioSurface>> list;
        bool withDefault;
        const char* step;
        const char* plays;  // "" for silence
    };
    const std::vector<Case> cases{
        {{metal, carpet}, true, "Metal_Galley", "Metal"},    // the first word of a longer name
        {{metal, carpet}, true, "Galley Metal", "Metal"},    // anywhere in it
        {{metal, carpet}, true, "metal_galley", "Default"},  // letter case counts
        {{metal, carpet}, false, "metal_galley", ""},
        {{carpet, metal}, true, "Rug on Metal", "Carpet"},  // both match: the earlier one
        {{metal, carpet}, true, "Rug on Metal", "Metal"},
        {{nullptr, carpet}, true, "Carpet", "Carpet"},   // an empty place is passed over
        {{metal, anything}, false, "Wood", "Anything"},  // an empty name matches every step
        {{metal, anything}, false, "", "Anything"},
        {{metal}, false, "", ""},
    };
    const auto fallback = chooser->defaultSurface;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        chooser->customSurfaces = c.list;
        chooser->defaultSurface = c.withDefault ? fallback : nullptr;
        const AudioSurface* s = chooser->surfaceFor(c.step);
        EXPECT_EQ(s ? s->name : std::string(), c.plays);
    }
}

TEST_F(Footsteps, AStepPlayedIsTracedWithTheFootItsNameTheSurfaceAndTheClip) {
    chooser->customSurfaces = {surface("Metal", {"Metal"})};
    chooser->StepOnMesh(FootStepObject(left.ref(), "Metal_Galley"));
    EXPECT_NE(traced.str().find(R"("ev":"step","clip":"tap","foot":"Walker/LeftFoot",)"
                                R"("name":"Metal_Galley","surface":"Metal")"),
              std::string::npos)
        << traced.str();
    // A surface without clips plays nothing, and nothing is traced.
    chooser->customSurfaces.front()->audioClips.clear();
    chooser->StepOnMesh(FootStepObject(right.ref(), "Metal_Galley"));
    EXPECT_EQ(steps(), 1);
}

TEST_F(Footsteps, AMeshIsNamedByTheHandlersMaterialOrItsTexture) {
    SceneObject& ground = e.createObject("Ground");
    auto& r = ground.add<MeshShape>();
    r.addMaterial({"Carpet_Aisle", Texture{"carpet_weave"}}).addMaterial({"Metal_Galley", {}});
    struct Case {
        bool handler;
        int index;
        StepHandleType type;
        const char* name;  // null: no step
    };
    const std::vector<Case> cases{
        {false, 0, StepHandleType::materialName, "Carpet_Aisle"},
        {true, 1, StepHandleType::materialName, "Metal_Galley"},
        {true, -3, StepHandleType::materialName, "Carpet_Aisle"},  // negative counts as 0
        {true, 2, StepHandleType::materialName, nullptr},          // past the list
        {true, 0, StepHandleType::textureName, "carpet_weave"},
        {true, -1, StepHandleType::textureName, "carpet_weave"},
        {true, 1, StepHandleType::textureName, nullptr},  // a material without a texture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << int(c.type));
        if (auto* h = ground.get<FootStepHandler>()) {
            h->setMaterialIndex(c.index);
            h->stepHandleType = c.type;
        } else if (c.handler) {
            ground.add<FootStepHandler>(c.index, c.type);
        }
        const auto name = FootStepTrigger::stepName(ground);
        ASSERT_EQ(name.has_value(), c.name != nullptr);
        if (c.name) {
            EXPECT_EQ(*name, c.name);
        }
    }
    SceneObject& bare = e.createObject("Bare");
    EXPECT_FALSE(FootStepTrigger::stepName(bare));  // no renderer
    bare.add<MeshShape>();
    EXPECT_FALSE(FootStepTrigger::stepName(bare));  // a renderer without materials
}

// One rule for both kinds of step: the same foot twice in a row steps once.
TEST_F(Footsteps, AFootNeverStepsTwiceInARowOnMeshesAndTerrainAlike) {
    struct Step {
        SceneObject* foot;
        bool terrain;
    };
    const std::vector<Step> walk{{&left, false}, {&left, false}, {&right, true}, {&right, false},
                                 {&left, true},  {&left, true},  {&right, false}};
    for (const Step& s : walk) {
        FootStepObject step(s.foot->ref(), "Floor");
        if (s.terrain) {
            chooser->StepOnTerrain(step);
        } else {
            chooser->StepOnMesh(step);
        }
    }
    EXPECT_EQ(steps(), 4);  // left, right, left, right
    EXPECT_EQ(chooser->currentStep, right.ref());
}

TEST_F(Footsteps, DebugLinesNameEachStepTakenAndNoIgnoredRepeat) {
    chooser->debugTextureName = true;
    chooser->StepOnMesh(FootStepObject(left.ref(), "Carpet_Aisle"));
    chooser->StepOnMesh(FootStepObject(left.ref(), "Repeat"));
    chooser->StepOnMesh(FootStepObject(right.ref(), "Metal_Galley"));
    EXPECT_TRUE(e.log().contains("Carpet_Aisle"));
    EXPECT_TRUE(e.log().contains("Metal_Galley"));
    EXPECT_FALSE(e.log().contains("Repeat"));
    chooser->debugTextureName = false;
    chooser->StepOnMesh(FootStepObject(left.ref(), "Quiet"));
    EXPECT_FALSE(e.log().contains("Quiet"));
}

TEST_F(Footsteps, AFootWithoutAChooserSaysSoAndSwitchesItselfOff) {
    SceneObject& stray = e.createObject("StrayFoot");
    stray.add<BoxCollider>().isTrigger = true;
    stray.add<FootStepTrigger>();
    e.frame(kFrame);
    EXPECT_TRUE(e.log().contains("StrayFoot can't find the FootStepFromTexture")) << names();
    EXPECT_FALSE(stray.activeSelf());
    // Its place in the body: the chooser's feet ignore each other and the character's capsule.
    Physics& physics = *e.subsystem<Physics>();
    Collider& l = *left.get<Collider>();
    EXPECT_TRUE(l.isTrigger);
    EXPECT_TRUE(physics.isIgnoring(l, *right.get<Collider>()));
    EXPECT_TRUE(physics.isIgnoring(l, *walker.get<Collider>()));
}

// Feet lowered onto ground through the physics: a step for each touch-down, alternating, the
// ground named by its material; a foot standing on it steps no more.
TEST_F(Footsteps, FeetStepWhenTheyTouchTheGround) {
    SceneObject& ground = e.createObject("Ground");
    ground.setPosition({0, -0.05f, 0});
    ground.add<BoxCollider>(Vec3{10, 0.1f, 10});
    ground.add<MeshShape>().addMaterial({"Carpet_Aisle", {}});
    chooser->customSurfaces = {surface("Carpet", {"Carpet"})};
    walker.setPosition({0, 0, 0});  // both feet down
    for (int i = 0; i < 30; ++i) e.frame(kFrame);
    EXPECT_EQ(steps(), 2);
    EXPECT_EQ(chooser->lastSurface(), "Carpet");
    // Lift the left foot and put it down, twice; the right one stays.
    for (int n = 0; n < 2; ++n) {
        left.setLocalPosition({-0.1f, 0.2f, 0});
        for (int i = 0; i < 5; ++i) e.frame(kFrame);
        left.setLocalPosition({-0.1f, 0.07f, 0});
        for (int i = 0; i < 5; ++i) e.frame(kFrame);
    }
    EXPECT_EQ(steps(), 3);  // the second touch-down of the left foot is a repeat
    right.setLocalPosition({0.1f, 0.2f, 0});
    for (int i = 0; i < 5; ++i) e.frame(kFrame);
    right.setLocalPosition({0.1f, 0.07f, 0});
    for (int i = 0; i < 30; ++i) e.frame(kFrame);
    EXPECT_EQ(steps(), 4);
}

// A terrain 8 x 8 m with a weight map of 4 x 4 cells (2 m each) and three layers.
class TerrainSteps : public Footsteps {
  protected:
    SceneObject& ground = e.createObject("Yard");
    std::shared_ptr<TerrainData> data = std::make_shared<TerrainData>(
        Vec3{8, 1, 8}, 5, 4,
        std::vector<TerrainLayer>{
            {Texture{"Grass_A"}}, {Texture{"Gravel_B"}}, {Texture{"Sand_C"}}});

    TerrainSteps() {
        ground.setPosition({-4, 0, -4});
        ground.add<TerrainCollider>();
        ground.add<Terrain>().setTerrainData(data);
        paint(1, 0, {0.2f, 0.3f, 0.5f});
        paint(2, 0, {0.5f, 0.5f, 0});  // a tie: the lower layer
        paint(3, 0, {0, 0.5f, 0.5f});  // a tie: the lower layer
        paint(0, 1, {0, 0, 1});
        chooser->customSurfaces = {surface("Grass", {"Grass"}), surface("Gravel", {"Gravel"}),
                                   surface("Sand", {"Sand"})};
        chooser->terrain = {};
        e.frame(kFrame);
    }
    void paint(int column, int row, std::array<float, 3> w) { data->setWeights(column, row, w); }
    // A fresh chooser picks up the active terrain at its start.
    FootStepFromTexture& freshChooser() {
        SceneObject& other = e.createObject("Other");
        auto& c = other.add<FootStepFromTexture>();
        c.customSurfaces = chooser->customSurfaces;
        e.frame(kFrame);
        return c;
    }
};

TEST_F(TerrainSteps, TheDominantLayerNamesTheStep) {
    FootStepFromTexture& c = freshChooser();
    EXPECT_EQ(c.terrain.get(), ground.get<Terrain>());
    EXPECT_EQ(c.terrainPos, (Vec3{-4, 0, -4}));
    struct Case {
        Vec3 at;
        int layer;
        const char* surface;
    };
    const std::vector<Case> cases{
        {{-3, 0, -3}, 0, "Grass"},      // cell (0, 0), painted with the first layer
        {{-1, 0, -3}, 2, "Sand"},       // cell (1, 0): sand weighs most
        {{1, 0, -3}, 0, "Grass"},       // cell (2, 0): grass and gravel tie
        {{3, 0, -3}, 1, "Gravel"},      // cell (3, 0): gravel and sand tie
        {{-3, 0, -1}, 2, "Sand"},       // cell (0, 1)
        {{-2.01f, 0, -3}, 0, "Grass"},  // just short of cell (1, 0)
        {{4, 0, -3}, 1, "Gravel"},      // the far edge counts for the last cell
        {{20, 0, -3}, 0, "Grass"},      // off the terrain: layer 0
        {{-1, 0, -30}, 0, "Grass"},
    };
    bool leftFoot = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.at.x << " " << k.at.z);
        SceneObject& foot = leftFoot ? left : right;
        leftFoot = !leftFoot;
        foot.setPosition(k.at);
        c.StepOnTerrain(FootStepObject(foot.ref(), ""));
        EXPECT_EQ(c.surfaceIndex, k.layer);
        EXPECT_EQ(c.lastSurface(), k.surface);
    }
}

TEST_F(TerrainSteps, WithoutTerrainDataTheNameStaysEmpty) {
    FootStepFromTexture& c = freshChooser();
    c.terrainData = nullptr;
    c.customSurfaces.push_back(surface("Blank", {""}));
    left.setPosition({-1, 0, -3});
    c.StepOnTerrain(FootStepObject(left.ref(), ""));
    EXPECT_EQ(c.lastSurface(), "Blank");
    EXPECT_NE(traced.str().find(R"("name":"","surface":"Blank")"), std::string::npos);
}

TEST_F(TerrainSteps, AFootTouchingTheTerrainStepsOnItsLayer) {
    FootStepFromTexture& c = freshChooser();
    (void)c;
    // The walker's own chooser found no terrain at its start: it is given one.
    chooser->terrain = ground.get<Terrain>()->refAs<Terrain>();
    chooser->terrainData = data;
    chooser->terrainPos = ground.position();
    chooser->terrainCollider = ground.get<TerrainCollider>()->refAs<TerrainCollider>();
    walker.setPosition({-1, 0, -3});
    for (int i = 0; i < 30; ++i) e.frame(kFrame);
    EXPECT_EQ(chooser->lastSurface(), "Sand");
    EXPECT_EQ(steps(), 2);
}

}  // namespace
}  // namespace aisle
