// Feet on a walking figure: the walk clip plants them, a step for each plant, left and right in
// turn, about one a stride's half for the distance walked, and none while standing still.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "character/humanoid_clips.h"
#include "content/figures.h"
#include "content/scenes.h"
#include "content/step_surfaces.h"
#include "platform/engine.h"
#include "platform/install.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/render.h"
#include "world/audio_surface.h"
#include "world/foot_step_from_texture.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60;

class WalkingFeet : public ::testing::Test {
  protected:
    Engine e;
    std::ostringstream traced;
    content::FigureKit kit = content::makeFigureKit();
    SceneObject& figure = e.createObject("Walker");
    FootStepFromTexture* chooser = nullptr;

    WalkingFeet() {
        installSubsystems(e);
        content::install(e);
        e.trace().setOutput(&traced);
        SceneObject& floor = e.createObject("Floor");
        floor.setPosition({0, -0.05f, 0});
        floor.add<BoxCollider>(Vec3{20, 0.1f, 200});
        floor.add<MeshShape>().addMaterial({"Carpet_Aisle", {}});
        figure.setPosition({0, 0, -90});
        figure.add<Rigidbody>().isKinematic = true;
        content::makeAttendant(figure, kit);
        const content::StepSurfaces s = content::cabinSteps(e);
        chooser = &content::giveFeet(figure, s.fallback, s.custom);
    }
    void frames(double seconds, float speed = 0) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) {
            figure.setPosition(figure.position() + Vec3{0, 0, speed * static_cast<float>(kFrame)});
            e.frame(kFrame);
        }
    }
    // The feet of the steps traced since `from`, "L" or "R" each.
    std::string feet(std::size_t from = 0) const {
        std::string out;
        const std::string t = traced.str();
        for (std::size_t at = t.find("\"ev\":\"step\"", from); at != std::string::npos;
             at = t.find("\"ev\":\"step\"", at + 1))
            out += t.compare(t.find("\"foot\":", at) + 8, 13, "Walker/Hips/L") == 0 ? "L" : "R";
        return out;
    }
};

TEST_F(WalkingFeet, AStepForEachPlantLeftAndRightInTurnAndNoneStandingStill) {
    frames(2);
    EXPECT_LE(chooser->stepsPlayed(), 2);  // both feet set down once
    struct Pace {
        float speed, metres, stride;  // stride: metres a step at that pace
    };
    for (const Pace p :
         {Pace{kRunSpeed, 42, kRunSpeed * 0.7f / 2}, Pace{kWalkSpeed, 21, kWalkSpeed * 1.0f / 2}}) {
        SCOPED_TRACE(p.speed);
        const std::size_t from = traced.str().size();
        const int before = chooser->stepsPlayed();
        frames(p.metres / p.speed, p.speed);
        const int steps = chooser->stepsPlayed() - before;
        EXPECT_NEAR(steps, p.metres / p.stride, 2.5);
        const std::string f = feet(from);
        EXPECT_EQ(f.find("LL"), std::string::npos) << f;
        EXPECT_EQ(f.find("RR"), std::string::npos) << f;
        // Standing again: at most the foot in the air comes down.
        const int walked = chooser->stepsPlayed();
        frames(3);
        EXPECT_LE(chooser->stepsPlayed() - walked, 1);
    }
    EXPECT_EQ(chooser->lastSurface(), "Carpet");
}

}  // namespace
}  // namespace aisle
