#include "character/follow_camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "character/facing.h"
#include "character/player_body.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/render.h"

namespace aisle {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegrees = 180 / kPi;
constexpr float kObstacleMargin = 0.05f;
constexpr int kObstacleTries = 3;

// The rotation that looks along `dir` with no roll.
Quat lookAlong(Vec3 dir, float fallbackYaw) {
    const Vec3 f = dir.normalized();
    if (f == Vec3{}) return Quat::axisAngle({0, 1, 0}, fallbackYaw);
    const float yaw = std::atan2(f.x, f.z);
    const float pitch = -std::asin(std::clamp(f.y, -1.f, 1.f));
    return Quat::euler(pitch * kDegrees, yaw * kDegrees, 0);
}

}  // namespace

void FollowCamera::start() {
    if (!object().get<Camera>()) object().add<Camera>();
    findTarget();
}

SceneObject* FollowCamera::findTarget() {
    if (SceneObject* t = target.get()) return t;
    SceneObject* found = nullptr;
    engine().forEachObject([&](SceneObject& o) {
        if (found || !o.activeInHierarchy()) return;
        if (PlayerBody* p = o.get<PlayerBody>(); p && p->enabled()) found = &o;
    });
    if (found) target = found->ref();
    return found;
}

void FollowCamera::lateUpdate() {
    SceneObject* t = findTarget();
    if (!t) return;
    const Vec3 look = t->position() + Vec3{0, lookHeight, 0};
    const Vec3 f = t->forward();
    const float facing = Vec3{f.x, 0, f.z}.length() > 1e-4f ? std::atan2(f.x, f.z) : yaw_;
    if (!placed_) {
        pivot_ = look;
        yaw_ = facing;
        placed_ = true;
    } else {
        // Frame-rate independent easing in scaled time: a paused game holds the camera still.
        const float dt = static_cast<float>(engine().time().deltaTime);
        pivot_ += (look - pivot_) * (1 - std::exp(-followSharpness * dt));
        yaw_ = wrapAngle(yaw_ + wrapAngle(facing - yaw_) * (1 - std::exp(-turnSharpness * dt)));
    }
    const Vec3 back = Vec3{-std::sin(yaw_), 0, -std::cos(yaw_)} * distance;
    const Vec3 up{0, height - lookHeight, 0};
    // Something between the player and the camera brings the camera nearer behind, at its full
    // height: sliding down the slanted line would sink it among the seat backs, and the steeper
    // view from above clears the next obstacle more often. A few tries settle it.
    float keep = 1;
    if (obstacleMask != 0)
        if (Physics* physics = engine().subsystem<Physics>())
            for (int attempt = 0; attempt < kObstacleTries && keep > 0; ++attempt) {
                const Vec3 offset = up + back * keep;
                const float reach = offset.length();
                if (reach <= 0) break;
                auto hit = physics->sphereCast(pivot_, obstacleRadius, offset, reach, obstacleMask,
                                               QueryTriggers::Ignore, t->get<Rigidbody>());
                if (!hit) break;
                // The eased pivot may trail the player through a turn: its own body is no wall.
                const SceneObject* h = hit->object.get();
                if (h && (h == t || t->isAncestorOf(*h) || hit->body == t->ref())) break;
                const float clear = std::max(0.f, hit->distance - kObstacleMargin) / reach;
                keep *= clear;
            }
    const Vec3 at = pivot_ + up + back * keep;
    object().setPosition(at);
    object().setRotation(lookAlong(pivot_ - at, yaw_));
}

}  // namespace aisle
