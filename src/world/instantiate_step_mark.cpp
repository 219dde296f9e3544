/*
 * Finds the ground below a particle copy and lays a mark there that keeps the foot's heading but
 * tilts with the slope.
 */
#include "world/instantiate_step_mark.h"

#include <cmath>

#include "platform/physics/physics.h"

namespace aisle {

Quat rotationFromTo(Vec3 from, Vec3 to) {
    const Vec3 a = from.normalized(), b = to.normalized();
    if (a == Vec3{} || b == Vec3{}) return {};
    const float d = a.dot(b);
    // Near opposite, both 1 + d and the cross product approach zero, leaving the formula below
    // nothing to normalize.
    if (d < -0.999999f) {
        // Opposite: half a turn about any axis across them.
        Vec3 axis = Vec3{1, 0, 0}.cross(a);
        // The first cross product vanishes when a lies along X; Y is then sure to lie across it.
        if (axis.length() < 1e-6f) axis = Vec3{0, 1, 0}.cross(a);
        return Quat::axisAngle(axis, 3.14159265358979f);
    }
    const Vec3 c = a.cross(b);
    // Normalizing halves the angle: at 90 degrees the scalar and the vector length are both 1 and
    // become 0.707, the cosine and sine of 45.
    return Quat{1 + d, c.x, c.y, c.z}.normalized();
}

void InstantiateStepMark::bind(Ops<InstantiateStepMark>& ops) {
    ops.add("StepMark", &InstantiateStepMark::StepMark);
    ops.field("timeToDestroy", &InstantiateStepMark::timeToDestroy);
}

void InstantiateStepMark::StepMark(ObjectRef foot) {
    const SceneObject* f = foot.get();
    Physics* physics = engine().subsystem<Physics>();
    if (!f || !physics) return;
    const Vec3 footUp = f->up();
    // Raised a little so that a copy lying on the ground does not start its ray at the surface
    // itself.
    const Vec3 origin = object().position() + Vec3{0, 0.1f, 0};
    const auto hit = physics->raycast(origin, -footUp, 1, stepLayer);
    if (!hit) return;
    const Quat rotation = rotationFromTo(footUp, hit->normal) * f->rotation();
    if (stepMark) {
        SceneObject& mark = engine().instantiate(stepMark, hit->point, rotation);
        engine().destroy(mark, timeToDestroy);
    } else {
        engine().destroy(object(), timeToDestroy);
    }
}

}  // namespace aisle
