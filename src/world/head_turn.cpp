/*
 * Picks a wanted heading each frame, eases turn_ towards it and places the gaze point one unit
 * from the head in that direction. The LookAt on the head bone then does the turning. With no
 * target in reach the wanted heading is 0, so the same easing brings the head back.
 */
#include "world/head_turn.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine.h"
#include "world/followers.h"

namespace aisle {

namespace {
constexpr float kDegrees = 180 / std::numbers::pi_v<float>;
// Nearer the front than this the head is the animation's again.
constexpr float kFacingFront = 0.5f;
}  // namespace

void HeadTurn::bind(Ops<HeadTurn>& ops) {
    ops.field("turn", &HeadTurn::turn);
}

void HeadTurn::update() {
    LookAt* look = head.get();
    SceneObject* point = gaze.get();
    if (!look || !point) return;
    const SceneObject& headBone = look->object();
    const Vec3 at = headBone.position();
    const Vec3 front = object().forward();
    const float frontYaw = std::atan2(front.x, front.z);

    float wanted = 0;
    if (const SceneObject* t = target.get(); t && t->activeInHierarchy()) {
        const Vec3 to = t->position() - at;
        const float flat = std::sqrt(to.x * to.x + to.z * to.z);
        if (flat > 1e-3f && flat <= noticeDistance) {
            // Signed heading from the body's front to them, wrapped to -180 .. 180.
            float off = (std::atan2(to.x, to.z) - frontYaw) * kDegrees;
            // A front at 170 and a target at -170 differ by -340, which wraps to 20, the short way
            // round.
            off = std::remainder(off, 360.f);
            if (std::abs(off) <= noticeAngle) wanted = std::clamp(off, -maxTurn, maxTurn);
        }
    }
    const float dt = static_cast<float>(engine().time().deltaTime);
    // The exponential makes the easing independent of frame rate: at turnRate 5, one 0.1 second
    // frame or two of 0.05 close about 39% of the gap.
    turn_ += (wanted - turn_) * (1 - std::exp(-turnRate * dt));
    // Testing wanted as well lets a turn begin: its first small steps would otherwise be reset to
    // 0 every frame.
    const bool turned = wanted != 0 || std::abs(turn_) > kFacingFront;
    if (!turned) turn_ = 0;
    if (look->enabled() != turned) look->setEnabled(turned);
    const float yaw = frontYaw + turn_ / kDegrees;
    point->setPosition({at.x + std::sin(yaw), at.y, at.z + std::cos(yaw)});
}

}  // namespace aisle
