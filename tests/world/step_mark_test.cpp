// Step marks: laid where the ray from the particle meets the ground, turned so the mark's up
// follows the ground's normal (a slope tilts it), gone after their time; nothing on a miss or on
// layers the mark does not look at; a placer without a mark removes itself after that time.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "world/instantiate_step_mark.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr float kPi = 3.14159265358979f;

class StepMarkTest : public ::testing::Test {
  protected:
    Engine e;
    Physics& physics = e.addSubsystem<Physics>(e);
    SceneObject& foot = e.createObject("LeftFoot");
    SceneObject& placer = e.createObject("Puff");
    InstantiateStepMark& marks = placer.add<InstantiateStepMark>();
    int made = 0;
    ObjectRef last;

    StepMarkTest() {
        marks.stepLayer = 1u << 3;
        marks.timeToDestroy = 2;
        marks.stepMark = [this](Engine& en) -> SceneObject& {
            ++made;
            SceneObject& m = en.createObject("Mark");
            last = m.ref();
            return m;
        };
    }
    // A ground box on `layer`, its top face through the origin, tilted about Z.
    void ground(float tiltDeg, int layer = 3) {
        SceneObject& g = e.createObject("Ground");
        g.setLayer(layer);
        g.setRotation(Quat::axisAngle({0, 0, 1}, tiltDeg * kPi / 180));
        g.setPosition(g.rotation().rotate({0, -0.5f, 0}));
        g.add<BoxCollider>(Vec3{6, 1, 6});
    }
    void stepAt(Vec3 p) {
        foot.setPosition(p);
        placer.setPosition(p);
        placer.sendMessage("StepMark", foot.ref());
    }
};

TEST_F(StepMarkTest, OnASlopeTheMarksUpFollowsTheGroundsNormal) {
    ground(20);
    foot.setRotation(Quat::axisAngle({0, 1, 0}, 0.5f));  // heading somewhere, standing upright
    stepAt({0, 0.1f, 0});
    ASSERT_EQ(made, 1);
    SceneObject* m = last.get();
    ASSERT_NE(m, nullptr);
    const Vec3 normal = Quat::axisAngle({0, 0, 1}, 20 * kPi / 180).rotate({0, 1, 0});
    EXPECT_NEAR(m->up().dot(normal), 1, 1e-4f);
    EXPECT_NEAR(m->position().x, 0, 0.05f);
    EXPECT_NEAR(m->position().dot(normal), 0, 1e-3f);  // on the ground's face
    // The foot's heading is kept: its forward only tips with the slope.
    const Vec3 f = m->forward(), footF = foot.forward();
    EXPECT_GT(Vec3(f.x, 0, f.z).normalized().dot(Vec3(footF.x, 0, footF.z).normalized()), 0.97f);
}

TEST_F(StepMarkTest, AMarkGoesAfterItsTime) {
    ground(0);
    stepAt({0, 0.07f, 0});
    ASSERT_NE(last.get(), nullptr);
    EXPECT_NEAR(last.get()->up().y, 1, 1e-5f);
    for (int i = 0; i < 115; ++i) e.frame(kFrame);
    EXPECT_NE(last.get(), nullptr);
    for (int i = 0; i < 10; ++i) e.frame(kFrame);
    EXPECT_EQ(last.get(), nullptr);
    EXPECT_NE(placer.ref().get(), nullptr);  // the placer with a mark is not its to remove
}

TEST_F(StepMarkTest, NoGroundWithinReachOrOnItsLayersLeavesNoMark) {
    struct Case {
        const char* what;
        int layer;
        float height;
    };
    for (const Case c : {Case{"another layer", 0, 0.1f}, Case{"out of reach", 3, 1.5f}}) {
        SCOPED_TRACE(c.what);
        Engine& en = e;
        en.forEachObject([&](SceneObject& o) {
            if (o.name() == "Ground") en.destroy(o);
        });
        e.frame(kFrame);
        ground(0, c.layer);
        made = 0;
        stepAt({0, c.height, 0});
        EXPECT_EQ(made, 0);
    }
}

TEST_F(StepMarkTest, WithoutAMarkThePlacerRemovesItself) {
    ground(0);
    marks.stepMark = nullptr;
    stepAt({0, 0.07f, 0});
    const ObjectRef self = placer.ref();
    for (int i = 0; i < 125; ++i) e.frame(kFrame);
    EXPECT_EQ(self.get(), nullptr);
}

}  // namespace
}  // namespace aisle
