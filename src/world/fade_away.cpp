/*
 * Multiplies the shape's starting alpha each frame by the share of the fade still to run.
 */
#include "world/fade_away.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/render.h"

namespace aisle {

void FadeAway::bind(Ops<FadeAway>& ops) {
    ops.field("lifeTime", &FadeAway::lifeTime);
}

void FadeAway::start() {
    if (const MeshShape* shape = object().get<MeshShape>()) alpha_ = shape->color.a;
}

void FadeAway::update() {
    MeshShape* shape = object().get<MeshShape>();
    if (!shape) return;
    age_ += static_cast<float>(engine().time().deltaTime);
    const float left = lifeTime - age_;
    // With lifeTime 5 and fadeTime 2, age 4 leaves 1 second and so half the alpha; the fadeTime
    // test avoids dividing by zero.
    const float share = fadeTime > 0 ? std::clamp(left / fadeTime, 0.f, 1.f) : (left > 0 ? 1 : 0);
    shape->color.a = alpha_ * share;
}

}  // namespace aisle
