#include "character/ragdoll.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "character/character_interface.h"
#include "character/ragdoll_standalone.h"
#include "platform/anim/animation_controller.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace aisle {

namespace {

using B = HumanBone;

enum class Fit : std::uint8_t { Limb, Pelvis, Skull };

// One body part, for a figure 1.75 m tall. Directions are in the figure's own frame (x right,
// y up, z front) at rest; a hinge's angle counts from the straight limb.
struct PartPlan {
    B bone;
    B tip;        // the bone the part reaches to (its length)
    float extra;  // metres beyond the tip: the hand on a forearm
    float radius;
    float share;  // of the figure's mass
    Fit fit;
    ConstraintKind kind;
    Vec3 axis;           // hinge: the axis it bends about; cone: its middle
    float lower, upper;  // hinge
    float swingY, swingZ, twist;
};

constexpr Vec3 kRight{1, 0, 0}, kLeft{-1, 0, 0}, kUp{0, 1, 0}, kDown{0, -1, 0};
constexpr ConstraintKind kCone = ConstraintKind::ConeTwist, kHinge = ConstraintKind::Hinge;

// Parents before children, so a part's parent part is always made first. Elbows bend the
// forearm forward and up, knees the shin backwards; shoulders swing wide, hips mostly forward
// and back (swingY is towards the figure's front), the spine and the neck only a little.
constexpr std::array<PartPlan, 11> kParts{{
    {B::Hips, B::Spine, 0, 0.1f, 0.16f, Fit::Pelvis, kCone, kUp, 0, 0, 0, 0, 0},
    {B::Spine, B::Neck, 0, 0.12f, 0.28f, Fit::Limb, kCone, kUp, 0, 0, 0.5f, 0.5f, 0.35f},
    {B::Head, B::Head, 0, 0.11f, 0.07f, Fit::Skull, kCone, kUp, 0, 0, 0.7f, 0.7f, 0.9f},
    {B::LeftUpperArm, B::LeftLowerArm, 0, 0.05f, 0.035f, Fit::Limb, kCone, kDown, 0, 0, 1.4f, 1.4f,
     0.8f},
    {B::LeftLowerArm, B::LeftHand, 0.08f, 0.045f, 0.03f, Fit::Limb, kHinge, kLeft, 0, 2.5f, 0, 0,
     0},
    {B::RightUpperArm, B::RightLowerArm, 0, 0.05f, 0.035f, Fit::Limb, kCone, kDown, 0, 0, 1.4f,
     1.4f, 0.8f},
    {B::RightLowerArm, B::RightHand, 0.08f, 0.045f, 0.03f, Fit::Limb, kHinge, kLeft, 0, 2.5f, 0, 0,
     0},
    {B::LeftUpperLeg, B::LeftLowerLeg, 0, 0.075f, 0.115f, Fit::Limb, kCone, kDown, 0, 0, 1.3f, 0.5f,
     0.3f},
    {B::LeftLowerLeg, B::LeftFoot, 0, 0.06f, 0.065f, Fit::Limb, kHinge, kRight, 0, 2.5f, 0, 0, 0},
    {B::RightUpperLeg, B::RightLowerLeg, 0, 0.075f, 0.115f, Fit::Limb, kCone, kDown, 0, 0, 1.3f,
     0.5f, 0.3f},
    {B::RightLowerLeg, B::RightFoot, 0, 0.06f, 0.065f, Fit::Limb, kHinge, kRight, 0, 2.5f, 0, 0, 0},
}};

constexpr float kLinearDrag = 0.05f, kAngularDrag = 0.85f, kFriction = 0.7f;
// A body lying on its joints' limits trembles a little: it sleeps all the same.
constexpr float kSleepLinear = 0.3f, kSleepAngular = 1.0f;
constexpr float kHipsLyingHeight = 0.12f;  // above the floor, for a figure 1.75 m tall
constexpr float kDeathFade = 0.2f;         // longer than the graph's fade into "Death"

Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

Quat nlerpShort(Quat a, Quat b, float t) {
    const float d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    const float s = d < 0 ? -1.f : 1.f;
    return Quat{a.w + (s * b.w - a.w) * t, a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t,
                a.z + (s * b.z - a.z) * t}
        .normalized();
}

Quat yawToward(Vec3 forward) {
    return Quat::axisAngle(kUp, std::atan2(forward.x, forward.z));
}

bool inGetUpStates(std::string_view state) {
    return state == "Death" || state == "GetUpFront" || state == "GetUpBack";
}

}  // namespace

