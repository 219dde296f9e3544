/*
 * Ties components to one NavGrid: a surface owns it, obstacles carve it and agents plan over it.
 * Two counters keep them in step: bakes_ tells an obstacle that its carving went with an old grid,
 * and the grid's version() tells an agent to plan again. Obstacles and agents look the surface up
 * with find() and hold it by a handle, which they check before use. An agent's corners_ is its
 * remaining way, the next corner in front, and update() shortens it as the object gets along.
 */
#include "platform/nav/navigation.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/physics/physics.h"

namespace aisle {

// --- surface -----------------------------------------------------------------------------------

void NavSurface::start() {
    if (!baked_) bake();
}

void NavSurface::bake() {
    if (Physics* physics = engine().subsystem<Physics>()) {
        physics->sync();
        grid_ = NavGrid::bake(*physics, settings);
    } else {
        grid_ = NavGrid::open(settings, settings.min.y);
    }
    baked_ = true;
    ++bakes_;
}

NavSurface* NavSurface::find(Engine& engine) {
    NavSurface* found = nullptr;
    engine.forEachRoot([&](SceneObject& root) {
        // The callback can't end the walk, so later roots return at once and the first surface
        // found stands.
        if (found || !root.activeInHierarchy()) return;
        for (NavSurface* s : root.getAllInChildren<NavSurface>())
            if (s->isActiveAndEnabled()) {
                found = s;
                return;
            }
    });
    return found;
}

// --- obstacle ----------------------------------------------------------------------------------

void NavObstacle::onEnable() {
    // A surface not yet baked is left to lateUpdate(), which looks again each time it runs.
    if (NavSurface* s = NavSurface::find(engine()); s && s->baked()) place(*s);
}

void NavObstacle::onDisable() {
    lift();
}

void NavObstacle::onDestroy() {
    lift();
}

void NavObstacle::lift() {
    // A bake starts a new grid whose ids begin at 1 again, so an old id could lift another
    // obstacle's carving.
    if (NavSurface* s = surface_.get(); s && carving_ && bakes_ == s->bakes_)
        s->grid().uncarve(carving_);
    carving_ = 0;
    surface_ = {};
}

void NavObstacle::place(NavSurface& surface) {
    lift();
    const SceneObject& o = object();
    at_ = o.position();
    turned_ = o.rotation();
    const Vec3 scale = o.lossyScale();
    const Vec3 half{std::abs(size.x * scale.x) / 2, std::abs(size.y * scale.y) / 2,
                    std::abs(size.z * scale.z) / 2};
    surface_ = surface.refAs<NavSurface>();
    bakes_ = surface.bakes_;
    carving_ = surface.grid().carve(o.transformPoint(centre), turned_, half);
}

void NavObstacle::lateUpdate() {
    NavSurface* s = surface_.get();
    if (!s || bakes_ != s->bakes_) {
        s = NavSurface::find(engine());
        if (s && s->baked()) place(*s);
        return;
    }
    const SceneObject& o = object();
    const Vec3 moved = o.position() - at_;
    const Quat r = o.rotation();
    // The dot product is the cosine of half the angle between the two turns, and its sign means
    // nothing since q and -q are one rotation. Below, 0.99999 is about half a degree and 1e-6 a
    // move of 1 mm.
    const float turned =
        std::abs(r.w * turned_.w + r.x * turned_.x + r.y * turned_.y + r.z * turned_.z);
    if (moved.dot(moved) > 1e-6f || turned < 0.99999f) place(*s);
}

// --- agent -------------------------------------------------------------------------------------

bool NavAgent::setDestination(Vec3 target) {
    destination_ = target;
    arrived_ = false;
    return plan();
}

void NavAgent::stop() {
    destination_.reset();
    corners_.clear();
}

NavSurface* NavAgent::surface() {
    NavSurface* s = surface_.get();
    if (!s || !s->isActiveAndEnabled()) {
        s = NavSurface::find(engine());
        surface_ = s ? s->refAs<NavSurface>() : Ref<NavSurface>{};
    }
    return s;
}

bool NavAgent::plan() {
    corners_.clear();
    NavSurface* s = surface();
    if (!s || !destination_) return false;
    // An agent may plan before the surface has started; start() then finds it baked and leaves it.
    if (!s->baked()) s->bake();
    version_ = s->grid().version();
    auto path = s->grid().findPath(object().position(), *destination_);
    if (!path) return false;
    // A path has at least its two ends, so begin() + 1 is valid.
    corners_.assign(path->begin() + 1, path->end());  // the first is where it stands
    return true;
}

Vec3 NavAgent::desiredDirection() const {
    if (corners_.empty()) return {};
    const Vec3 d = corners_.front() - object().position();
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    return flat > 1e-4f ? Vec3{d.x / flat, 0, d.z / flat} : Vec3{};
}

float NavAgent::remainingDistance() const {
    float total = 0;
    Vec3 from = object().position();
    for (const Vec3& c : corners_) {
        const Vec3 d = c - from;
        total += std::sqrt(d.x * d.x + d.z * d.z);
        from = c;
    }
    return total;
}

void NavAgent::update() {
    if (!destination_) return;
    if (NavSurface* s = surface(); s && s->grid().version() != version_) plan();
    // Corners reached (a little slack for the last, which is the destination) drop off.
    SceneObject& o = object();
    while (!corners_.empty()) {
        const Vec3 d = corners_.front() - o.position();
        const float flat = std::sqrt(d.x * d.x + d.z * d.z);
        const float near = corners_.size() == 1 ? stoppingDistance : 0.05f;
        if (flat > near) break;
        corners_.erase(corners_.begin());
    }
    if (corners_.empty()) {
        arrived_ = true;
        destination_.reset();
        return;
    }
    if (!drive) return;
    float step = speed * static_cast<float>(engine().time().deltaTime);
    Vec3 p = o.position();
    // What is left of the step after a corner goes on towards the next: with 0.5 m to go and a
    // corner 0.2 m away, 0.3 m remains.
    while (step > 0 && !corners_.empty()) {
        const Vec3 d = corners_.front() - p;
        const float flat = std::sqrt(d.x * d.x + d.z * d.z);
        // A corner at zero distance lands here too, which keeps the other branch from dividing by
        // zero.
        if (flat <= step) {
            p = corners_.front();
            step -= flat;
            if (corners_.size() == 1) break;  // the destination: the next update stops there
            corners_.erase(corners_.begin());
        } else {
            p = {p.x + d.x / flat * step, p.y + d.y / flat * step, p.z + d.z / flat * step};
            step = 0;
        }
    }
    o.setPosition(p);
}

}  // namespace aisle
