/*
 * Turns the pointer's offset from the base's centre into a tilt of length 1 at most and shifts the
 * knob by the same offset; held_ makes a release without a drag do nothing.
 */
#include "platform/ui/move_stick.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui/rect_transform.h"

namespace aisle {

void MoveStick::start() {
    if (SceneObject* k = knob.get()) knobRest_ = k->position();
}

void MoveStick::drag(Vec2 pointer) {
    auto rect = screenRectOf(object());
    Input* input = engine().subsystem<Input>();
    if (!rect || !input) return;
    const float radius = std::max(1.f, rect->width() * 0.5f);
    Vec2 d = pointer - rect->center();
    const float len = d.length();
    // Past the rim only the direction counts: with a radius of 50, an offset of {100, 0} becomes
    // {50, 0}, a full tilt of {1, 0}.
    if (len > radius) d = d * (radius / len);
    input->setStick({d.x / radius, d.y / radius});
    held_ = true;
    if (SceneObject* k = knob.get()) k->setPosition(knobRest_ + Vec3{d.x, d.y, 0});
}

void MoveStick::release() {
    if (!held_) return;
    held_ = false;
    if (Input* input = engine().subsystem<Input>()) input->setStick({});
    if (SceneObject* k = knob.get()) k->setPosition(knobRest_);
}

}  // namespace aisle