void Ragdoll::bind(Ops<Ragdoll>& ops) {
    ops.add("ActivateRagdoll", &Ragdoll::ActivateRagdoll);
    ops.add("OnRagdollCollisionEnter", &Ragdoll::OnRagdollCollisionEnter);
}

Rigidbody* Ragdoll::part(HumanBone b) const {
    return parts_[boneIndex(b)].body.get();
}

int Ragdoll::partCount() const {
    return static_cast<int>(std::count_if(parts_.begin(), parts_.end(),
                                          [](const Part& p) { return p.body.get() != nullptr; }));
}

AnimationController* Ragdoll::animator() const {
    return object().getInChildren<AnimationController>(true);
}

void Ragdoll::start() {
    Skeleton* s = object().get<Skeleton>();
    if (!s) s = object().getInChildren<Skeleton>(true);
    if (!s || !engine().subsystem<Physics>()) {
        engine().log().warning("Ragdoll: " + object().path() +
                               (s ? " has no physics to fall with" : " has no skeleton"));
        removeSelf();
        return;
    }
    skeleton_ = s->refAs<Skeleton>();
    buildParts();
}

void Ragdoll::buildParts() {
    Skeleton& s = *skeleton_.get();
    const float scale = s.scale();
    auto rest = [&](B b) { return s.has(b) ? s.restPosition(b) : restOffset(b) * scale; };
    // How far `tip` lies from `bone` at rest, through the bones between.
    auto reach = [&](B bone, B tip) {
        Vec3 v{};
        for (std::optional<B> t = tip; t && *t != bone; t = boneParent(*t)) v += rest(*t);
        return v;
    };
    // The bone's rest rotation in the figure's frame: turns figure directions into the bone's.
    auto restFrame = [&](const SceneObject& bone) {
        Quat q;
        for (const SceneObject* o = &bone; o && o != &s.object(); o = o->parent()) {
            const auto b = boneNamed(o->name());
            q = (b && s.bone(*b) == o ? s.restRotation(*b) : o->localRotation()) * q;
        }
        return q;
    };
    Physics& physics = *engine().subsystem<Physics>();
    const std::vector<Collider*> own = object().getAll<Collider>();
    for (const PartPlan& plan : kParts) {
        SceneObject* bone = s.bone(plan.bone);
        if (!bone) continue;
        Part& p = parts_[boneIndex(plan.bone)];
        Rigidbody& body = bone->add<Rigidbody>();
        body.mass = std::max(0.1f, totalMass * plan.share);
        body.drag = kLinearDrag;
        body.angularDrag = kAngularDrag;
        body.friction = kFriction;
        body.sleepLinear = kSleepLinear;
        body.sleepAngular = kSleepAngular;
        p.body = body.refAs<Rigidbody>();
        const float r = plan.radius * scale;
        Collider* shape = nullptr;
        switch (plan.fit) {
            case Fit::Pelvis:
                shape = &bone->add<BoxCollider>(Vec3{0.32f, 0.2f, 0.2f} * scale);
                break;
            case Fit::Skull:
                shape = &bone->add<SphereCollider>(r, Vec3{0, 0.1f, 0} * scale);
                break;
            case Fit::Limb: {
                const Vec3 to = reach(plan.bone, plan.tip);
                const Vec3 dir = to.length() > 1e-4f ? to.normalized() : kUp;
                const float length = std::max(to.length() + plan.extra * scale, 2 * r + 0.01f);
                shape = &bone->add<CapsuleCollider>(r, length, dir * (length * 0.5f));
                break;
            }
        }
        p.collider = shape->refAs<Collider>();
        for (Collider* c : own) physics.ignoreCollision(*c, *shape);
        // The part it hangs from: the nearest bone above with a part of its own.
        Rigidbody* above = nullptr;
        for (auto b = boneParent(plan.bone); b && !above; b = boneParent(*b))
            above = parts_[boneIndex(*b)].body.get();
        if (above) {
            Joint& j = bone->add<Joint>();
            const Quat toBone = restFrame(*bone).conjugate();
            j.kind = plan.kind;
            j.connectedBody = above->refAs<Rigidbody>();
            // The head turns at the neck, the rest where their bone starts.
            if (plan.bone == B::Head) j.anchor = -rest(B::Head);
            j.axis = toBone.rotate(plan.axis);
            j.normal = toBone.rotate({0, 0, 1});
            j.lowerAngle = plan.lower;
            j.upperAngle = plan.upper;
            j.swingY = plan.swingY;
            j.swingZ = plan.swingZ;
            j.twist = plan.twist;
            p.joint = j.refAs<Joint>();
        }
    }
    setPartsOn(false);
}

