#pragma once
// The character package's lock-on: on the camera's object, it finds the characters the camera
// can see and keeps one of them as the current target. A subclass is told of each new target
// through SetTarget().
//
// Visible targets: objects carrying the character interface (ICharacter) that are alive, whose
// tag is in `targetTags` (any tag when empty) and not in `ignoreTags` (the player's own body),
// whose collider bounds' centre lies in front of the camera, on the screen and within `range`,
// and which no collider of `wallLayers` hides from the camera (other characters, and the
// target's own parts, do not hide it). They are ordered by how far from the screen's centre
// they show, nearest first. They are found through the colliders on `targetLayers` around the
// camera, so a character needs a collider (its own or one of its parts') to be seen.
//
// UpdateLockOn(true) collects them and makes the first current; when none is visible lock-on
// stays off, so the next request looks again. ChangeTarget steps through the list collected at
// lock-on (the ones no longer alive dropped), wrapping, and then ignores changes for
// `changeTargetDelay` seconds of scaled time.
//
// Named operations "UpdateLockOn" (bool) and "ChangeTarget" (+1 next, -1 previous) reach the
// virtual operations; a subclass binds them with bindLockOn<Self>(ops).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/physics/physics_world.h"
#include "platform/render.h"
#include "platform/scene_object.h"

namespace aisle {

class Canvas;
class Physics;

class LockOnTargetBase : public Component {
  public:
    template <class Self>
    static void bindLockOn(Ops<Self>& ops) {
        ops.add("UpdateLockOn", static_cast<void (Self::*)(bool)>(&Self::UpdateLockOn));
        ops.add("ChangeTarget", static_cast<void (Self::*)(float)>(&Self::ChangeTarget));
        // The current target by its object's name ("none" with none).
        ops.field("target", [](const Self& s) -> FieldValue {
            const SceneObject* t = s.currentTarget();
            return t ? t->name() : std::string("none");
        });
        ops.field("lockingOn", &Self::isLockingOn);
    }
    static void bind(Ops<LockOnTargetBase>& ops) { bindLockOn(ops); }

    Ref<Camera> camera;         // the object's own camera when unset at start-up
    float range = 25;           // metres from the camera
    float spriteHeight = 0.1f;  // the marker's height above the target, × its bounds diagonal
    float changeTargetDelay = 0.25f;  // scaled seconds during which further changes are ignored
    std::uint32_t targetLayers = kAllLayers;  // colliders that can make a character visible
    std::uint32_t wallLayers = kAllLayers;    // colliders that hide what is behind them
    std::vector<std::string> targetTags;      // empty: any tag
    std::vector<std::string> ignoreTags{"Player"};

    virtual void UpdateLockOn(bool value);
    virtual void ChangeTarget(float value);
    // Told of each new current target; nothing here.
    virtual void SetTarget() {}

    // No target, lock-on off.
    void ResetLockOn();
    bool isLockingOn() const { return lockingOn_; }
    SceneObject* currentTarget() const { return target_.get(); }
    // Alive: it carries the character interface, is not ragdolled and has health above 0.
    static bool isCharacterAlive(const SceneObject* target);

    // What the camera sees now, in the order above (empty without a camera or physics).
    std::vector<ObjectRef> visibleTargets();

  protected:
    void start() override;

  private:
    struct Occluders;
    // Whether a wall stands between the camera and the point of the target, by the physics
    // world's rays (the search tests what it can itself first).
    bool hidden(Physics& physics, Vec3 eye, Vec3 at, const SceneObject& target) const;

    std::vector<ObjectRef> targets_;  // as collected at lock-on
    ObjectRef target_;
    bool lockingOn_ = false;
    double changeAllowedAt_ = 0;  // scaled time
};

// Where a target's marker goes on a canvas: the point above the centre of the target's collider
// bounds by heightFactor × the bounds' diagonal, seen through the camera, in canvas units from
// the canvas's centre. A target without colliders counts as a point at its origin.
Vec2 lockOnScreenPoint(const SceneObject& target, const Canvas& canvas, const Camera& camera,
                       float heightFactor);

}  // namespace aisle
