// Skeletons, clips and the animation controller: bones as scene objects, sampling between keys,
// transitions on triggers and exit times, cross-fades, state hooks and their order, time modes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/anim/animation_controller.h"
#include "platform/anim/skeleton.h"
#include "platform/engine.h"
#include "runtime_probe.h"

namespace aisle {
namespace {

constexpr float kDeg = 3.14159265f / 180.f;

// The angle of a rotation about X, in degrees (signed), for the single-axis poses used here.
float pitchOf(Quat q) {
    return 2 * std::atan2(q.x, q.w) / kDeg;
}

// A clip holding the right upper arm at one pitch: cross-fades and blends show as the angle.
ClipPtr armAt(std::string name, float degrees, float length = 1) {
    auto c = std::make_shared<Clip>();
    c->name = std::move(name);
    c->length = length;
    const Quat q = Quat::axisAngle({1, 0, 0}, degrees * kDeg);
    c->tracks.push_back({HumanBone::RightUpperArm, {{0, q}, {length, q}}});
    return c;
}

struct Figure {
    SceneObject* object = nullptr;
    AnimationController* anim = nullptr;
    float arm() const {
        return pitchOf(object->get<Skeleton>()->bone(HumanBone::RightUpperArm)->localRotation());
    }
};

Figure makeFigure(Engine& e, GraphPtr graph, std::string name = "Figure", BoneSet without = {}) {
    SceneObject& o = e.createObject(std::move(name));
    Skeleton::build(o, 1, without);
    auto& anim = o.add<AnimationController>();
    anim.setGraph(std::move(graph));
    return {&o, &anim};
}

// Writes "<name>.<call> <state> <normalized time>" for each call.
class Recorder : public StateHook {
  public:
    Recorder(rtest::Journal& j, std::string name) : journal_(j), name_(std::move(name)) {}
    void onStateEnter(AnimationController&, const AnimStateInfo& s) override { note("enter", s); }
    void onStateUpdate(AnimationController&, const AnimStateInfo& s) override { note("update", s); }
    void onStateExit(AnimationController&, const AnimStateInfo& s) override { note("exit", s); }