void Ragdoll::setPartsOn(bool on) {
    // Joints go first and come last, so none is ever made against a missing body.
    for (Part& p : parts_)
        if (Joint* j = p.joint.get(); j && !on) j->setEnabled(false);
    for (Part& p : parts_) {
        if (Rigidbody* b = p.body.get()) b->setEnabled(on);
        if (Collider* c = p.collider.get()) c->setEnabled(on);
    }
    for (Part& p : parts_)
        if (Joint* j = p.joint.get(); j && on) j->setEnabled(true);
}

void Ragdoll::takeRootPhysics() {
    held_ = {};
    if (Rigidbody* rb = object().get<Rigidbody>(); rb && rb->enabled() && !rb->isKinematic) {
        rb->isKinematic = true;
        held_.rootMadeKinematic = true;
    }
    for (Collider* c : object().getAll<Collider>())
        if (c->enabled() && !c->isTrigger) {
            c->setEnabled(false);
            held_.collidersOff.push_back(c->refAs<Collider>());
        }
}

void Ragdoll::giveRootPhysics() {
    for (const Ref<Collider>& r : held_.collidersOff)
        if (Collider* c = r.get()) c->setEnabled(true);
    Rigidbody* rb = object().get<Rigidbody>();
    if (rb && held_.rootMadeKinematic) rb->isKinematic = false;
    if (rb && !rb->isKinematic) rb->setVelocity({});
    held_ = {};
}

void Ragdoll::ActivateRagdoll() {
    Skeleton* s = skeleton_.get();
    Physics* physics = engine().subsystem<Physics>();
    if (state_ == State::Ragdolled || !s || !physics || partCount() == 0) return;
    state_ = State::Ragdolled;  // first: the interface may send "ActivateRagdoll" back
    lying_ = still_ = 0;
    Vec3 velocity{};
    if (const Rigidbody* rb = object().get<Rigidbody>();
        rb && rb->isActiveAndEnabled() && !rb->isKinematic)
        velocity = rb->velocity();
    if (velocity.length() > maxSpeed) velocity = velocity.normalized() * maxSpeed;
    if (ICharacter* c = findCharacter(object())) c->EnableRagdoll();
    takeRootPhysics();

    std::array<Blend, kHumanBoneCount> pose{};
    for (std::size_t i = 0; i < kHumanBoneCount; ++i)
        if (SceneObject* b = s->bone(boneAt(i))) pose[i] = {b->localPosition(), b->localRotation()};
    if (AnimationController* anim = animator()) {
        // Into the lying state, so the getting-up clips can follow it; its pose is not used.
        anim->setBool("Dead", true);
        anim->advance(0);
        anim->advance(kDeathFade);
        anim->setEnabled(false);
    }
    // The joints are made in the rest pose, so their limits count from a straight body; then
    // the parts are put where the bones stood.
    auto setAll = [&](auto&& placeOf) {
        for (std::size_t i = 0; i < kHumanBoneCount; ++i)
            if (SceneObject* b = s->bone(boneAt(i))) {
                const Blend at = placeOf(i);
                b->setLocalPosition(at.position);
                b->setLocalRotation(at.rotation);
            }
    };
    setAll([&](std::size_t i) {
        return Blend{s->restPosition(boneAt(i)), s->restRotation(boneAt(i))};
    });
    setPartsOn(true);
    physics->sync();
    setAll([&](std::size_t i) { return pose[i]; });
    for (Part& p : parts_)
        if (Rigidbody* b = p.body.get()) {
            b->setVelocity(velocity);
            b->setAngularVelocity({});
        }
    engine().trace().event("ragdoll", {{"path", object().path()}, {"on", true}});
}

void Ragdoll::OnRagdollCollisionEnter(const RagdollCollision& collision) {
    if (!(collision.ImpactForce() > 1)) return;
    const double now = engine().time().time;
    if (now - lastImpact_ < impactInterval) return;
    lastImpact_ = now;
    playSound(engine(), impactSound);
}

bool Ragdoll::faceUp() const {
    const Skeleton* s = skeleton_.get();
    if (!s) return true;
    const SceneObject* chest = s->bone(B::Spine) ? s->bone(B::Spine) : s->bone(B::Hips);
    return !chest || chest->forward().y >= 0;
}

bool Ragdoll::settled(float dt) {
    float fastest = 0;
    for (const Part& p : parts_)
        if (const Rigidbody* b = p.body.get(); b && !b->isSleeping())
            fastest = std::max(fastest, b->velocity().length());
    still_ = fastest < settleSpeed ? still_ + dt : 0;
    return still_ >= settleTime;
}

