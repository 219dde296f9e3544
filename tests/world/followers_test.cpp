// Followers: easing after a target by the rate and the frame time (frozen by a pause, landing at
// once at a factor of 1), and facing a target by heading alone.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine.h"
#include "world/followers.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60;

TEST(cameraFollow, EasesByTheRateTimesTheFrameTimeAndAPauseHoldsIt) {
    struct Case {
        float rate;
        double dt;
        float expectX;  // after one frame towards a goal 10 m away
    };
    const Case cases[] = {
        {0.125f, kFrame, 10 * 0.125f / 60},  // about 0.2 % of the gap
        {60, kFrame, 10},                    // a factor of 1: there at once
        {600, kFrame, 10},                   // more than 1 is held at 1
    };
    for (const Case& c : cases) {
        Engine e;
        SceneObject& target = e.createObject("Target");
        target.setPosition({8, 0, 0});
        SceneObject& camera = e.createObject("Camera");
        camera.setRotation(Quat::axisAngle({1, 0, 0}, 0.5f));
        auto& follow = camera.add<cameraFollow>();
        follow.target = target.ref();
        follow.offset = {2, 0, 0};
        follow.smoothSpeed = c.rate;
        e.frame(c.dt);  // the first frame runs at time 0: no time has passed
        EXPECT_EQ(camera.position(), (Vec3{}));
        e.frame(c.dt);
        EXPECT_NEAR(camera.position().x, c.expectX, 1e-4f) << c.rate;
        EXPECT_NEAR(camera.rotation().x, Quat::axisAngle({1, 0, 0}, 0.5f).x, 1e-6f);  // untouched
        e.setTimeScale(0);
        e.frame(c.dt);
        const float held = camera.position().x;
        e.frame(c.dt);
        EXPECT_EQ(camera.position().x, held);
    }
    Engine e;  // no target: nothing moves
    SceneObject& lone = e.createObject("Lone");
    lone.add<cameraFollow>();
    e.frame(kFrame);
    EXPECT_EQ(lone.position(), (Vec3{}));
}

TEST(LookAt, TurnsOnlyItsHeadingTowardsTheTarget) {
    Engine e;
    SceneObject& head = e.createObject("Head");
    head.setPosition({0, 1.2f, 0});
    SceneObject& target = e.createObject("Target");
    target.setPosition({3, 5, 3});  // high up, to the front right
    head.add<LookAt>().Target = target.ref();
    e.frame(kFrame);
    const Vec3 f = head.forward();
    EXPECT_NEAR(f.y, 0, 1e-5f);  // no pitch
    EXPECT_NEAR(f.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(f.z, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(head.up().y, 1, 1e-5f);  // no roll
}

}  // namespace
}  // namespace aisle
