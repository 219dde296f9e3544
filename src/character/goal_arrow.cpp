#include "character/goal_arrow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui/canvas.h"

namespace aisle {

std::string GoalArrow::arrowFor(Vec2 d) {
    // Counter-clockwise from the right, an eighth of a turn each.
    static constexpr std::array<const char*, 8> kArrows{"→", "↗", "↑", "↖", "←", "↙", "↓", "↘"};
    constexpr float kPi = std::numbers::pi_v<float>;
    const float turns = std::atan2(d.y, d.x) / (2 * kPi);
    const int sector = static_cast<int>(std::lround(turns * 8)) & 7;
    return kArrows[static_cast<std::size_t>(sector)];
}

void GoalArrow::show(bool on) {
    if (SceneObject* o = arrow.get(); o && o->activeSelf() != on) o->setActive(on);
}

void GoalArrow::lateUpdate() {
    const SceneObject* goal = nullptr;
    for (const ObjectRef& g : goals)
        if (const SceneObject* o = g.get(); o && o->activeInHierarchy()) {
            goal = o;
            break;
        }
    if (!goal) return show(false);
    // The camera is looked up once and kept while it stays shown: a walk over every object
    // each frame would cost more than the rest of the frame.
    const Camera* camera = camera_.get();
    if (!camera || !camera->isActiveAndEnabled()) {
        camera = mainCamera(engine());
        camera_ = camera ? camera->refAs<Camera>() : Ref<Camera>{};
    }
    if (!camera) return show(false);
    const Screen screen = screenOf(engine());
    const Vec3 p = camera->worldToScreen(goal->position() + aimAbove, screen);
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    const float m = std::min({edgeMargin, w / 2, h / 2});
    // The player sees the goal when its spot on the floor or the point above it is plainly on
    // screen: a marker near the top edge, its light just off it, needs no arrow.
    auto onScreen = [&](Vec3 q) {
        const float inset = m / 4;
        return q.z > camera->nearPlane && q.x >= inset && q.x <= w - inset && q.y >= inset &&
               q.y <= h - inset;
    };
    if (onScreen(p) || onScreen(camera->worldToScreen(goal->position(), screen)))
        return show(false);

    // From the screen's centre towards the goal (away from it when the goal is behind the
    // camera, where the projection mirrors), out to the margin's rectangle.
    const Vec2 centre{w / 2, h / 2};
    Vec2 d{p.x - centre.x, p.y - centre.y};
    if (p.z <= 0) d = d * -1;
    if (d.length() < 1e-3f) d = {0, -1};  // straight behind: turn round
    const float sx = std::fabs(d.x) > 1e-6f ? (centre.x - m) / std::fabs(d.x) : 1e30f;
    const float sy = std::fabs(d.y) > 1e-6f ? (centre.y - m) / std::fabs(d.y) : 1e30f;
    const Vec2 at = centre + d * std::min(sx, sy);
    show(true);
    if (SceneObject* o = arrow.get()) o->setPosition({at.x, at.y, 0});
    if (Text* t = glyph.get()) {
        const std::string arrow = arrowFor(d);
        if (t->text() != arrow) t->setText(arrow);
    }
}

}  // namespace aisle