void Ragdoll::fixedUpdate() {
    if (state_ != State::Ragdolled) return;
    const float dt = static_cast<float>(engine().time().fixedDeltaTime);
    for (Part& p : parts_) {
        Rigidbody* b = p.body.get();
        if (!b || !b->inWorld()) continue;
        if (const Vec3 v = b->velocity(); v.length() > maxSpeed)
            b->setVelocity(v.normalized() * maxSpeed);
        if (const Vec3 w = b->angularVelocity(); w.length() > maxSpin)
            b->setAngularVelocity(w.normalized() * maxSpin);
    }
    lying_ += dt;
    const bool still = settled(dt);
    const ICharacter* c = findCharacter(object());
    const bool alive = !c || c->currentHealth() > 0;
    if (alive && (still || lying_ >= longestFall)) beginGettingUp();
}

void Ragdoll::beginGettingUp() {
    Skeleton& s = *skeleton_.get();
    Physics& physics = *engine().subsystem<Physics>();
    SceneObject& root = object();
    const bool up = faceUp();
    SceneObject* hips = s.bone(B::Hips);
    const SceneObject* chest = s.bone(B::Spine) ? s.bone(B::Spine) : hips;
    // Stood where the hips lie, facing from the head to the feet when on the back (the clip
    // sits up towards them) and along the body when on the front.
    const Vec3 at = hips ? hips->position() : root.position();
    const Vec3 along = chest ? chest->up() : root.forward();
    Vec3 flat{along.x, 0, along.z};
    if (flat.length() < 0.2f) flat = {root.forward().x, 0, root.forward().z};
    if (flat.length() < 1e-4f) flat = {0, 0, 1};
    const Vec3 forward = (up ? -flat : flat).normalized();

    std::array<Blend, kHumanBoneCount> world{};
    for (std::size_t i = 0; i < kHumanBoneCount; ++i)
        if (SceneObject* b = s.bone(boneAt(i))) world[i] = {b->position(), b->rotation()};
    setPartsOn(false);
    Vec3 ground = at - Vec3{0, kHipsLyingHeight * s.scale(), 0};
    if (auto hit = physics.sphereCast(at, 0.05f, kDown, 2.5f, kAllLayers, QueryTriggers::Ignore,
                                      root.get<Rigidbody>()))
        ground.y = hit->point.y;
    root.setPosition(ground);
    root.setRotation(yawToward(forward));
    // The bones stay where they lay; the blend takes them from there.
    for (std::size_t i = 0; i < kHumanBoneCount; ++i)
        if (SceneObject* b = s.bone(boneAt(i))) {
            b->setPosition(world[i].position);
            b->setRotation(world[i].rotation);
            from_[i] = {b->localPosition(), b->localRotation()};
        }
    giveRootPhysics();
    state_ = State::GettingUp;
    rising_ = 0;
    if (ICharacter* c = findCharacter(root)) c->RagdollGettingUp();
    if (AnimationController* anim = animator()) {
        anim->setBool("Dead", false);
        anim->setBool("FaceUp", up);
        anim->setTrigger("GetUp");
        anim->setEnabled(true);
    }
}

void Ragdoll::lateUpdate() {
    if (state_ != State::GettingUp) return;
    Skeleton* s = skeleton_.get();
    if (!s) return;
    rising_ += static_cast<float>(engine().time().deltaTime);
    const float w = blendTime > 0 ? std::min(1.f, rising_ / blendTime) : 1.f;
    const AnimationController* anim = animator();
    const Pose* pose = anim && anim->enabled() ? &anim->pose() : nullptr;
    for (std::size_t i = 0; i < kHumanBoneCount; ++i) {
        SceneObject* b = s->bone(boneAt(i));
        if (!b) continue;
        const B bone = boneAt(i);
        Quat rotation = s->restRotation(bone);
        Vec3 position = s->restPosition(bone);
        if (pose) {
            rotation = rotation * pose->rotation[i];
            if (bone == B::Hips) position = position + pose->hips * s->scale();
        }
        b->setLocalPosition(lerp(from_[i].position, position, w));
        b->setLocalRotation(w >= 1 ? rotation : nlerpShort(from_[i].rotation, rotation, w));
    }
    if (w < 1) return;
    const bool clipOver =
        !anim || (!inGetUpStates(anim->currentStateName()) && !anim->inTransition());
    if (clipOver || rising_ >= getUpTimeout) finish();
}

void Ragdoll::finish() {
    state_ = State::Animated;
    if (ICharacter* c = findCharacter(object())) c->ResetRagdoll();
    engine().trace().event("ragdoll", {{"path", object().path()}, {"on", false}});
}

}  // namespace aisle
