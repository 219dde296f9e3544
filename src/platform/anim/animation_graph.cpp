/*
 * Builds the animation graph that controllers later read: parameters, states and transitions are
 * appended to vectors and refer to each other by index. Names are resolved to those indices while
 * building, so a parameter or state has to be added before something mentions it, and an unknown
 * name throws there rather than during playback. addTransition() and addAnyTransition() return a
 * small setup object whose chained calls edit the transition just added.
 */
#include "platform/anim/animation_graph.h"

#include <algorithm>
#include <stdexcept>

namespace aisle {

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::logic_error("animation graph: " + what);
}

}  // namespace

// Looked up by index at each call, because adding another transition can move the vector's
// elements and leave a stored reference dangling. The graph itself must outlive the setup object.
AnimTransition& AnimationGraph::TransitionSetup::t() {
    return graph_.transitions_[index_];
}

AnimationGraph::TransitionSetup& AnimationGraph::TransitionSetup::when(std::string_view param,
                                                                       Compare test,
                                                                       float threshold) {
    const int p = graph_.requireParam(param);
    const ParamType type = graph_.params_[static_cast<std::size_t>(p)].type;
    // Bools take either flag test, triggers only IsTrue, floats only Greater or Less, and ints the
    // four number tests. An equality test on a float is refused; the controller's holds() would
    // round both sides.
    const bool flag = test == Compare::IsTrue || test == Compare::IsFalse;
    const bool fits = type == ParamType::Bool      ? flag
                      : type == ParamType::Trigger ? test == Compare::IsTrue
                      : type == ParamType::Float ? test == Compare::Greater || test == Compare::Less
                                                 : !flag;
    if (!fits) fail("condition does not fit parameter " + std::string(param));
    t().conditions.push_back({p, test, threshold});
    return *this;
}

AnimationGraph::TransitionSetup& AnimationGraph::TransitionSetup::exitAt(float normalizedTime) {
    t().hasExitTime = true;
    t().exitTime = normalizedTime;
    return *this;
}

AnimationGraph::TransitionSetup& AnimationGraph::TransitionSetup::fade(float seconds) {
    // A negative time becomes 0, which the controller treats as an immediate change with no
    // cross-fade.
    t().duration = std::max(seconds, 0.f);
    return *this;
}

AnimationGraph::TransitionSetup& AnimationGraph::TransitionSetup::toSelf(bool allowed) {
    t().canTransitionToSelf = allowed;
    return *this;
}

int AnimationGraph::addParam(std::string name, ParamType type, float initial) {
    if (paramIndex(name) >= 0) fail("parameter named twice: " + name);
    params_.push_back({std::move(name), type, initial});
    return static_cast<int>(params_.size()) - 1;
}

int AnimationGraph::addState(std::string name, ClipPtr clip, bool loop, float speed) {
    if (!clip) fail("state without a clip: " + name);
    if (stateIndex(name) >= 0) fail("state named twice: " + name);
    AnimState s;
    s.name = std::move(name);
    s.motion.push_back({0, std::move(clip)});
    s.loop = loop;
    s.speed = speed;
    states_.push_back(std::move(s));
    return static_cast<int>(states_.size()) - 1;
}

int AnimationGraph::addBlend(std::string name, std::string_view floatParam,
                             std::vector<BlendEntry> entries, bool loop, float speed) {
    const int p = requireParam(floatParam);
    if (params_[static_cast<std::size_t>(p)].type != ParamType::Float)
        fail("a blend needs a float parameter: " + std::string(floatParam));
    if (entries.empty() ||
        std::any_of(entries.begin(), entries.end(), [](const BlendEntry& b) { return !b.clip; }))
        fail("blend without clips: " + name);
    // The controller's blendAt() walks the entries expecting rising thresholds; sorting here lets
    // callers pass them in any order.
    std::sort(entries.begin(), entries.end(),
              [](const BlendEntry& a, const BlendEntry& b) { return a.threshold < b.threshold; });
    // addState() checks the name and fills the common fields; its one-clip motion is then replaced
    // by the sorted entries. The blend's own checks have passed by now, so a refused blend leaves
    // no half-made state behind.
    const int at = addState(name, entries.front().clip, loop, speed);
    AnimState& s = states_.back();
    s.motion = std::move(entries);
    s.blendParam = p;
    return at;
}

void AnimationGraph::setDefault(std::string_view state) {
    default_ = requireState(state);
}

AnimationGraph::TransitionSetup AnimationGraph::addTransition(std::string_view from,
                                                              std::string_view to) {
    // Both names are resolved before the push, so an unknown one throws with the graph unchanged.
    AnimTransition t;
    t.from = requireState(from);
    t.to = requireState(to);
    transitions_.push_back(std::move(t));
    return {*this, transitions_.size() - 1};
}

AnimationGraph::TransitionSetup AnimationGraph::addAnyTransition(std::string_view to) {
    // `from` keeps its default, kAnyState, which pick() looks for first.
    AnimTransition t;
    t.to = requireState(to);
    transitions_.push_back(std::move(t));
    return {*this, transitions_.size() - 1};
}

void AnimationGraph::addHook(std::string_view state, HookMaker make) {
    states_[static_cast<std::size_t>(requireState(state))].hooks.push_back(std::move(make));
}

int AnimationGraph::stateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimationGraph::paramIndex(std::string_view name) const {
    for (std::size_t i = 0; i < params_.size(); ++i)
        if (params_[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimationGraph::requireState(std::string_view name) const {
    const int i = stateIndex(name);
    if (i < 0) fail("no state named " + std::string(name));
    return i;
}

int AnimationGraph::requireParam(std::string_view name) const {
    const int i = paramIndex(name);
    if (i < 0) fail("no parameter named " + std::string(name));
    return i;
}

}  // namespace aisle
