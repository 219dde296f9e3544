#pragma once
// The figure's ragdoll, on the root of a figure with a Skeleton. At start it gives each major
// bone a body part (hips, spine and chest as one, head, upper and lower arms and legs; a figure
// that lacks a bone goes without its part): a rigid body with a capsule, box or sphere sized
// from the skeleton's rest offsets and scale, joined to the part above by a cone-twist joint
// (spine, neck, shoulders, hips) or a hinge (elbows, knees). The parts stay out of the world
// while the figure is animated.
//
// "ActivateRagdoll" hands the figure to physics: the character interface's EnableRagdoll, the
// animation controller put into its "Dead" state and stopped, the parts switched on in the
// current pose with the velocity of the figure's own rigid body; from then on the bones follow
// the parts. Traced as `ragdoll` {path, on: true}. The figure's own rigid body is held
// kinematic and its own colliders off while it lies there (when the character interface has
// not done so already) and given back when it gets up.
//
// Once every part has been slower than `settleSpeed` for `settleTime` (or after `longestFall`
// in any case), a figure whose health is above 0 gets up: its root is stood where the hips lie,
// facing along the body, and the controller plays the getting-up clip ("GetUp", with "FaceUp"
// when the chest faces the sky), blended in from the pose on the floor; the interface gets
// RagdollGettingUp, and ResetRagdoll once the clip is over (traced `ragdoll` {on: false}). A
// figure at 0 health stays down until its health comes back.
//
// "OnRagdollCollisionEnter" (from the parts' CollisionMessage) plays `impactSound` for an
// impact force above 1, at most once every `impactInterval` seconds so a landing is one thud.
//
// Nothing passes through the floor or flies off: fast parts are swept (continuous collision)
// and every part's speed and spin are held under `maxSpeed` and `maxSpin`.
#include <array>
#include <string>
#include <vector>

#include "character/character_sounds.h"
#include "platform/anim/skeleton.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace aisle {

class AnimationController;
class Collider;
class Joint;
class RagdollCollision;
class Rigidbody;

class Ragdoll : public Component {
  public:
    static constexpr unsigned kPhases = kFixedUpdate | kLateUpdate;
    static void bind(Ops<Ragdoll>& ops);

    float totalMass = 70;      // kg, shared out over the parts like a person's
    float settleSpeed = 0.3f;  // m/s: every part slower than this counts as lying still
    float settleTime = 0.8f;   // seconds lying still before getting up
    float longestFall = 8;     // seconds: gets up then even if it never quite came to rest
    float maxSpeed = 25;       // m/s for any part
    float maxSpin = 30;        // radians per second for any part
    float blendTime = 0.35f;   // seconds from the pose on the floor into the getting-up clip
    float getUpTimeout = 5;    // seconds: a graph without a getting-up clip stands at once
    std::string impactSound{sounds::RagdollImpact};
    float impactInterval = 0.1f;  // seconds between two impact sounds

    enum class State { Animated, Ragdolled, GettingUp };
    State state() const { return state_; }
    // The rigid body of a bone's part; null when the figure has no part there.
    Rigidbody* part(HumanBone b) const;
    int partCount() const;
    // Whether the chest faces the sky now (which getting-up clip it would take).
    bool faceUp() const;

    void ActivateRagdoll();
    void OnRagdollCollisionEnter(const RagdollCollision& collision);

  protected:
    void start() override;
    void fixedUpdate() override;
    void lateUpdate() override;

  private:
    struct Part {
        Ref<Rigidbody> body;
        Ref<Collider> collider;
        Ref<Joint> joint;
    };
    // What the figure had switched on before it lay down, to hand back.
    struct Held {
        bool rootMadeKinematic = false;
        std::vector<Ref<Collider>> collidersOff;
    };
    struct Blend {
        Vec3 position;
        Quat rotation;
    };
    void buildParts();
    void setPartsOn(bool on);
    void beginGettingUp();
    void finish();
    void takeRootPhysics();
    void giveRootPhysics();
    bool settled(float dt);
    AnimationController* animator() const;

    Ref<Skeleton> skeleton_;
    std::array<Part, kHumanBoneCount> parts_{};
    State state_ = State::Animated;
    Held held_;
    float lying_ = 0;   // seconds since it went limp
    float still_ = 0;   // seconds every part has been slow
    float rising_ = 0;  // seconds since it began to get up
    double lastImpact_ = -1e9;
    std::array<Blend, kHumanBoneCount> from_{};  // the bones' pose on the floor
};

}  // namespace aisle
