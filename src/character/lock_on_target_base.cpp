#include "character/lock_on_target_base.h"

#include <algorithm>
#include <cmath>

#include "character/character_interface.h"
#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/ui/canvas.h"

namespace aisle {

namespace {

bool hasTag(const std::vector<std::string>& tags, const SceneObject& o) {
    return std::find(tags.begin(), tags.end(), o.tag()) != tags.end();
}

struct Box {
    Vec3 centre;
    float diagonal = 0;
};

Box boxOf(const SceneObject& target) {
    if (auto b = colliderBounds(target))
        return {(b->min + b->max) * 0.5f, (b->max - b->min).length()};
    return {target.position(), 0};
}

// Whether a box lies wholly beyond `range` of the eye or wholly behind it.
bool outOfSight(const Aabb& b, Vec3 eye, Vec3 forward, float range) {
    const Vec3 nearest{std::clamp(eye.x, b.min.x, b.max.x), std::clamp(eye.y, b.min.y, b.max.y),
                       std::clamp(eye.z, b.min.z, b.max.z)};
    if ((nearest - eye).length() > range) return true;
    const Vec3 c = (b.min + b.max) * 0.5f - eye, h = (b.max - b.min) * 0.5f;
    const float reach =
        std::fabs(forward.x) * h.x + std::fabs(forward.y) * h.y + std::fabs(forward.z) * h.z;
    return c.dot(forward) + reach <= 0;
}

// A ray hits at most this many character colliders on its way before it gives up on the target.
constexpr int kMaxSeeThrough = 8;

}  // namespace

void LockOnTargetBase::start() {
    if (!camera) {
        if (Camera* own = object().get<Camera>()) camera = own->refAs<Camera>();
    }
    if (!camera) setEnabled(false);
}

bool LockOnTargetBase::isCharacterAlive(const SceneObject* target) {
    return isAliveCharacter(target);
}

void LockOnTargetBase::ResetLockOn() {
    targets_.clear();
    target_ = {};
    lockingOn_ = false;
}

void LockOnTargetBase::UpdateLockOn(bool value) {
    if (value == lockingOn_) return;
    if (!value) return ResetLockOn();
    targets_ = visibleTargets();
    if (targets_.empty()) return;
    target_ = targets_.front();
    lockingOn_ = true;
}

void LockOnTargetBase::ChangeTarget(float value) {
    const int step = value > 0 ? 1 : value < 0 ? -1 : 0;
    if (!lockingOn_ || step == 0) return;
    if (engine().time().time < changeAllowedAt_) return;
    std::erase_if(targets_, [](const ObjectRef& r) { return !isCharacterAlive(r.get()); });
    const auto n = static_cast<int>(targets_.size());
    if (n < 2) return;
    const auto at = std::find(targets_.begin(), targets_.end(), target_);
    // A current target no longer in the list: +1 takes the first, -1 the last.
    const int from =
        at == targets_.end() ? (step > 0 ? -1 : 0) : static_cast<int>(at - targets_.begin());
    target_ = targets_[static_cast<std::size_t>(((from + step) % n + n) % n)];
    SetTarget();
    changeAllowedAt_ = engine().time().time + changeTargetDelay;
}

std::vector<ObjectRef> LockOnTargetBase::visibleTargets() {
    std::vector<ObjectRef> out;
    const Camera* cam = camera.get();
    Physics* physics = engine().subsystem<Physics>();
    if (!cam || !physics || !(range > 0)) return out;
    const Vec3 eye = cam->object().position();
    const Vec3 forward = cam->object().forward();
    const Screen screen = screenOf(engine());
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);

    struct Seen {
        ObjectRef target;
        float fromCentre, distance;
    };
    std::vector<Seen> seen;
    std::vector<const SceneObject*> checked;
    // Boxes only: every candidate is tested below anyway. The query brings the world up to
    // date once; the rays below go to the world directly.
    const Vec3 reach{range, range, range};
    for (const Overlap& hit : physics->overlapBounds({eye - reach, eye + reach}, targetLayers)) {
        // A collider wholly out of range or behind the camera cannot show a character: skip
        // it before looking for one (most of a crowd around the camera goes here).
        const Collider* collider = hit.collider.get();
        const auto near = collider ? collider->bounds() : std::nullopt;
        if (!near || outOfSight(*near, eye, forward, range)) continue;
        SceneObject* part = hit.object.get();
        SceneObject* t = part ? findCharacterObject(*part) : nullptr;
        if (!t || std::find(checked.begin(), checked.end(), t) != checked.end()) continue;
        checked.push_back(t);
        if (!isCharacterAlive(t) || hasTag(ignoreTags, *t)) continue;
        if (!targetTags.empty() && !hasTag(targetTags, *t)) continue;
        const Box box = boxOf(*t);
        const Vec3 d = box.centre - eye;
        const float distance = d.length();
        if (distance > range) continue;
        const Vec3 p = cam->worldToScreen(box.centre, screen);
        if (p.z <= cam->nearPlane || p.x < 0 || p.x > w || p.y < 0 || p.y > h) continue;
        if (hidden(*physics, eye, box.centre, *t)) continue;
        seen.push_back({t->ref(), std::hypot(p.x - w / 2, p.y - h / 2), distance});
    }
    std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
        return a.fromCentre != b.fromCentre ? a.fromCentre < b.fromCentre : a.distance < b.distance;
    });
    out.reserve(seen.size());
    for (const Seen& s : seen) out.push_back(s.target);
    return out;
}

bool LockOnTargetBase::hidden(Physics& physics, Vec3 eye, Vec3 at,
                              const SceneObject& target) const {
    if (wallLayers == 0) return false;
    const Vec3 dir = (at - eye).normalized();
    Vec3 from = eye;
    float left = (at - eye).length();
    for (int i = 0; i < kMaxSeeThrough && left > 0; ++i) {
        const auto cast = physics.world().raycast(from, dir, left, wallLayers);
        if (!cast) return false;
        const RaycastHit hit = physics.hitFrom(*cast);
        SceneObject* o = hit.object.get();
        SceneObject* owner = o ? findCharacterObject(*o) : nullptr;
        if (!owner) return o != nullptr;
        if (owner == &target) return false;
        // Through another character: a ray starting inside a collider does not see it.
        constexpr float kStep = 0.01f;
        from = hit.point + dir * kStep;
        left -= hit.distance + kStep;
    }
    return true;
}

Vec2 lockOnScreenPoint(const SceneObject& target, const Canvas& canvas, const Camera& camera,
                       float heightFactor) {
    const Box box = boxOf(target);
    const Vec3 p = box.centre + Vec3{0, heightFactor * box.diagonal, 0};
    const Vec3 s = camera.worldToScreen(p, screenOf(canvas.engine()));
    return canvas.fromScreenCentre({s.x, s.y});
}

}  // namespace aisle
