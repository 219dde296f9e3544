/*
 * Plays an animation graph on a figure: a step moves normalized time on, takes at most one
 * transition, reports to the hooks, then samples clips into a pose and writes it to the skeleton's
 * bones. advance() drives this, called from update() or fixedUpdate() as the update mode selects.
 * Parameters of every type share one float array, which the setters write and the conditions and
 * blends read. current_ is the state playing or being faded to, fading_ the one fading out, and
 * state -1 means none. Without a graph from setGraph() a step does nothing.
 */
#include "platform/anim/animation_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/anim/skeleton.h"
#include "platform/engine.h"

namespace aisle {

namespace {

// Reached this step: a loop leaves at that point of any play-through, anything else once it
// is there.
bool exitReached(float previous, float now, float exit, bool loop) {
    // An exit of 1 or more counts whole play-throughs, so it is compared directly even in a loop.
    // Below 1, a loop passes only in a step that crosses the point: exit 0.75 with time going from
    // 1.7 to 1.8 gives floor(1.05) = 1 against floor(0.95) = 0, and later steps fail until the
    // next round.
    if (!loop || exit >= 1) return now >= exit;
    return std::floor(now - exit) > std::floor(previous - exit);
}

float clipTime(float normalized, const Clip& clip, bool loop) {
    const float t = loop ? normalized - std::floor(normalized) : std::min(normalized, 1.f);
    return t * clip.length;
}

// The two blend entries around `v` and the weight of the second.
struct BlendAt {
    std::size_t a = 0, b = 0;
    float w = 0;
};
BlendAt blendAt(const std::vector<BlendEntry>& m, float v) {
    // The default result is entry 0 with weight 0. This check and the next keep the search in
    // range: past them v lies under the last threshold, so m[i + 1] exists. With thresholds 0, 2
    // and 6, v = 3 stops at i = 1 with weight (3 - 2) / 4 = 0.25.
    if (m.size() == 1 || v <= m.front().threshold) return {};
    if (v >= m.back().threshold) return {m.size() - 1, m.size() - 1, 0};
    std::size_t i = 0;
    while (v > m[i + 1].threshold) ++i;
    const float span = m[i + 1].threshold - m[i].threshold;
    return {i, i + 1, span > 0 ? (v - m[i].threshold) / span : 1.f};
}

}  // namespace

// Resets playback: values take the graph's initial ones, the hook lists are emptied and no state
// is current. The default state is entered later, by start() or the next advance().
void AnimationController::setGraph(GraphPtr graph) {
    graph_ = std::move(graph);
    values_.clear();
    hooks_.clear();
    hooksMade_ = false;
    current_ = fading_ = {};
    if (!graph_) return;
    for (const AnimParam& p : graph_->params()) values_.push_back(p.initial);
    hooks_.resize(graph_->states().size());
}

Skeleton* AnimationController::skeleton() const {
    if (Skeleton* s = skeleton_.get()) return s;
    return object().get<Skeleton>();
}

bool AnimationController::setFloat(std::string_view name, float v) {
    const int i = graph_ ? graph_->paramIndex(name) : -1;
    if (i < 0) return false;
    value(i) = v;
    return true;
}

bool AnimationController::setInt(std::string_view name, int v) {
    return setFloat(name, static_cast<float>(v));
}

bool AnimationController::setBool(std::string_view name, bool v) {
    return setFloat(name, v ? 1.f : 0.f);
}

bool AnimationController::setTrigger(std::string_view name) {
    return setFloat(name, 1);
}

bool AnimationController::resetTrigger(std::string_view name) {
    return setFloat(name, 0);
}

float AnimationController::getFloat(std::string_view name) const {
    const int i = graph_ ? graph_->paramIndex(name) : -1;
    return i < 0 ? 0.f : values_[static_cast<std::size_t>(i)];
}

int AnimationController::getInt(std::string_view name) const {
    return static_cast<int>(std::lround(getFloat(name)));
}

bool AnimationController::getBool(std::string_view name) const {
    return getFloat(name) != 0;
}

std::string_view AnimationController::currentStateName() const {
    if (!graph_ || current_.state < 0) return {};
    return graph_->states()[static_cast<std::size_t>(current_.state)].name;
}

std::string_view AnimationController::fadingStateName() const {
    if (!graph_ || fading_.state < 0) return {};
    return graph_->states()[static_cast<std::size_t>(fading_.state)].name;
}

void AnimationController::addHook(std::string_view state, Component& hook) {
    const int i = graph_ ? graph_->stateIndex(state) : -1;
    if (i < 0)
        throw std::logic_error("animation hook for a state the graph lacks: " + std::string(state));
    // The id is kept for notify(), which looks the interface up again through it. Refusing an
    // unsuitable hook here is what lets notify() use that result without a null check.
    reports_ = engine().op(AnimationReports::kReports);
    if (!hook.type().reportsAs(reports_, hook))
        throw std::logic_error("animation hook that takes no animation reports: " +
                               hook.type().name);
    hooks_[static_cast<std::size_t>(i)].push_back(hook.ref());
}

void AnimationController::makeHooks() {
    if (hooksMade_ || !graph_) return;
    // Set before the makers run, so a maker that leads back here does not create a second set.
    hooksMade_ = true;
    const auto& states = graph_->states();
    for (std::size_t i = 0; i < states.size(); ++i)
        for (const HookMaker& make : states[i].hooks) addHook(states[i].name, make(object()));
}

void AnimationController::start() {
    if (Skeleton* s = object().get<Skeleton>()) skeleton_ = s->refAs<Skeleton>();
    makeHooks();
    // Entered before the first frame, so the first step already plays it.
    if (graph_ && !graph_->states().empty() && current_.state < 0) enterDefault();
}

void AnimationController::update() {
    if (updateMode == AnimUpdateMode::GameTime) advance(engine().time().deltaTime);
}

void AnimationController::fixedUpdate() {
    if (updateMode == AnimUpdateMode::Physics) advance(engine().time().fixedDeltaTime);
}

// Seconds of one play-through; a blend mixes its clip lengths by weight, so 1.0 s and 0.6 s at
// weight 0.25 give 0.75 + 0.15 = 0.9 s. The state must be valid, as it is used as an index
// unchecked.
float AnimationController::lengthOf(const Playing& p) const {
    const AnimState& s = graph_->states()[static_cast<std::size_t>(p.state)];
    if (s.blendParam < 0) return s.motion.front().clip->length;
    const BlendAt at = blendAt(s.motion, values_[static_cast<std::size_t>(s.blendParam)]);
    return s.motion[at.a].clip->length * (1 - at.w) + s.motion[at.b].clip->length * at.w;
}

void AnimationController::evaluate(const Playing& p, Pose& out) {
    const AnimState& s = graph_->states()[static_cast<std::size_t>(p.state)];
    if (s.blendParam < 0) {
        sampleClip(*s.motion.front().clip, clipTime(p.normalized, *s.motion.front().clip, s.loop),
                   out);
        return;
    }
    // Every clip of a blend at the same normalized time, so the steps stay in phase.
    const BlendAt at = blendAt(s.motion, values_[static_cast<std::size_t>(s.blendParam)]);
    const Clip& a = *s.motion[at.a].clip;
    sampleClip(a, clipTime(p.normalized, a, s.loop), out);
    if (at.w > 0) {
        const Clip& b = *s.motion[at.b].clip;
        sampleClip(b, clipTime(p.normalized, b, s.loop), blendPose_);
        mixPose(out, blendPose_, at.w);
    }
}

void AnimationController::notify(const Playing& p, Call call) {
    if (p.state < 0) return;
    const auto& list = hooks_[static_cast<std::size_t>(p.state)];
    if (list.empty()) return;
    const AnimStateInfo info{p.state, graph_->states()[static_cast<std::size_t>(p.state)].name,
                             p.normalized, lengthOf(p)};
    // Hooks may add hooks or go away while being called: walk by index, skip the dead.
    for (std::size_t i = 0; i < hooks_[static_cast<std::size_t>(p.state)].size(); ++i) {
        Component* c = hooks_[static_cast<std::size_t>(p.state)][i].get();
        if (!c || c->destroyed() || !c->enabled()) continue;
        auto* h = static_cast<AnimationReports*>(c->type().reportsAs(reports_, *c));
        switch (call) {
            case Call::Enter:
                h->onStateEnter(*this, info);
                break;
            case Call::Update:
                h->onStateUpdate(*this, info);
                break;
            case Call::Exit:
                h->onStateExit(*this, info);
                break;
        }
    }
}

bool AnimationController::holds(const Condition& c) const {
    const float v = values_[static_cast<std::size_t>(c.param)];
    switch (c.test) {
        case Compare::IsTrue:
            return v != 0;
        case Compare::IsFalse:
            return v == 0;
        case Compare::Greater:
            return v > c.threshold;
        case Compare::Less:
            return v < c.threshold;
        case Compare::Equals:
            // Ints are stored as floats, so both sides are rounded: 2.4 equals 2 here.
            return std::lround(v) == std::lround(c.threshold);
        case Compare::NotEqual:
            return std::lround(v) != std::lround(c.threshold);
    }
    return false;
}

const AnimTransition* AnimationController::pick() const {
    const auto& all = graph_->transitions();
    const AnimState& here = graph_->states()[static_cast<std::size_t>(current_.state)];
    // A transition without conditions passes the first test, since all_of is true for an empty
    // list; with no exit time either, it fires at the first step that tries it. An any-state
    // transition's exit time is measured against the state playing now.
    auto ready = [&](const AnimTransition& t) {
        if (!std::all_of(t.conditions.begin(), t.conditions.end(),
                         [&](const Condition& c) { return holds(c); }))
            return false;
        return !t.hasExitTime ||
               exitReached(current_.previous, current_.normalized, t.exitTime, here.loop);
    };
    for (const AnimTransition& t : all)
        if (t.from == AnimTransition::kAnyState &&
            (t.to != current_.state || t.canTransitionToSelf) && ready(t))
            return &t;
    if (fading_.state >= 0) return nullptr;
    for (const AnimTransition& t : all)
        if (t.from == current_.state && ready(t)) return &t;
    return nullptr;
}

// Triggers tested by this transition are cleared before the hooks are called, so one that a hook
// sets again during its enter call stays set for a later step.
void AnimationController::take(const AnimTransition& t) {
    // Triggers are used up by the transition they fire.
    for (const Condition& c : t.conditions)
        if (graph_->params()[static_cast<std::size_t>(c.param)].type == ParamType::Trigger)
            value(c.param) = 0;
    const Playing cut = fading_;
    const Playing leaving = current_;
    current_ = {t.to, 0, 0};
    fading_ = leaving;
    fadeElapsed_ = 0;
    fadeLength_ = t.duration;
    traceState();
    notify(current_, Call::Enter);
    notify(cut, Call::Exit);
    if (fadeLength_ <= 0) {
        fading_ = {};
        notify(leaving, Call::Exit);
    }
}

void AnimationController::enterDefault() {
    current_ = {graph_->defaultState(), 0, 0};
    traceState();
    notify(current_, Call::Enter);
}

void AnimationController::traceState() {
    Trace& trace = engine().trace();
    if (trace.writing())
        trace.event("anim", {{"path", object().path()}, {"state", currentStateName()}});
}

void AnimationController::advance(double dt) {
    if (!graph_ || graph_->states().empty()) return;
    // Has to precede enterDefault(), or the graph's hooks would miss the default state's enter.
    // start() does this too, but advance() may be called before it, or after setGraph() has
    // emptied the lists.
    makeHooks();
    if (current_.state < 0) enterDefault();
    // The figure's speed scales playback and the cross-fade alike; the state's own speed, applied
    // in `move`, affects only playback.
    const auto step = static_cast<float>(dt) * speed;
    auto move = [&](Playing& p) {
        // Measured afresh, so a changed blend parameter alters the pace but not the position in
        // the cycle. A step of 0.1 s at rate 1 over 0.5 s adds 0.2; a length of 0 leaves the time
        // alone instead of dividing by zero.
        const float len = lengthOf(p);
        const float rate = graph_->states()[static_cast<std::size_t>(p.state)].speed;
        p.previous = p.normalized;
        if (len > 0) p.normalized += step * rate / len;
    };
    move(current_);
    if (fading_.state >= 0) {
        move(fading_);
        fadeElapsed_ += step;
        if (fadeElapsed_ >= fadeLength_) {
            // Copied out and cleared ahead of the call, so the hook no longer sees a cross-fade,
            // and pick() may try the current state's own transitions in this same step.
            const Playing done = fading_;
            fading_ = {};
            notify(done, Call::Exit);
        }
    }
    // The state entered here has not been moved yet, so its first update below comes at normalized
    // time 0.
    if (const AnimTransition* t = pick()) take(*t);
    notify(fading_, Call::Update);
    notify(current_, Call::Update);

    evaluate(current_, pose_);
    if (fading_.state >= 0) {
        evaluate(fading_, fadingPose_);
        // Mixes from the outgoing pose toward the current one: 0.05 s into a 0.2 s fade gives
        // weight 0.25. A fade begun in this step has weight 0, so the state just left still shows
        // in full.
        mixPose(fadingPose_, pose_, fadeLength_ > 0 ? fadeElapsed_ / fadeLength_ : 1.f);
        pose_ = fadingPose_;
    }
    applyPose();
}

void AnimationController::applyPose() {
    Skeleton* s = skeleton();
    if (!s) return;
    for (std::size_t i = 0; i < kHumanBoneCount; ++i) {
        SceneObject* bone = s->bone(boneAt(i));
        if (!bone) continue;
        // The sampled rotation is applied on top of the rest rotation, not in place of it, and the
        // hips position below is likewise an offset from rest.
        bone->setLocalRotation(s->restRotation(boneAt(i)) * pose_.rotation[i]);
    }
    if (SceneObject* hips = s->bone(HumanBone::Hips))
        hips->setLocalPosition(s->restPosition(HumanBone::Hips) + pose_.hips * s->scale());
}

}  // namespace aisle