  private:
    void note(const char* what, const AnimStateInfo& s) {
        std::ostringstream line;
        line << name_ << "." << what << " " << s.name << " "
             << std::round(s.normalizedTime * 100) / 100;
        journal_.add(line.str());
    }
    rtest::Journal& journal_;
    std::string name_;
};

TEST(Skeleton, BonesAreNamedObjectsOfTheFigureInTheHumanHierarchy) {
    Engine e;
    SceneObject& o = e.createObject("Figure");
    Skeleton& s = Skeleton::build(o);
    for (std::size_t i = 0; i < kHumanBoneCount; ++i) {
        const HumanBone b = boneAt(i);
        SceneObject* bone = s.bone(b);
        ASSERT_NE(bone, nullptr) << boneName(b);
        EXPECT_EQ(bone->name(), boneName(b));
        EXPECT_EQ(boneNamed(bone->name()), b);
        const auto parent = boneParent(b);
        EXPECT_EQ(bone->parent(), parent ? s.bone(*parent) : &o) << boneName(b);
    }
    // Standing at rest: the head on top, the feet at the floor, left on the figure's left (-X).
    EXPECT_NEAR(s.bone(HumanBone::Head)->position().y, 1.53f, 1e-4f);
    EXPECT_NEAR(s.bone(HumanBone::LeftFoot)->position().y, 0.07f, 1e-4f);
    EXPECT_LT(s.bone(HumanBone::LeftHand)->position().x, 0);
    EXPECT_GT(s.bone(HumanBone::RightHand)->position().x, 0);
    EXPECT_EQ(o.find("Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand"),
              s.bone(HumanBone::RightHand));
    // Something hung under a hand goes where the hand goes.
    SceneObject& cup = e.createObject("Cup", s.bone(HumanBone::RightHand));
    s.bone(HumanBone::RightUpperArm)->setLocalRotation(Quat::axisAngle({0, 0, 1}, 90 * kDeg));
    EXPECT_NEAR(cup.position().y, s.bone(HumanBone::RightUpperArm)->position().y, 1e-4f);
}

TEST(Skeleton, AFigureMayLackBonesAndStillAnimates) {
    Engine e;
    auto g = std::make_shared<AnimationGraph>();
    auto wave = std::make_shared<Clip>();
    wave->length = 1;
    for (HumanBone b : {HumanBone::LeftUpperArm, HumanBone::LeftHand, HumanBone::RightUpperArm})
        wave->tracks.push_back({b, {{0, Quat{}}, {1, Quat::axisAngle({1, 0, 0}, 1)}}});
    g->addState("Wave", wave);
    Figure f = makeFigure(e, g, "OneArm", {HumanBone::LeftUpperArm});
    Skeleton& s = *f.object->get<Skeleton>();
    for (HumanBone b : {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand})
        EXPECT_EQ(s.bone(b), nullptr) << boneName(b);
    EXPECT_EQ(f.object->find("Hips/Spine/Chest/LeftUpperArm"), nullptr);
    rtest::runFrames(e, 31);
    EXPECT_NEAR(f.arm(), 0.5f / kDeg, 0.05f);

    // Bones found by name on a figure built some other way; a destroyed bone reads as none.
    SceneObject& other = e.createObject("Other");
    SceneObject& hips = e.createObject("Hips", &other);
    SceneObject& head = e.createObject("Head", &e.createObject("Neck", &hips));
    Skeleton& found = other.add<Skeleton>();
    found.bindByName();
    EXPECT_EQ(found.bone(HumanBone::Head), &head);
    EXPECT_EQ(found.bone(HumanBone::Spine), nullptr);
    e.destroy(head);
    e.frame(rtest::kFrame);
    EXPECT_EQ(found.bone(HumanBone::Head), nullptr);
}

TEST(Clip, SamplesBetweenKeysAsComputedByHand) {
    Clip c;
    c.length = 2;
    c.tracks.push_back({HumanBone::Spine,
                        {{0, Quat{}},
                         {1, Quat::axisAngle({1, 0, 0}, 90 * kDeg)},
                         {2, Quat::axisAngle({1, 0, 0}, 30 * kDeg)}}});
    c.hips = {{0, {0, 0, 0}}, {2, {0, -0.4f, 0.2f}}};
    struct Case {
        float time, spinePitch, hipsY;
    };
    // Rotations about one axis interpolate their angle evenly; the hips move in a line.
    const Case cases[] = {{-1, 0, 0},        {0, 0, 0},      {0.25f, 22.5f, -0.05f},
                          {0.5f, 45, -0.1f}, {1, 90, -0.2f}, {1.5f, 60, -0.3f},
                          {2, 30, -0.4f},    {3, 30, -0.4f}};
    Pose p;
    for (const Case& k : cases) {
        sampleClip(c, k.time, p);
        EXPECT_NEAR(pitchOf(p.rotation[boneIndex(HumanBone::Spine)]), k.spinePitch, 1e-3f)
            << "at " << k.time;
        EXPECT_NEAR(p.hips.y, k.hipsY, 1e-5f) << "at " << k.time;
        // A bone without a track stays at rest.
        EXPECT_EQ(p.rotation[boneIndex(HumanBone::Head)], Quat{});
    }
    // Mixing two poses by weight.
    Pose a, b;
    b.rotation[0] = Quat::axisAngle({1, 0, 0}, 80 * kDeg);
    b.hips = {0, 1, 0};
    mixPose(a, b, 0.5f);
    EXPECT_NEAR(pitchOf(a.rotation[0]), 40, 1e-3f);
    EXPECT_NEAR(a.hips.y, 0.5f, 1e-6f);
}

// A loops, B and C play once; "Go" (trigger) takes A to B over a fade, B goes on to C at its end.
GraphPtr chainGraph(float fade) {
    auto g = std::make_shared<AnimationGraph>();
    g->addParam("Go", ParamType::Trigger);
    g->addParam("Hit", ParamType::Trigger);
    g->addState("A", armAt("a", 0));
    g->addState("B", armAt("b", 90), false);
    g->addState("C", armAt("c", 40), false);
    g->addTransition("A", "B").when("Go", Compare::IsTrue).fade(fade);
    g->addTransition("B", "C").exitAt(1).fade(0);
    g->addAnyTransition("C").when("Hit", Compare::IsTrue).fade(0);
    return g;
}

TEST(AnimationController, HooksSeeEnterEveryFrameAndExitInOrderThroughACrossFade) {
    Engine e;
    rtest::Journal j;
    Figure f = makeFigure(e, chainGraph(0.5f));
    f.anim->addHook("A", f.object->add<Recorder>(j, "a"));
    f.anim->addHook("B", f.object->add<Recorder>(j, "b"));
    f.anim->addHook("C", f.object->add<Recorder>(j, "c"));
    const double dt = 0.25;
    for (int i = 0; i < 6; ++i) f.anim->advance(i == 0 ? 0 : dt);  // A loops: 0 .. 1.25
    f.anim->setTrigger("Go");
    for (int i = 0; i < 3; ++i) f.anim->advance(dt);
    const std::vector<std::string> expected{
        "a.enter A 0", "a.update A 0", "a.update A 0.25", "a.update A 0.5", "a.update A 0.75",
        "a.update A 1", "a.update A 1.25",
        // the trigger: B enters at the start of the fade, both play, A leaves at its end
        "b.enter B 0", "a.update A 1.5", "b.update B 0", "a.update A 1.75", "b.update B 0.25",
        "a.exit A 2", "b.update B 0.5"};
    EXPECT_EQ(j.lines, expected);
    EXPECT_FALSE(f.anim->getBool("Go"));  // used up by the transition it fired
    EXPECT_FALSE(f.anim->inTransition());

    // B plays once; at its end (exit time 1) it goes to C at once: C enters, then B leaves.
    j.clear();
    f.anim->advance(dt);
    f.anim->advance(dt);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"b.update B 0.75", "c.enter C 0", "b.exit B 1",
                                                 "c.update C 0"}));
    EXPECT_EQ(f.anim->currentStateName(), "C");

    // Only a component that takes animation reports can be attached to a state.
    struct Plain : Component {};
    EXPECT_THROW(f.anim->addHook("A", f.object->add<Plain>()), std::logic_error);
}

