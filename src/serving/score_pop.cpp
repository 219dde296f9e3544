/*
 * Each enable rewinds the clock, and `place` then derives position, scale and alpha from that
 * clock alone, so a replay needs no clean-up.
 */
#include "serving/score_pop.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/ui/rect_transform.h"

namespace aisle {

void ScorePop::onEnable() {
    SceneObject& o = object();
    // Captured on the first enable only; a later one would find the object already moved, shrunk
    // and faded.
    if (!started_) {
        startLocal_ = o.localPosition();
        baseScale_ = o.localScale();
        if (const Text* text = o.get<Text>()) alpha_ = text->color.a;
        started_ = true;
    }
    t_ = 0;
    place();
}

void ScorePop::update() {
    if (t_ >= seconds) return;
    t_ = std::min<double>(seconds, t_ + engine().time().deltaTime);
    place();
}

void ScorePop::place() {
    SceneObject& o = object();
    const float k = std::clamp(progress(), 0.f, 1.f);
    const float eased = 1 - (1 - k) * (1 - k);  // quick off the mark, settling into the score
    // Going back to the start first makes `from` the start's world position, not the last frame's.
    o.setLocalPosition(startLocal_);
    const Vec3 from = o.position();
    Vec3 to = from;
    if (const SceneObject* t = target.get())
        if (auto r = screenRectOf(*t)) to = {r->center().x, r->center().y, from.z};
    o.setPosition(from + (to - from) * eased);
    o.setLocalScale(baseScale_ * (1 + (landingScale - 1) * eased));
    // Full until k = 0.7, then linear: k = 0.85 gives half of `alpha_`.
    if (Text* text = o.get<Text>()) text->color.a = alpha_ * (k < 0.7f ? 1 : (1 - k) / 0.3f);
}

}  // namespace aisle
