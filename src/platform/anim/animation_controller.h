#pragma once
// A figure's animation: plays a shared AnimationGraph on the figure's Skeleton, with its own
// parameter values, current state and cross-fade.
//
// The default state is entered when the controller starts. One step of playback (each frame in
// scaled game time, so a pause freezes it, or each physics step when `updateMode` is Physics),
// in this order:
//   1. time moves on for the current state and, during a cross-fade, for the state fading out;
//   2. a cross-fade that has run its length ends: the state that faded out gets its exit;
//   3. transitions are tried (any-state ones first, then the current state's, in the order they
//      were added; while a cross-fade runs only any-state ones, which cut it short). The one
//      taken gives the new state its enter (normalized time 0); a state cut out of a cross-fade
//      and, for a transition of no length, the state just left then get their exit;
//   4. every state still playing gets its update: the one fading out first, then the current.
// So during a cross-fade both states are updated, the new one entered at its start and the old
// one left at its end. The trace gets `anim` {path, state} when the current state changes.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/anim/animation_graph.h"
#include "platform/anim/clip.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/reports.h"

namespace aisle {

class AnimationController;
class Skeleton;

struct AnimStateInfo {
    int index = -1;
    std::string_view name;
    float normalizedTime = 0;  // 0 at its start, 1 after one play-through, on past 1 in a loop
    float length = 0;          // seconds of one play-through at speed 1
};

// What a figure's controller reports to the components attached to one of its states (see
// platform/reports.h): the state entered, each step it plays, the state left.
class AnimationReports {
  public:
    static constexpr std::string_view kReports = "animation";
    virtual void onStateEnter(AnimationController&, const AnimStateInfo&) {}
    virtual void onStateUpdate(AnimationController&, const AnimStateInfo&) {}
    virtual void onStateExit(AnimationController&, const AnimStateInfo&) {}

  protected:
    ~AnimationReports() = default;
};

// A component attached to one state of a figure's controller (either through the graph's
// hooks, one made per figure, or by AnimationController::addHook); any component that takes
// AnimationReports can be one. Called from the controller's first step on, which may come
// before the hook's own start.
class StateHook : public Component, public TakesReports<AnimationReports> {};

enum class AnimUpdateMode { GameTime, Physics };

class AnimationController : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate | kFixedUpdate;

    AnimUpdateMode updateMode = AnimUpdateMode::GameTime;
    float speed = 1;  // the whole figure's playback rate

    void setGraph(GraphPtr graph);
    const AnimationGraph* graph() const { return graph_.get(); }
    Skeleton* skeleton() const;

    // Parameters by name; false (and nothing changes) when the graph has no such parameter.
    bool setFloat(std::string_view name, float value);
    bool setInt(std::string_view name, int value);
    bool setBool(std::string_view name, bool value);
    bool setTrigger(std::string_view name);
    bool resetTrigger(std::string_view name);
    float getFloat(std::string_view name) const;
    int getInt(std::string_view name) const;
    bool getBool(std::string_view name) const;  // triggers too: set and not yet used

    // The state playing (the one being faded to during a cross-fade); -1 before the first step.
    int currentState() const { return current_.state; }
    std::string_view currentStateName() const;
    float normalizedTime() const { return current_.normalized; }
    bool inTransition() const { return fading_.state >= 0; }
    std::string_view fadingStateName() const;

    // `hook` must take AnimationReports (std::logic_error otherwise, as for a state the graph
    // lacks).
    void addHook(std::string_view state, Component& hook);

    // One step of playback of dt seconds (the engine calls it; tests and benchmarks may too).
    void advance(double dt);
    const Pose& pose() const { return pose_; }

  protected:
    void start() override;
    void update() override;
    void fixedUpdate() override;

  private:
    struct Playing {
        int state = -1;
        float normalized = 0;
        float previous = 0;  // at the start of this step, for exit times
    };
    enum class Call { Enter, Update, Exit };
    void makeHooks();
    void enterDefault();
    void traceState();
    void take(const AnimTransition& t);
    const AnimTransition* pick() const;
    bool holds(const Condition& c) const;
    float lengthOf(const Playing& p) const;
    void evaluate(const Playing& p, Pose& out);
    void notify(const Playing& p, Call call);
    void applyPose();
    float& value(int param) { return values_[static_cast<std::size_t>(param)]; }

    GraphPtr graph_;
    std::vector<float> values_;
    std::vector<std::vector<Ref<Component>>> hooks_;  // per state
    OpId reports_{};
    bool hooksMade_ = false;
    Playing current_, fading_;
    float fadeElapsed_ = 0, fadeLength_ = 0;
    Pose pose_, fadingPose_, blendPose_;
    Ref<Skeleton> skeleton_;
};

}  // namespace aisle