TEST(AnimationController, CrossFadeMixesByElapsedShareAndAnyStateCutsItShort) {
    Engine e;
    rtest::Journal j;
    Figure f = makeFigure(e, chainGraph(1.0f));
    f.anim->addHook("A", f.object->add<Recorder>(j, "a"));
    f.anim->addHook("B", f.object->add<Recorder>(j, "b"));
    f.anim->addHook("C", f.object->add<Recorder>(j, "c"));
    f.anim->advance(0);
    EXPECT_NEAR(f.arm(), 0, 1e-3f);
    f.anim->setTrigger("Go");
    f.anim->advance(0.1);  // the fade starts: still all A
    EXPECT_NEAR(f.arm(), 0, 1e-3f);
    struct Case {
        double step;
        float arm;
    };
    // Weights mix the rotations (normalised): a quarter of the way is 21.6 degrees, not 22.5.
    for (Case c : {Case{0.25, 21.6f}, Case{0.25, 45}, Case{0.25, 68.4f}}) {
        f.anim->advance(c.step);
        EXPECT_TRUE(f.anim->inTransition());
        EXPECT_EQ(f.anim->fadingStateName(), "A");
        EXPECT_NEAR(f.arm(), c.arm, 0.02f);
    }
    // A hit mid-fade: C takes over at once; B, faded in, goes out with it, A is cut.
    j.clear();
    f.anim->setTrigger("Hit");
    f.anim->advance(0.01);
    EXPECT_EQ(f.anim->currentStateName(), "C");
    EXPECT_EQ(j.lines, (std::vector<std::string>{"c.enter C 0", "a.exit A 0.86", "b.exit B 0.76",
                                                 "c.update C 0"}));
    EXPECT_NEAR(f.arm(), 40, 0.01f);
}

TEST(AnimationController, PausedTimeFreezesItAndPhysicsModeStepsWithTheFixedStep) {
    struct Case {
        AnimUpdateMode mode;
        double frame;
        int frames;
        float timeScale;
        float expected;  // normalized time of A (length 1) after the frames
    };
    const Case cases[] = {
        {AnimUpdateMode::GameTime, 1.0 / 120, 121, 1, 1.0f},   // every frame
        {AnimUpdateMode::Physics, 1.0 / 120, 121, 1, 1.0f},    // every other frame, 1/60 each
        {AnimUpdateMode::GameTime, 1.0 / 60, 61, 0.5f, 0.5f},  // scaled game time
        {AnimUpdateMode::GameTime, 1.0 / 60, 61, 0, 0},        // paused: frozen
        {AnimUpdateMode::Physics, 1.0 / 60, 61, 0, 0},         // no physics steps: frozen
    };
    for (const Case& c : cases) {
        Engine e;
        Figure f = makeFigure(e, chainGraph(0.2f));
        f.anim->updateMode = c.mode;
        e.setTimeScale(c.timeScale);
        rtest::runFrames(e, c.frames, c.frame);
        EXPECT_NEAR(f.anim->normalizedTime(), c.expected, 1e-4f)
            << int(c.mode) << " scale " << c.timeScale;
    }
    // In physics mode only the fixed step moves it: half a step of frame time leaves it be.
    Engine e;
    Figure f = makeFigure(e, chainGraph(0.2f));
    f.anim->updateMode = AnimUpdateMode::Physics;
    e.frame(0);
    e.frame(1.0 / 60);
    const float at = f.anim->normalizedTime();
    e.frame(1.0 / 120);
    EXPECT_EQ(f.anim->normalizedTime(), at);
    e.frame(1.0 / 120);
    EXPECT_NEAR(f.anim->normalizedTime(), at + 1.f / 60, 1e-5f);
}

