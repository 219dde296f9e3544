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

// The camera's view as planes through the eye, each normal pointing into the view: behind,
// left, right, below, above.
struct View {
    Vec3 eye;
    Vec3 normals[5];
    float range;

    View(const Camera& cam, Screen screen, float r) : eye(cam.object().position()), range(r) {
        const SceneObject& o = cam.object();
        const Quat q = o.rotation();
        const Vec3 f = q.rotate({0, 0, 1}), right = q.rotate({1, 0, 0}), up = q.rotate({0, 1, 0});
        const float v = std::tan(cam.fieldOfView * 3.14159265f / 360);
        const float hor = v * static_cast<float>(screen.width) / static_cast<float>(screen.height);
        normals[0] = f;
        normals[1] = f * hor + right;
        normals[2] = f * hor - right;
        normals[3] = f * v + up;
        normals[4] = f * v - up;
    }

    // Whether a box lies wholly beyond the range, or wholly outside one of the planes: then no
    // point of it shows on the screen.
    bool misses(const Aabb& b) const {
        const Vec3 nearest{std::clamp(eye.x, b.min.x, b.max.x), std::clamp(eye.y, b.min.y, b.max.y),
                           std::clamp(eye.z, b.min.z, b.max.z)};
        if ((nearest - eye).length() > range) return true;
        const Vec3 c = (b.min + b.max) * 0.5f - eye, h = (b.max - b.min) * 0.5f;
        for (const Vec3& n : normals) {
            const float reach = std::fabs(n.x) * h.x + std::fabs(n.y) * h.y + std::fabs(n.z) * h.z;
            if (c.dot(n) + reach <= 0) return true;
        }
        return false;
    }
};

// A ray hits at most this many character colliders on its way before it gives up on the target.
constexpr int kMaxSeeThrough = 8;

// Whether a segment from `from` along the unit `dir` for `length` meets a box (half extents
// `half` about the origin, in the box's own frame).
bool segmentHitsBox(Vec3 from, Vec3 dir, float length, Vec3 half) {
    float t0 = 0, t1 = length;
    const float o[3] = {from.x, from.y, from.z}, d[3] = {dir.x, dir.y, dir.z};
    const float h[3] = {half.x, half.y, half.z};
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(d[a]) < 1e-9f) {
            if (o[a] < -h[a] || o[a] > h[a]) return false;
            continue;
        }
        float n = (-h[a] - o[a]) / d[a], x = (h[a] - o[a]) / d[a];
        if (n > x) std::swap(n, x);
        t0 = std::max(t0, n);
        t1 = std::min(t1, x);
        if (t0 > t1) return false;
    }
    return true;
}

bool segmentHitsBall(Vec3 from, Vec3 dir, float length, Vec3 centre, float radius) {
    const Vec3 m = from - centre;
    const float b = m.dot(dir), c = m.dot(m) - radius * radius;
    if (c <= 0) return true;  // starts inside
    const float disc = b * b - c;
    if (b > 0 || disc < 0) return false;
    return -b - std::sqrt(disc) <= length;
}

}  // namespace

// What may stand between the camera and the targets, gathered once a search so that each target
// costs no physics query of its own: the walls' boxes and balls, tested exactly here, and the
// boxes around anything else (ground from a height grid, say), which only the physics world's
// ray can judge. Characters never hide one another; one whose own colliders lie on the wall
// layers is left to the ray too, which stops at it.
struct LockOnTargetBase::Occluders {
    struct Box {
        Vec3 centre;
        Quat toLocal;
        Vec3 half;
    };
    struct Ball {
        Vec3 centre;
        float radius;
    };
    std::vector<Box> boxes;
    std::vector<Ball> balls;
    std::vector<Aabb> others;
    std::vector<const SceneObject*> characters;

    void add(const Overlap& hit) {
        const Collider* c = hit.collider.get();
        SceneObject* o = hit.object.get();
        if (!c || !o) return;
        if (const SceneObject* owner = findCharacterObject(*o)) {
            characters.push_back(owner);
            return;
        }
        const Vec3 scale = o->lossyScale();
        const std::optional<ColliderDesc> d =
            c->shape({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        if (!d) return;
        const Quat turn = o->rotation();
        const Vec3 centre = o->position() + turn.rotate(d->centre);
        if (d->shape == Shape::Box) {
            boxes.push_back({centre, (turn * d->rotation).conjugate(), d->halfExtents});
        } else if (d->shape == Shape::Sphere) {
            balls.push_back({centre, d->radius});
        } else if (auto b = c->bounds()) {
            others.push_back(*b);
        }
    }

    // True: a wall is in the way; false: nothing is; nullopt: ask the physics world.
    std::optional<bool> blocked(Vec3 eye, Vec3 at, const SceneObject& target) const {
        if (std::find(characters.begin(), characters.end(), &target) != characters.end())
            return std::nullopt;
        const Vec3 d = at - eye;
        const float length = d.length();
        if (length <= 0) return false;
        const Vec3 dir = d / length;
        for (const Box& b : boxes)
            if (segmentHitsBox(b.toLocal.rotate(eye - b.centre), b.toLocal.rotate(dir), length,
                               b.half))
                return true;
        for (const Ball& b : balls)
            if (segmentHitsBall(eye, dir, length, b.centre, b.radius)) return true;
        for (const Aabb& b : others) {
            const Vec3 mid = (b.min + b.max) * 0.5f;
            if (segmentHitsBox(eye - mid, dir, length, (b.max - b.min) * 0.5f)) return std::nullopt;
        }
        return false;
    }
};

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
    const Screen screen = screenOf(engine());
    const View view(*cam, screen, range);
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);

    struct Seen {
        ObjectRef target;
        float fromCentre, distance;
    };
    std::vector<Seen> seen;
    std::vector<const SceneObject*> checked;
    // One query for the characters and the walls alike, boxes only: every candidate is tested
    // below anyway. It brings the world up to date once; the rays below (if any) go to the
    // world directly.
    const Vec3 reach{range, range, range};
    const std::vector<Overlap> near =
        physics->overlapBounds({eye - reach, eye + reach}, targetLayers | wallLayers);
    Occluders walls;
    std::vector<const Overlap*> candidates;
    for (const Overlap& hit : near) {
        const SceneObject* o = hit.object.get();
        if (!o) continue;
        const std::uint32_t layer = 1u << (static_cast<unsigned>(o->layer()) & 31u);
        // A segment from the eye to a point in view stays in view: a wall outside it hides
        // nobody.
        if ((layer & wallLayers) && !(hit.bounds && view.misses(*hit.bounds))) walls.add(hit);
        if (layer & targetLayers) candidates.push_back(&hit);
    }
    for (const Overlap* hit : candidates) {
        // A collider wholly out of range or outside the view cannot show a character: skip it
        // before looking for one (most of a crowd around the camera goes here). A character
        // shows by the centre of its colliders, which lies in the view only if one of them
        // does, for characters whose parts keep together (a body, not two hands spread either
        // side of the screen).
        if (!hit->bounds || view.misses(*hit->bounds)) continue;
        SceneObject* part = hit->object.get();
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
        if (wallLayers != 0) {
            const std::optional<bool> blocked = walls.blocked(eye, box.centre, *t);
            if (blocked ? *blocked : hidden(*physics, eye, box.centre, *t)) continue;
        }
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
