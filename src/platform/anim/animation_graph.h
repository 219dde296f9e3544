#pragma once
// An animation controller asset: parameters, states and the transitions between them. One graph
// is shared by every figure that uses it; each figure's AnimationController keeps its own
// playback (current state, times, parameter values).
//
// A state plays one clip, or a 1-D blend of clips by a float parameter (idle, walk, run by
// speed, played in step so the feet stay in phase). Transitions go from one state, or from any
// state, when all their conditions hold and, if they have one, once the state's normalized time
// reaches their exit time; they cross-fade over `duration` seconds.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/clip.h"

namespace aisle {

class Component;
class SceneObject;

enum class ParamType { Bool, Int, Float, Trigger };

struct AnimParam {
    std::string name;
    ParamType type = ParamType::Float;
    float initial = 0;  // ints, bools and triggers too (0 false, else true)
};

enum class Compare { IsTrue, IsFalse, Greater, Less, Equals, NotEqual };

struct Condition {
    int param = -1;
    Compare test = Compare::IsTrue;
    float threshold = 0;
};

struct BlendEntry {
    float threshold = 0;
    ClipPtr clip;
};

// Makes one hook component (taking AnimationReports) for a figure; the controller calls it once
// per figure.
using HookMaker = std::function<Component&(SceneObject& figure)>;

struct AnimState {
    std::string name;
    std::vector<BlendEntry> motion;  // one entry: a plain clip; more: a blend, by threshold
    int blendParam = -1;
    bool loop = true;
    float speed = 1;
    std::vector<HookMaker> hooks;
};

struct AnimTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;
    int to = 0;
    std::vector<Condition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1;                // normalized time of the state it leaves
    float duration = 0.2f;             // cross-fade, seconds
    bool canTransitionToSelf = false;  // any-state transitions: may restart the state it is in
};

class AnimationGraph {
  public:
    // Fluent set-up of the transition just added. Unknown names are programming errors and
    // throw std::logic_error, as does a condition that does not fit its parameter's type.
    class TransitionSetup {
      public:
        TransitionSetup& when(std::string_view param, Compare test, float threshold = 0);
        TransitionSetup& exitAt(float normalizedTime);
        TransitionSetup& fade(float seconds);
        TransitionSetup& toSelf(bool allowed = true);

      private:
        friend class AnimationGraph;
        TransitionSetup(AnimationGraph& g, std::size_t i) : graph_(g), index_(i) {}
        AnimTransition& t();
        AnimationGraph& graph_;
        std::size_t index_;
    };

    int addParam(std::string name, ParamType type, float initial = 0);
    // The first state added is the default unless setDefault says otherwise.
    int addState(std::string name, ClipPtr clip, bool loop = true, float speed = 1);
    int addBlend(std::string name, std::string_view floatParam, std::vector<BlendEntry> entries,
                 bool loop = true, float speed = 1);
    void setDefault(std::string_view state);
    TransitionSetup addTransition(std::string_view from, std::string_view to);
    TransitionSetup addAnyTransition(std::string_view to);
    // Every figure using the graph gets its own hook for that state, made by `make`.
    void addHook(std::string_view state, HookMaker make);

    int stateIndex(std::string_view name) const;  // -1 when there is none
    int paramIndex(std::string_view name) const;  // -1 when there is none
    const std::vector<AnimParam>& params() const { return params_; }
    const std::vector<AnimState>& states() const { return states_; }
    const std::vector<AnimTransition>& transitions() const { return transitions_; }
    int defaultState() const { return default_; }

  private:
    int requireState(std::string_view name) const;
    int requireParam(std::string_view name) const;
    std::vector<AnimParam> params_;
    std::vector<AnimState> states_;
    std::vector<AnimTransition> transitions_;
    int default_ = 0;
};
using GraphPtr = std::shared_ptr<const AnimationGraph>;

}  // namespace aisle