TEST(AnimationController, FiguresSharingAGraphPlayOnTheirOwnAndTraceTheirStates) {
    Engine e;
    std::ostringstream out;
    e.trace().setOutput(&out);
    GraphPtr g = chainGraph(0);
    Figure one = makeFigure(e, g, "One");
    Figure two = makeFigure(e, g, "Two");
    e.frame(0);
    one.anim->setTrigger("Go");
    rtest::runFrames(e, 30);
    EXPECT_EQ(one.anim->currentStateName(), "B");
    EXPECT_EQ(two.anim->currentStateName(), "A");
    EXPECT_NEAR(one.arm(), 90, 1e-3f);
    EXPECT_NEAR(two.arm(), 0, 1e-3f);
    EXPECT_FALSE(two.anim->getBool("Go"));
    rtest::runFrames(e, 60);
    EXPECT_EQ(one.anim->currentStateName(), "C");
    const std::string trace = out.str();
    for (const char* line :
         {R"("ev":"anim","path":"One","state":"A")", R"("ev":"anim","path":"Two","state":"A")",
          R"("ev":"anim","path":"One","state":"B")", R"("ev":"anim","path":"One","state":"C")"})
        EXPECT_NE(trace.find(line), std::string::npos) << line << "\n" << trace;
    EXPECT_EQ(trace.find(R"("path":"Two","state":"B")"), std::string::npos);
}

TEST(AnimationController, BlendFollowsItsParameterAndConditionsGateTransitions) {
    Engine e;
    auto g = std::make_shared<AnimationGraph>();
    g->addParam("Speed", ParamType::Float);
    g->addParam("Set", ParamType::Int);
    g->addParam("Down", ParamType::Bool);
    g->addBlend("Move", "Speed", {{3, armAt("run", 60, 0.5f)}, {0, armAt("idle", 0, 2)}});
    g->addState("Low", armAt("low", -30));
    g->addState("High", armAt("high", 30));
    g->addTransition("Move", "Low")
        .when("Down", Compare::IsTrue)
        .when("Set", Compare::Equals, 1)
        .fade(0);
    g->addTransition("Move", "High")
        .when("Down", Compare::IsTrue)
        .when("Set", Compare::Greater, 1)
        .fade(0);
    Figure f = makeFigure(e, g);
    struct Case {
        float speed, arm, length;
    };
    for (Case c : {Case{-1, 0, 2}, Case{0, 0, 2}, Case{1.5f, 30, 1.25f}, Case{3, 60, 0.5f},
                   Case{9, 60, 0.5f}}) {
        f.anim->setFloat("Speed", c.speed);
        const float before = f.anim->normalizedTime();
        f.anim->advance(0.1);
        EXPECT_NEAR(f.arm(), c.arm, 0.01f) << c.speed;
        EXPECT_NEAR(f.anim->normalizedTime() - before, 0.1f / c.length, 1e-4f) << c.speed;
    }
    EXPECT_FALSE(f.anim->setFloat("NoSuch", 1));
    f.anim->setInt("Set", 2);
    f.anim->advance(0.1);
    EXPECT_EQ(f.anim->currentStateName(), "Move");  // not down yet
    f.anim->setBool("Down", true);
    f.anim->advance(0.1);
    EXPECT_EQ(f.anim->currentStateName(), "High");
    EXPECT_THROW(g->addTransition("Move", "Nowhere"), std::logic_error);
    EXPECT_THROW(g->addTransition("Move", "Low").when("Speed", Compare::IsTrue), std::logic_error);
}

}  // namespace
}  // namespace aisle
