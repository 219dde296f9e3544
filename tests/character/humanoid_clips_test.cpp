// The people's clips: well-formed key frames, feet that stay planted at the speed a gait is made
// for, and a seated pose that sits on the seat with the feet on the floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "character/figure_graphs.h"
#include "character/humanoid_clips.h"
#include "platform/anim/skeleton.h"
#include "platform/engine.h"

namespace aisle {
namespace {

TEST(HumanoidClips, EveryClipIsWellFormedAndLoopsCloseOnThemselves) {
    const HumanoidClips clips = makeHumanoidClips();
    const auto all = clips.all();
    ASSERT_EQ(all.size(), 28u);
    for (const ClipPtr& c : all) {
        ASSERT_TRUE(c);
        SCOPED_TRACE(c->name);
        EXPECT_GT(c->length, 0);
        EXPECT_FALSE(c->tracks.empty());
        for (const BoneTrack& t : c->tracks) {
            ASSERT_GE(t.keys.size(), 2u);
            EXPECT_EQ(t.keys.front().time, 0);
            EXPECT_NEAR(t.keys.back().time, c->length, 1e-5f);
            for (std::size_t i = 0; i < t.keys.size(); ++i) {
                const Quat q = t.keys[i].rotation;
                EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1, 1e-4f);
                if (i > 0) {
                    EXPECT_GE(t.keys[i].time, t.keys[i - 1].time);
                }
            }
        }
    }
    // Looping ones end where they start, so the loop has no jump.
    for (const ClipPtr& c : {clips.idle, clips.walk, clips.run, clips.sprint, clips.crouchIdle,
                             clips.crouchWalk, clips.fall, clips.block, clips.sit}) {
        for (const BoneTrack& t : c->tracks) {
            const Quat a = t.keys.front().rotation, b = t.keys.back().rotation;
            EXPECT_NEAR(std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z), 1, 1e-5f)
                << c->name << " " << boneName(t.bone);
        }
    }
}

// Plays one clip on a figure walking along +Z at `speed` and reports how far each foot slides
// over the floor while it is down.
struct Slide {
    float most = 0;        // metres, the worst stretch on the floor
    int plantedSteps = 0;  // samples with a foot down
};

Slide slideOf(const ClipPtr& clip, float speed) {
    Engine e;
    SceneObject& o = e.createObject("Walker");
    Skeleton& s = Skeleton::build(o);
    auto g = std::make_shared<AnimationGraph>();
    g->addState("Go", clip);
    auto& anim = o.add<AnimationController>();
    anim.setGraph(g);
    Slide out;
    constexpr int kSteps = 240;
    const double dt = clip->length * 2.0 / kSteps;  // two cycles
    for (HumanBone foot : {HumanBone::LeftFoot, HumanBone::RightFoot}) {
        float from = 0, to = 0;
        bool down = false;
        anim.setGraph(g);
        for (int i = 0; i <= kSteps; ++i) {
            anim.advance(i == 0 ? 0 : dt);
            o.setLocalPosition({0, 0, speed * static_cast<float>(dt * i)});
            const Vec3 at = s.bone(foot)->position();
            if (at.y < 0.075f) {
                if (!down) from = to = at.z;
                from = std::min(from, at.z);
                to = std::max(to, at.z);
                down = true;
                ++out.plantedSteps;
                out.most = std::max(out.most, to - from);
            } else {
                down = false;
            }
        }
    }
    return out;
}

TEST(HumanoidClips, GaitsKeepThePlantedFootStillAtTheirSpeed) {
    const HumanoidClips clips = makeHumanoidClips();
    struct Case {
        ClipPtr clip;
        float speed;
    };
    for (const Case& c : {Case{clips.walk, kWalkSpeed}, Case{clips.run, kRunSpeed},
                          Case{clips.sprint, kSprintSpeed}, Case{clips.crouchWalk, kCrouchSpeed}}) {
        const Slide right = slideOf(c.clip, c.speed);
        EXPECT_GT(right.plantedSteps, 40) << c.clip->name;
        EXPECT_LT(right.most, 0.03f) << c.clip->name;
        // The same clip with the body twice as fast visibly skates.
        EXPECT_GT(slideOf(c.clip, c.speed * 2).most, 0.1f) << c.clip->name;
    }
}

TEST(HumanoidClips, SeatedFiguresSitOnTheSeatWithTheirFeetOnTheFloor) {
    const HumanoidClips clips = makeHumanoidClips();
    for (const ClipPtr& c : {clips.sit, clips.sitLookAround, clips.sitStretch}) {
        Engine e;
        SceneObject& o = e.createObject("Passenger");
        Skeleton& s = Skeleton::build(o);
        auto g = std::make_shared<AnimationGraph>();
        g->addState("Sit", c);
        auto& anim = o.add<AnimationController>();
        anim.setGraph(g);
        for (float t = 0; t < c->length; t += 0.25f) {
            anim.advance(t == 0 ? 0 : 0.25);
            SCOPED_TRACE(c->name + " at " + std::to_string(t));
            EXPECT_NEAR(s.bone(HumanBone::LeftFoot)->position().y, 0.07f, 0.01f);
            EXPECT_NEAR(s.bone(HumanBone::RightFoot)->position().y, 0.07f, 0.01f);
            EXPECT_NEAR(s.bone(HumanBone::LeftUpperLeg)->position().y, 0.56f, 0.01f);
            // Knees out in front, at about the hips' height.
            const Vec3 knee = s.bone(HumanBone::LeftLowerLeg)->position();
            EXPECT_GT(knee.z, 0.35f);
            EXPECT_NEAR(knee.y, 0.56f, 0.1f);
        }
    }
}

TEST(FigureGraphs, PeopleMoveByTheirSpeedAndPassengersVaryTheirSitting) {
    Engine e;
    const HumanoidClips clips = makeHumanoidClips();
    SceneObject& a = e.createObject("Attendant");
    Skeleton::build(a);
    auto& person = a.add<AnimationController>();
    person.setGraph(makePersonGraph(clips));
    SceneObject& p = e.createObject("Passenger");
    Skeleton::build(p);
    auto& seated = p.add<AnimationController>();
    seated.setGraph(makePassengerGraph(clips));
    e.frame(0);
    EXPECT_EQ(person.currentStateName(), "Move");
    person.setInt("AttackSet", 1);
    person.setInt("Swing", 2);
    person.setTrigger("Attack");
    e.frame(1.0 / 60);
    EXPECT_EQ(person.currentStateName(), "Hook");
    person.setInt("HitLevel", 2);
    person.setTrigger("Hit");
    e.frame(1.0 / 60);
    EXPECT_EQ(person.currentStateName(), "HitHeavy");
    person.setBool("Dead", true);
    e.frame(1.0 / 60);
    EXPECT_EQ(person.currentStateName(), "Death");
    person.setTrigger("Hit");  // no hit reactions once dead
    e.frame(1.0 / 60);
    EXPECT_EQ(person.currentStateName(), "Death");

    // Sitting, the passenger looks round or stretches within the longest wait, then sits again.
    std::vector<std::string> states{"Sit"};
    for (int i = 0; i < 60 * 45; ++i) {
        e.frame(1.0 / 60);
        const std::string now(seated.currentStateName());
        if (now != states.back()) states.push_back(now);
    }
    ASSERT_GE(states.size(), 3u);
    EXPECT_TRUE(states[1] == "LookAround" || states[1] == "Stretch") << states[1];
    EXPECT_EQ(states[2], "Sit");
}

}  // namespace
}  // namespace aisle
