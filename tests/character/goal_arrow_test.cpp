// The arrow at the screen's edge that points to the next goal when it is out of sight.
#include "character/goal_arrow.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60;

TEST(GoalArrowGlyph, EightDirectionsOnTheScreen) {
    const std::pair<Vec2, const char*> cases[] = {
        {{1, 0}, "→"},   {{1, 1}, "↗"},  {{0, 1}, "↑"},  {{-1, 1}, "↖"},   {{-1, 0}, "←"},
        {{-1, -1}, "↙"}, {{0, -1}, "↓"}, {{1, -1}, "↘"}, {{1, 0.3f}, "→"}, {{-0.2f, -1}, "↓"},
    };
    for (auto [d, want] : cases) EXPECT_EQ(GoalArrow::arrowFor(d), want) << d.x << ", " << d.y;
}

// A camera at the origin looking along +Z at a 1280x720 screen; the goals are plain objects.
class Arrow : public ::testing::Test {
  protected:
    Arrow() {
        SceneObject& cam = e.createObject("Camera");
        cam.add<Camera>();
        SceneObject& ui = e.createObject("Canvas");
        ui.add<Canvas>();
        arrowObject = &e.createObject("Arrow", &ui);
        glyph = &arrowObject->add<Text>();
        arrow = &ui.add<GoalArrow>();
        arrow->aimAbove = {};
        arrow->arrow = arrowObject->ref();
        arrow->glyph = glyph->refAs<Text>();
        first = &goal("First", {0, 0, 5});
        second = &goal("Second", {0, 0, 5});
        arrow->goals = {first->ref(), second->ref()};
    }
    SceneObject& goal(const char* name, Vec3 at) {
        SceneObject& o = e.createObject(name);
        o.setPosition(at);
        return o;
    }
    bool shown() const { return arrowObject->activeInHierarchy(); }
    Engine e;
    SceneObject* arrowObject = nullptr;
    Text* glyph = nullptr;
    GoalArrow* arrow = nullptr;
    SceneObject *first = nullptr, *second = nullptr;
};

TEST_F(Arrow, HiddenWhileTheGoalIsInViewOrThereIsNone) {
    e.frame(kFrame);
    EXPECT_FALSE(shown());
    // Near the top edge: the point above it is off screen, its own spot (y 559 px) is not.
    arrow->aimAbove = {0, 1, 0};
    first->setPosition({0, 1.6f, 5});
    e.frame(kFrame);
    EXPECT_FALSE(shown());
    first->setPosition({0, 0, 5});
    first->setActive(false);
    second->setActive(false);
    e.frame(kFrame);
    EXPECT_FALSE(shown());
}

TEST_F(Arrow, PointsFromTheEdgeTowardsTheFirstShownGoal) {
    struct Case {
        const char* what;
        Vec3 at;
        const char* glyph;
        float x, y;  // where the arrow sits; negative: not checked
    };
    const Case cases[] = {
        {"far to the left", {-20, 0, 5}, "←", 70, 360},
        {"up and to the right", {8, 8, 5}, "↗", -1, 650},
        {"behind the camera, to its right", {3, 0, -5}, "→", 1210, 360},
    };
    for (const Case& c : cases) {
        first->setPosition(c.at);
        e.frame(kFrame);
        ASSERT_TRUE(shown()) << c.what;
        EXPECT_EQ(glyph->text(), c.glyph) << c.what;
        const Vec3 p = arrowObject->position();
        if (c.x >= 0) {
            EXPECT_NEAR(p.x, c.x, 1) << c.what;
        }
        if (c.y >= 0) {
            EXPECT_NEAR(p.y, c.y, 1) << c.what;
        }
    }
    // The first goal goes (its passenger ordered): the second one, in view, hides the arrow.
    first->setActive(false);
    e.frame(kFrame);
    EXPECT_FALSE(shown());
}

}  // namespace
}  // namespace aisle
