#pragma once
// A third-person camera that follows the player from behind and above. It lives on the object
// carrying the scene's Camera (added at start when missing) and moves in lateUpdate, after the
// player has moved, easing towards its place so steps and turns do not jerk the view. Walls and
// seats between the player and the camera pull it in.
#include <cstdint>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/physics/physics_world.h"

namespace aisle {

class FollowCamera : public Component {
  public:
    static constexpr unsigned kPhases = kLateUpdate;

    ObjectRef target;           // the first object with a PlayerBody while unset
    float distance = 3;         // behind the target, along the floor (m)
    float height = 2.1f;        // above the target's origin (its feet)
    float lookHeight = 1.4f;    // the point it looks at, above the feet
    float followSharpness = 6;  // 1/s: how quickly it catches up with the target
    float turnSharpness = 3;    // 1/s: how quickly it swings round behind a turned target
    std::uint32_t obstacleMask = kAllLayers;  // what pulls it in; 0: nothing does
    float obstacleRadius = 0.2f;

    // Jumps to its place at the next lateUpdate (after a teleport, or a level shown).
    void snap() { placed_ = false; }

  protected:
    void start() override;
    void lateUpdate() override;

  private:
    SceneObject* findTarget();

    bool placed_ = false;
    Vec3 pivot_{};   // the eased point looked at
    float yaw_ = 0;  // the eased facing, radians about Y (0 looks along +Z)
};

}  // namespace aisle
