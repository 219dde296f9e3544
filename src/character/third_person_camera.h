#pragma once
// The player's third-person camera. It works from named states of a TPCameraListData: each
// state sets how far it stays (distances and limits), how high it aims, its offsets and how it
// turns (its mode). It lives on the object carrying the scene's Camera (added at start when
// missing) and moves in lateUpdate, after the player has moved.
//
// The state comes from the player's CameraStateSource each frame (the controller's request, or
// its own "Default" / "Crouch" / "Strafing"); without a source it stays in `currentStateName`,
// which ChangeState sets. A smooth change eases the view into the new state's place at the new
// state's `smoothFollow`; an immediate one jumps.
//
// Modes: FreeDirectional orbits by the look stick and by dragging over the screen where no
// button is, within the state's angle limits (and, with `autoTurn`, swings round behind the
// player while nobody turns it); FixedAngle holds the state's `fixedAngle` (x round, y up, in
// degrees); FixedPoint stands at a look point of the state (the requested one, else its first)
// and either keeps the point's angles or, with `freeRotation`, turns to the player.
//
// "SetTargetLockOn" (the target object) turns it to keep the player and the target in view;
// "ClearTargetLockOn" lets it follow freely again from where it is. Something between the aim
// and the camera pulls the camera nearer along the floor, keeping its height, no nearer than
// the state's `cullingMinDist`.
#include <cstdint>
#include <string>
#include <vector>

#include "character/camera_state_data.h"
#include "character/camera_state_request.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/ops.h"
#include "platform/physics/physics_world.h"

namespace aisle {

class ThirdPersonCamera : public Component {
  public:
    static constexpr unsigned kPhases = kLateUpdate;
    static void bind(Ops<ThirdPersonCamera>& ops);

    CameraListPtr CameraStateList;  // while unset: a list of the one "Default" state
    ObjectRef target;  // whom it follows: the first PlayerBody or CameraStateSource while unset
    std::string currentStateName = "Default";
    std::uint32_t cullingLayer = kAllLayers;  // what pulls it in; 0: nothing does
    float clipRadius = 0.2f;                  // the ball swept from the aim to the camera
    float startAngle = 15;                    // degrees above the aim's level at the start
    bool lookInput = true;                    // the look stick and drags turn it (FreeDirectional)
    float lookSpeed = 150;                    // degrees a second at full look stick
    float dragDegrees = 0.25f;                // degrees per pixel dragged
    float autoTurn = 0;         // 1/s: how quickly it swings round behind the player; 0 never
    float lockOnSharpness = 6;  // 1/s: how quickly it turns to frame a locked target
    float lockOnAim = 0.3f;     // the aim's share of the way from the player to the target
    float zoomStep = 0.25f;     // metres per Zoom step (states with useZoom)

    // Switches to the state named so (unknown names keep the current one; one log line), at
    // the look point named so (FixedPoint; unknown or empty: the state's first).
    void ChangeState(const std::string& state, const std::string& point, bool smooth);
    void SetTargetLockOn(ObjectRef lockTarget);
    void ClearTargetLockOn();
    // Nearer (positive) or further (negative) by steps of `zoomStep`, within the distance limits.
    void Zoom(float steps);
    // Jumps to its place at the next lateUpdate (after a teleport, or a level shown).
    void snap() { placed_ = false; }

    const TPCameraState& currentState() const;
    const std::string& currentPointName() const { return pointName_; }
    ObjectRef lockTarget() const { return lock_; }
    bool transitioning() const { return easing_; }
    float horizontalAngle() const;  // degrees round the vertical, 0 looking along +Z
    float verticalAngle() const;    // degrees above the aim's level
    float distance() const { return distance_; }

  protected:
    void start() override;
    void lateUpdate() override;

  private:
    SceneObject* findTarget();
    void followSource(const SceneObject& t);
    void apply(const TPCameraState& s, const std::string& point, bool smooth);
    void turnByInput(const TPCameraState& s, float dt);
    void clampAngles(const TPCameraState& s);
    struct Pose {
        Vec3 position;
        Quat rotation;
    };
    Pose orbitPose(const SceneObject& t, const TPCameraState& s);
    Pose pointPose(const LookPoint& p) const;
    const TPCameraListData& stateList() const;
    Vec2 dragDelta();

    std::string pointName_;
    std::string unknownName_;  // the last unknown state asked for, said once
    ObjectRef lock_;
    bool placed_ = false;
    bool easing_ = false;   // a smooth change is on its way
    bool snapAim_ = false;  // an immediate change: the aim jumps too
    float easeRate_ = 0;
    Vec3 pivot_{};     // the eased point aimed at
    float yaw_ = 0;    // radians about Y (0 looks along +Z)
    float pitch_ = 0;  // radians above the aim's level
    float distance_ = 1.5f;
    Pose pose_{};
    static constexpr float kLookPause = 1.5f;  // s after a turn by hand before autoTurn resumes
    float sinceLook_ = kLookPause;
    int dragId_ = -1;  // the pointer dragging the view
    Vec2 dragLast_{};
    std::vector<int> wasDown_;  // the pointers held at the last look
};

// The cabin's view: `back` behind and `rise` above a point `aimHeight` above the player's feet,
// swinging round behind her as she turns (one stick on a phone: no looking round by hand), and
// easing after her so steps and turns do not jerk the view.
void followFromBehind(ThirdPersonCamera& camera, float aimHeight, float back, float rise);

}  // namespace aisle
