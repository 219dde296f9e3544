// A seated figure's head following someone passing: which way and how far it turns, where it
// stops following, the eased turn frozen by a pause, and the LookAt on only while it is turned.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine.h"
#include "world/followers.h"
#include "world/head_turn.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60;

// A figure at the origin facing -Z (as the cabin's seats do), its head 1.2 m up.
struct Seated {
    Engine e;
    SceneObject& figure = e.createObject("Figure");
    SceneObject& head = e.createObject("Head", &figure);
    SceneObject& gaze = e.createObject("Gaze", &figure);
    SceneObject& walker = e.createObject("Walker");
    HeadTurn* turn = nullptr;
    LookAt* look = nullptr;

    Seated() {
        figure.setRotation(Quat::axisAngle({0, 1, 0}, 3.14159265f));
        head.setLocalPosition({0, 1.2f, 0});
        look = &head.add<LookAt>();
        look->Target = gaze.ref();
        look->setEnabled(false);
        turn = &figure.add<HeadTurn>();
        turn->target = walker.ref();
        turn->head = look->refAs<LookAt>();
        turn->gaze = gaze.ref();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(kFrame);
    }
    // The head's heading from the figure's front, in degrees.
    float headTurn() const {
        const Vec3 f = head.forward();
        return std::remainder((std::atan2(f.x, f.z) - 3.14159265f) * 57.29578f, 360.f);
    }
};

TEST(HeadTurn, FollowsSomeoneNearInFrontOrBesideAndLetsThemGo) {
    struct Case {
        const char* what;
        Vec3 at;
        float turn;  // where the head settles, degrees
    };
    const Case cases[] = {
        {"ahead on its right", {-1, 0, -1}, 45},
        {"ahead on its left", {1, 0, -1}, -45},
        {"beside it: turned as far as it goes", {-1.5f, 0, 0.1f}, 70},
        {"behind it", {-0.5f, 0, 1.5f}, 0},
        {"too far", {-2, 0, -2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seated s;
        s.walker.setPosition(c.at);
        s.frames(120);
        EXPECT_NEAR(s.turn->turn(), c.turn, 0.5f);
        EXPECT_EQ(s.look->enabled(), c.turn != 0);
        if (c.turn != 0) {
            EXPECT_NEAR(s.headTurn(), c.turn, 0.5f);
            EXPECT_NEAR(s.head.forward().y, 0, 1e-5f);  // by heading alone
        }
        // Gone: the head comes back to the front and the LookAt lets go of it.
        s.walker.setPosition({0, 0, 30});
        s.frames(120);
        EXPECT_EQ(s.turn->turn(), 0);
        EXPECT_FALSE(s.look->enabled());
    }
}

TEST(HeadTurn, TurnsSmoothlyAndAPauseHoldsIt) {
    Seated s;
    s.walker.setPosition({-1, 0, -1});
    s.frames(6);
    const float early = s.turn->turn();
    EXPECT_GT(early, 5);
    EXPECT_LT(early, 40);  // on its way, not there at once
    s.e.setTimeScale(0);
    s.frames(30);
    EXPECT_EQ(s.turn->turn(), early);
    s.e.setTimeScale(1);
    s.frames(120);
    EXPECT_NEAR(s.turn->turn(), 45, 0.5f);
}

}  // namespace
}  // namespace aisle
