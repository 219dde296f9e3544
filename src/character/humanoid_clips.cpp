/*
 * Builds the whole set of humanoid clips in code, from poses written as chains of calls on a key.
 * Small helpers turn degrees or directions into bone rotations, a key gathers them with the hips'
 * offset, and `clip` turns a list of keys into one track per bone used. Walking and running poses
 * are computed from a few gait numbers, while the other clips are posed by hand, often starting
 * from a shared pose such as `stand` or `guard` and replacing parts of it. In such a chain the
 * last call for a bone wins, so the order of calls matters.
 */
#include "character/humanoid_clips.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

namespace aisle {

namespace {

using B = HumanBone;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kRad = kPi / 180;
// The leg solver works with these lengths, and the gait's hip limit uses them too, so they have to
// match the skeleton the clips are played on or planted feet will miss the floor.
constexpr float kThigh = 0.41f, kShin = 0.41f;  // the rest skeleton's leg
constexpr float kHipJointY = 0.89f;             // hip joints above the floor at rest
constexpr float kAnkleY = 0.07f;                // ankles above the floor, foot flat

// --- how a key reads -------------------------------------------------------------------------

Quat pitch(float deg) {
    return Quat::axisAngle({1, 0, 0}, deg * kRad);
}
// Positive leans the trunk or the head forward (towards the figure's front, +Z).
Quat lean(float deg) {
    return pitch(deg);
}
// Positive turns towards the figure's right.
Quat turn(float deg) {
    return Quat::axisAngle({0, 1, 0}, deg * kRad);
}
// Positive tips the top towards the figure's right.
Quat tilt(float deg) {
    return Quat::axisAngle({0, 0, -1}, deg * kRad);
}
// Legs and arms hang down at rest: these raise them forward and bend the joint below.
Quat forward(float deg) {
    // A positive turn about +X carries the top of a bone to the front but its hanging end to the
    // back, hence the minus sign for raising a limb forward.
    return pitch(-deg);
}
Quat knee(float deg) {
    // The sign is opposite to the elbow's: a shin folds backwards, a forearm folds forwards.
    return pitch(deg);
}
Quat elbow(float deg) {
    return pitch(-deg);
}
// A hanging limb turned to point along `dir` (figure space: x right, y up, z front).
Quat point(Vec3 dir) {
    const Vec3 from{0, -1, 0};
    const Vec3 to = dir.normalized();
    const float d = from.dot(to);
    // For a direction straight up both 1 + d and the cross product go to zero and leave nothing to
    // normalise, so a half turn about X is given outright.
    if (d < -0.9999f) return Quat::axisAngle({1, 0, 0}, kPi);
    const Vec3 axis = from.cross(to);
    // Normalising (1 + cos, cross) gives the shortest turn between two unit vectors without any
    // trigonometry. For `dir` (0, 0, 1), d is 0 and the axis (-1, 0, 0), which makes 90 degrees
    // about -X, the same as forward(90).
    return Quat{1 + d, axis.x, axis.y, axis.z}.normalized();
}
Vec3 mirror(Vec3 v) {
    return {-v.x, v.y, v.z};
}

enum class Side { Left, Right };
B upperArm(Side s) {
    return s == Side::Left ? B::LeftUpperArm : B::RightUpperArm;
}
B lowerArm(Side s) {
    return s == Side::Left ? B::LeftLowerArm : B::RightLowerArm;
}

// One key of a clip: the bones it turns (others at rest) and the hips' offset.
class Key {
  public:
    explicit Key(float t) : t_(t) {}
    // Replaces whatever the key held for this bone rather than adding to it. That is what lets a
    // clip take `guard(t)` and then give it another right arm or chest.
    Key& bone(B b, Quat q) {
        r_[boneIndex(b)] = q;
        used_.add(b);
        return *this;
    }
    Key& hips(Vec3 offset) {
        hips_ = offset;
        return *this;
    }
    // Changes the height alone and leaves the leg bones as they are; called after `legsTo` it
    // overrides the height the legs were bent for.
    Key& hipsY(float y) {
        hips_.y = y;
        return *this;
    }
    Key& hipsZ(float z) {
        hips_.z = z;
        return *this;
    }
    // Copies the whole pose to another time, leaving this key untouched.
    Key at(float t) const {
        Key k = *this;
        k.t_ = t;
        return k;
    }
    // An arm pointing along `dir` (given for the right arm; the left one mirrors it).
    Key& arm(Side s, Vec3 dir, float elbowDeg = 0) {
        bone(upperArm(s), point(s == Side::Left ? mirror(dir) : dir));
        return bone(lowerArm(s), elbow(elbowDeg));
    }
    Key& arms(Vec3 dir, float elbowDeg = 0) {
        arm(Side::Left, dir, elbowDeg);
        return arm(Side::Right, dir, elbowDeg);
    }
    // Both legs reaching down to feet flat on the floor, with the hip joints at `hipY`: the
    // feet at (forward, height above the ankle's rest height) under each hip.
    Key& legsTo(float hipY, Vec2 left, Vec2 right) {
        leg(B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot, hipY, left);
        leg(B::RightUpperLeg, B::RightLowerLeg, B::RightFoot, hipY, right);
        // The offset is counted from the rest height: a `hipY` of 0.56 gives 0.56 - 0.89 = -0.33.
        // Only y is written, so a z offset can be set before or after, but a later `hips()` call
        // replaces this height.
        return hipsY(hipY - kHipJointY);
    }
    Key& leg(B thigh, B shin, B foot, float hipY, Vec2 at) {
        // Two bones in the leg's plane, knee to the front (law of cosines).
        const float dz = at.x, dy = hipY - (kAnkleY + at.y);
        // The lower limit keeps the divisions below away from zero, and the upper one keeps a
        // slight bend in the knee. A foot placed farther than 0.995 * 0.82 = 0.816 m from the hip
        // joint is not reached: the leg only points towards it.
        const float reach =
            std::clamp(std::sqrt(dz * dz + dy * dy), 0.25f, 0.995f * (kThigh + kShin));
        // Angle of the hip-to-ankle line from straight down, positive to the front. Adding the
        // triangle's angle at the hip to it puts the knee in front of that line.
        const float toAnkle = std::atan2(dz, dy);
        const float atHip = std::acos(std::clamp(
            (kThigh * kThigh + reach * reach - kShin * kShin) / (2 * kThigh * reach), -1.f, 1.f));
        // The inside angle of the knee, 180 degrees for a straight leg; the bend is what is
        // missing from that. In `stand` the reach is 0.81, which gives a thigh about 9 degrees
        // forward and a knee bent about 18.
        const float atKnee = std::acos(std::clamp(
            (kThigh * kThigh + kShin * kShin - reach * reach) / (2 * kThigh * kShin), -1.f, 1.f));
        const float thighDeg = (toAnkle + atHip) / kRad, kneeDeg = (kPi - atKnee) / kRad;
        bone(thigh, forward(thighDeg));
        bone(shin, knee(kneeDeg));
        // The three turns share the X axis and add up along the leg: -thigh + knee + (thigh -
        // knee) = 0. This holds only while the Hips bone itself is not turned, as in the keys here
        // that use `legsTo`.
        return bone(foot, pitch(thighDeg - kneeDeg));  // flat on the floor
    }
    float time() const { return t_; }
    const Quat& rotation(std::size_t i) const { return r_[i]; }
    BoneSet used() const { return used_; }
    Vec3 hipsOffset() const { return hips_; }

  private:
    float t_;
    std::array<Quat, kHumanBoneCount> r_{};
    BoneSet used_;
    Vec3 hips_{};
};

// Collects the bones set by at least one key and gives each of them a track with an entry for
// every key. A key that leaves such a bone alone writes its rest rotation, so the bone returns to
// rest there instead of holding its previous pose. Keys are stored in the order given, and the
// callers list them by rising time.
ClipPtr clip(std::string name, float length, const std::vector<Key>& keys) {
    auto c = std::make_shared<Clip>();
    c->name = std::move(name);
    c->length = length;
    BoneSet used;
    bool moves = false;
    for (const Key& k : keys) {
        for (std::size_t i = 0; i < kHumanBoneCount; ++i)
            if (k.used().has(boneAt(i))) used.add(boneAt(i));
        // One key with an offset is enough to give all keys a hips entry, zeros included; if none
        // has one, the hips track stays empty.
        moves = moves || !(k.hipsOffset() == Vec3{});
    }
    for (std::size_t i = 0; i < kHumanBoneCount; ++i) {
        if (!used.has(boneAt(i))) continue;
        BoneTrack t{boneAt(i), {}};
        for (const Key& k : keys) t.keys.push_back({k.time(), k.rotation(i)});
        c->tracks.push_back(std::move(t));
    }
    if (moves)
        for (const Key& k : keys) c->hips.push_back({k.time(), k.hipsOffset()});
    return c;
}

// A looping clip that starts and ends on the same key.
ClipPtr loop(std::string name, float length, std::vector<Key> keys) {
    // Needs at least one key. The repeated first pose takes the clip's length as its time, so
    // callers leave the closing key out of their list.
    keys.push_back(keys.front().at(length));
    return clip(std::move(name), length, keys);
}

// --- walking and running ---------------------------------------------------------------------

struct Gait {
    float speed;     // m/s the body moves at
    float period;    // seconds of one cycle (two steps)
    float stance;    // share of the cycle a foot is on the floor
    float hipY;      // hip joints' height at mid-stance
    float bob;       // up and down twice a cycle
    float lift;      // how high the swinging foot comes up
    float lean;      // trunk forward, degrees
    float armSwing;  // degrees either way
    float elbowDeg;
};

// The planted foot moves back under the hips at exactly the body's speed, so at that speed it
// stays put on the floor; the swinging foot comes forward in an arc.
ClipPtr gait(std::string name, const Gait& g) {
    // Sixteen steps make seventeen keys. The phase wraps with `i % kKeys`, so the last key has
    // exactly the first one's pose, while its time, computed from plain `i`, is the full period.
    constexpr int kKeys = 16;
    // For the walk this is 1.5 * 0.6 * 1.0 = 0.9 m, so a foot lands 0.45 m ahead of the hips and
    // leaves the floor 0.45 m behind them.
    const float planted = g.speed * g.stance * g.period;  // how far the body goes over a foot
    std::vector<Key> keys;
    for (int i = 0; i <= kKeys; ++i) {
        const float p = static_cast<float>(i % kKeys) / kKeys;
        auto foot = [&](float phase) {
            const float q = phase - std::floor(phase);
            // Linear on purpose: easing here would make the foot slide at constant body speed. The
            // height is a literal 0, which the hip limit below uses to recognise a planted foot.
            if (q < g.stance) return Vec2{planted / 2 - planted * q / g.stance, 0};
            // u runs from 0 to 1 over the swing. The cosine eases the foot from -planted/2 to
            // +planted/2, joining the stance at both ends, and the sine lifts it highest halfway.
            const float u = (q - g.stance) / (1 - g.stance);
            return Vec2{-planted / 2 + planted * (0.5f - 0.5f * std::cos(kPi * u)),
                        g.lift * std::sin(kPi * u)};
        };
        // The right foot runs half a cycle apart. With a stance share above 0.5, as in the walk,
        // both feet are down for a while; below it, as in the run, there are moments with neither.
        const Vec2 left = foot(p), right = foot(p + 0.5f);
        // Never higher than the planted leg reaches.
        float hip = g.hipY + g.bob * std::cos(4 * kPi * p);
        // Each planted foot limits the hip height by Pythagoras with the leg at 98% of its length,
        // less than the solver's own 99.5%, so the foot is really reached. At phase 0 of the walk
        // the foot is 0.45 m ahead: the wanted 0.885 drops to about 0.07 + 0.666 = 0.736. The
        // inner max keeps the root real when a stride is longer than the leg.
        for (Vec2 f : {left, right})
            if (f.y == 0)
                hip = std::min(
                    hip, kAnkleY + std::sqrt(std::max(
                                       0.f, 0.98f * 0.98f * (kThigh + kShin) * (kThigh + kShin) -
                                                f.x * f.x)));
        const float swing = g.armSwing * std::cos(2 * kPi * p);  // left foot ahead: left arm back
        Key k(g.period * static_cast<float>(i) / kKeys);
        // Spine and chest together make up the full lean and the head takes 70% of it back: for 16
        // degrees, 9.6 + 6.4 - 11.2 leaves 4.8. The chest turns against the spine, bringing
        // forward the shoulder of the arm that swings forward. That arm alone bends more at the
        // elbow: in the walk up to 12 + 18 * 0.4 = 19.2 degrees.
        k.legsTo(hip, left, right)
            .bone(B::Spine, lean(g.lean * 0.6f) * turn(swing * 0.08f))
            .bone(B::Chest, lean(g.lean * 0.4f) * turn(-swing * 0.15f))
            .bone(B::Head, lean(-g.lean * 0.7f))
            .bone(B::LeftUpperArm, tilt(-6) * forward(-swing))
            .bone(B::RightUpperArm, tilt(6) * forward(swing))
            .bone(B::LeftLowerArm, elbow(g.elbowDeg + std::max(0.f, -swing) * 0.4f))
            .bone(B::RightLowerArm, elbow(g.elbowDeg + std::max(0.f, swing) * 0.4f));
        keys.push_back(k);
    }
    return clip(std::move(name), g.period, keys);
}

// --- the rest, key by key ------------------------------------------------------------------

Key stand(float t) {
    // Hips 1 cm below rest, so the knees are not locked. Many clips begin and end on this pose,
    // which lets them follow one another without a jump; changing it changes all of those.
    return Key(t)
        .legsTo(kHipJointY - 0.01f, {0, 0}, {0, 0})
        .arm(Side::Left, {0.08f, -1, 0}, 5)
        .arm(Side::Right, {0.08f, -1, 0}, 5);
}

// The base of the fighting clips. The left foot leads, and the strikes replace only what moves, so
// an arm they don't mention stays up.
Key guard(float t) {
    // Fists up in front of the face, knees soft.
    return Key(t)
        .legsTo(0.84f, {0.12f, 0}, {-0.1f, 0})
        .bone(B::Chest, turn(-10))
        .arm(Side::Left, {0.3f, -0.5f, 0.6f}, 120)
        .arm(Side::Right, {0.35f, -0.7f, 0.4f}, 125);
}

// With hips at 0.56 and feet 0.42 ahead, the solver raises the thighs about 79 degrees and bends
// the knees about 76, close to a chair's right angles.
Key seated(float t) {
    return Key(t)
        .legsTo(0.56f, {0.42f, 0}, {0.42f, 0})
        .bone(B::Spine, lean(-6))
        .arms({0.12f, -1, 0.55f}, 70);
}

// The Hips bone tips the whole figure over, so the legs are posed directly instead of through
// `legsTo`, which counts on upright hips. The offset leaves the hip joints 0.89 - 0.83 = 0.06 m
// above the floor.
Key lyingOnBack(float t) {
    return Key(t)
        .hips({0, -0.83f, 0})
        .bone(B::Hips, lean(-90))
        .bone(B::Head, turn(25))
        .arm(Side::Left, {0.9f, 0.2f, 0.2f}, 15)
        .arm(Side::Right, {1, -0.2f, 0.3f}, 25)
        .bone(B::LeftUpperLeg, forward(8))
        .bone(B::LeftLowerLeg, knee(12));
}

Key lyingOnFront(float t) {
    return Key(t)
        .hips({0, -0.83f, 0})
        .bone(B::Hips, lean(90))
        .bone(B::Head, lean(-30) * turn(-20))
        .arms({0.6f, -0.1f, 0.8f}, 100);
}

}  // namespace

// Gives the 22 single clips, then the two sets of three, 28 in all, as shared pointers to the same
// clips. The list is kept by hand: a clip added to the struct has to be added here as well.
std::vector<ClipPtr> HumanoidClips::all() const {
    std::vector<ClipPtr> out{idle,      walk,          run,        sprint, crouchIdle, crouchWalk,
                             jump,      fall,          land,       roll,   block,      hitLight,
                             hitMedium, hitHeavy,      recoil,     death,  getUpFront, getUpBack,
                             sit,       sitLookAround, sitStretch, serve};
    out.insert(out.end(), blade.begin(), blade.end());
    out.insert(out.end(), fists.begin(), fists.end());
    return out;
}

HumanoidClips makeHumanoidClips() {
    HumanoidClips c;
    c.idle = loop(
        "idle", 3.2f,
        {stand(0), stand(1.6f).bone(B::Chest, lean(-2.5f)).bone(B::Head, lean(2)).hipsY(-0.008f)});
    // The values fill `Gait` in the order of its fields. Stride length follows from speed, stance
    // and period, so changing one of these keeps the planted foot in step with the body.
    c.walk = gait("walk", {kWalkSpeed, 1.0f, 0.6f, 0.87f, 0.015f, 0.09f, 3, 18, 12});
    c.run = gait("run", {kRunSpeed, 0.7f, 0.45f, 0.85f, 0.02f, 0.16f, 8, 30, 70});
    c.sprint = gait("sprint", {kSprintSpeed, 0.62f, 0.36f, 0.83f, 0.025f, 0.28f, 16, 45, 90});
    c.crouchWalk = gait("crouch walk", {kCrouchSpeed, 1.1f, 0.65f, 0.6f, 0.01f, 0.07f, 24, 12, 40});
    // `breath` lowers the hips by that many metres and straightens the chest a little: 0.01 gives
    // 0.54 m and 7.6 degrees. The head leans back 22 against the trunk's 26, so the gaze stays
    // nearly level.
    const auto crouch = [](float t, float breath) {
        return Key(t)
            .legsTo(0.55f - breath, {0.16f, 0}, {-0.06f, 0})
            .bone(B::Spine, lean(18))
            .bone(B::Chest, lean(8 - breath * 40))
            .bone(B::Head, lean(-22))
            .arms({0.25f, -0.6f, 0.7f}, 50);
    };
    c.crouchIdle = loop("crouch idle", 2.4f, {crouch(0, 0), crouch(1.2f, 0.01f)});

    // Crouch, push off, then tuck. The push-off key sets no thigh or shin, so both legs are
    // straight there, with the toes pointing down. The clip ends in the air, not on `stand`.
    c.jump = clip("jump", 0.6f,
                  {stand(0),
                   Key(0.18f)
                       .legsTo(0.66f, {0.05f, 0}, {0.05f, 0})
                       .bone(B::Spine, lean(25))
                       .arms({0.2f, -0.6f, -0.8f}, 10),
                   Key(0.32f)
                       .hipsY(0.04f)
                       .bone(B::Spine, lean(-4))
                       .bone(B::LeftFoot, pitch(40))
                       .bone(B::RightFoot, pitch(40))
                       .arms({0.25f, 1, 0.3f}, 10),
                   Key(0.6f)
                       .hipsY(0.02f)
                       .bone(B::LeftUpperLeg, forward(45))
                       .bone(B::LeftLowerLeg, knee(70))
                       .bone(B::RightUpperLeg, forward(20))
                       .bone(B::RightLowerLeg, knee(50))
                       .arms({0.6f, 0.7f, 0.3f}, 25)});
    // `wave` swings between -10 and 10 and moves the two sides against each other: the left thigh
    // goes from 15 to 35 degrees while the right goes from 20 to 0.
    const auto falling = [](float t, float wave) {
        return Key(t)
            .bone(B::Spine, lean(-6))
            .bone(B::LeftUpperLeg, forward(25 + wave))
            .bone(B::LeftLowerLeg, knee(40))
            .bone(B::RightUpperLeg, forward(10 - wave))
            .bone(B::RightLowerLeg, knee(30 + wave))
            .arm(Side::Left, {1, 0.5f + wave * 0.02f, 0.1f}, 20)
            .arm(Side::Right, {1, 0.5f - wave * 0.02f, 0.1f}, 20);
    };
    c.fall = loop("fall", 0.8f, {falling(0, -10), falling(0.4f, 10)});
    c.land = clip("land", 0.5f,
                  {Key(0).legsTo(0.8f, {0.05f, 0}, {-0.05f, 0}).arms({0.8f, 0.3f, 0.3f}, 20),
                   Key(0.1f)
                       .legsTo(0.6f, {0.12f, 0}, {-0.08f, 0})
                       .bone(B::Spine, lean(30))
                       .bone(B::Head, lean(-25))
                       .arms({0.3f, -0.6f, 0.8f}, 30),
                   stand(0.5f)});
    // Tucked, the whole body turns once over its hips, and comes up standing.
    const auto tucked = [](float t, float over, float drop) {
        // The forward shift is 0.25 * sin(over / 2): about 0.10 m at 45 degrees, 0.23 at 135 and
        // 225, and 0.10 again at 315. It comes back to zero over the full turn, so the clip itself
        // carries the body nowhere.
        return Key(t)
            .hips({0, -drop, 0.25f * std::sin(over * kRad / 2)})
            .bone(B::Hips, lean(over))
            .bone(B::Spine, lean(25))
            .bone(B::Head, lean(35))
            .bone(B::LeftUpperLeg, forward(110))
            .bone(B::LeftLowerLeg, knee(130))
            .bone(B::RightUpperLeg, forward(105))
            .bone(B::RightLowerLeg, knee(130))
            .arms({0.3f, -0.2f, 1}, 100);
    };
    // The turn advances 90 degrees between tucked keys, so the short way from one to the next is
    // also the forward way; a gap above 180 would reverse it. The last key but one leaves the hips
    // at rest, which equals 360 degrees and closes the turn from 315.
    c.roll = clip(
        "roll", 0.9f,
        {stand(0), tucked(0.15f, 45, 0.45f), tucked(0.35f, 135, 0.6f), tucked(0.52f, 225, 0.6f),
         tucked(0.68f, 315, 0.45f),
         Key(0.8f).legsTo(0.62f, {0.1f, 0}, {-0.05f, 0}).bone(B::Spine, lean(30)), stand(0.9f)});

    // The blade in the right hand: a slash from the right, a backhand, an overhead chop.
    const auto bladeSwing = [](std::string name, float length, Vec3 from, float twistFrom, Vec3 to,
                               float twistTo, float leanTo) {
        // Wind-up at 30% of the length, strike at 50%, follow-through at 70%, then guard again; a
        // 0.8 s slash crosses from 0.24 to 0.4 s. Only the strike key steps into a lunge, its
        // `legsTo` replacing the guard's feet. The follow-through lowers the arm by 0.3 and keeps
        // 80% of the twist.
        return clip(std::move(name), length,
                    {guard(0),
                     guard(length * 0.3f)
                         .bone(B::Chest, turn(twistFrom))
                         .arm(Side::Right, from, 60)
                         .bone(B::RightHand, tilt(-30)),
                     guard(length * 0.5f)
                         .bone(B::Spine, lean(leanTo))
                         .bone(B::Chest, turn(twistTo))
                         .arm(Side::Right, to, 5)
                         .bone(B::RightHand, tilt(20))
                         .legsTo(0.8f, {0.28f, 0}, {-0.15f, 0}),
                     guard(length * 0.7f)
                         .bone(B::Chest, turn(twistTo * 0.8f))
                         .arm(Side::Right, to + Vec3{0, -0.3f, 0}, 15),
                     guard(length)});
    };
    c.blade = {bladeSwing("slash", 0.8f, {1, 1, 0.2f}, 35, {-0.6f, -0.1f, 1}, -35, 10),
               bladeSwing("backhand", 0.8f, {-0.9f, 0.5f, 0.5f}, -40, {1, 0, 0.6f}, 35, 5),
               bladeSwing("chop", 1.0f, {0.15f, 1, -0.35f}, 5, {0.05f, -0.45f, 1}, 0, 28)};
    const auto punch = [](std::string name, float length, Side s, Vec3 reach, float elbowAt,
                          float twist) {
        // The arm is fully out at 35% of the length and still out at 55%, with the elbow 20
        // degrees more bent and the twist at 70%, before it returns to guard.
        return clip(
            std::move(name), length,
            {guard(0),
             guard(length * 0.35f)
                 .bone(B::Chest, turn(twist))
                 .bone(B::Spine, lean(8))
                 .arm(s, reach, elbowAt),
             guard(length * 0.55f).bone(B::Chest, turn(twist * 0.7f)).arm(s, reach, elbowAt + 20),
             guard(length)});
    };
    // The twist brings the striking shoulder forward: to the right (positive) for the left-handed
    // jab, to the left for the two right-handed blows. The hook keeps its elbow at 95 degrees.
    c.fists = {punch("jab", 0.5f, Side::Left, {0.15f, 0.1f, 1}, 0, 10),
               punch("cross", 0.6f, Side::Right, {-0.1f, 0.1f, 1}, 0, -30),
               punch("hook", 0.7f, Side::Right, {-0.2f, 0.05f, 0.7f}, 95, -45)};
    const auto blocking = [](float t, float breath) {
        return Key(t)
            .legsTo(0.83f - breath, {0.15f, 0}, {-0.12f, 0})
            .bone(B::Spine, lean(6))
            .arm(Side::Left, {0.35f, 0.1f, 1}, 95)
            .bone(B::LeftHand, turn(-20))
            .arm(Side::Right, {0.3f, -0.6f, 0.5f}, 70);
    };
    c.block = loop("block", 1.2f, {blocking(0, 0), blocking(0.6f, 0.01f)});

    // Hit from the front: a flinch, a stagger, a blow that nearly knocks them down.
    c.hitLight = clip(
        "hit light", 0.35f,
        {stand(0), stand(0.08f).bone(B::Chest, lean(-8)).bone(B::Head, lean(-18)), stand(0.35f)});
    // Feet are placed relative to the hips, so `hipsZ` shifts them too: with -0.1 they land at
    // -0.05 and -0.3 m from the origin, a step back rather than a lean.
    c.hitMedium = clip("hit medium", 0.6f,
                       {stand(0),
                        Key(0.12f)
                            .legsTo(0.85f, {0.05f, 0}, {-0.2f, 0})
                            .hipsZ(-0.1f)
                            .bone(B::Spine, lean(-12))
                            .bone(B::Chest, lean(-18) * turn(10))
                            .bone(B::Head, lean(-15))
                            .arms({0.6f, -0.3f, 0.6f}, 30),
                        stand(0.6f)});
    // The body is thrown back at 0.15 s, then doubles forward at 0.5 s as the spine goes from -22
    // to 20 degrees. The second key sets no z offset, so the hips are back over the origin by
    // then.
    c.hitHeavy = clip("hit heavy", 1.0f,
                      {stand(0),
                       Key(0.15f)
                           .legsTo(0.78f, {0.1f, 0}, {-0.3f, 0})
                           .hipsZ(-0.25f)
                           .bone(B::Spine, lean(-22))
                           .bone(B::Chest, lean(-30))
                           .bone(B::Head, lean(-25))
                           .arms({0.8f, 0.6f, 0.2f}, 20),
                       Key(0.5f)
                           .legsTo(0.74f, {0.15f, 0}, {-0.2f, 0})
                           .bone(B::Spine, lean(20))
                           .bone(B::Head, lean(-10))
                           .arms({0.3f, -0.7f, 0.5f}, 30),
                       stand(1.0f)});
    // The blade bounced off something: the arm thrown back, the body rocked.
    c.recoil = clip("recoil", 0.5f,
                    {guard(0).arm(Side::Right, {0, 0, 1}, 5),
                     guard(0.12f)
                         .bone(B::Spine, lean(-10))
                         .bone(B::Chest, turn(25))
                         .arm(Side::Right, {0.5f, 0.8f, -0.3f}, 40)
                         .hipsZ(-0.08f),
                     guard(0.5f)});
    // Knees give way, the body tips halfway back, then lies flat. The final pose is given twice,
    // so it stays still for the last 0.25 s, and it is the same pose `getUpBack` starts from.
    c.death = clip("death", 1.5f,
                   {stand(0),
                    Key(0.3f)
                        .legsTo(0.68f, {0.1f, 0}, {0, 0})
                        .bone(B::Spine, lean(15))
                        .bone(B::Head, lean(30))
                        .arms({0.2f, -1, 0.3f}, 20),
                    Key(0.8f)
                        .hips({0, -0.5f, -0.1f})
                        .bone(B::Hips, lean(-45))
                        .bone(B::LeftUpperLeg, forward(50))
                        .bone(B::LeftLowerLeg, knee(60))
                        .bone(B::RightUpperLeg, forward(40))
                        .bone(B::RightLowerLeg, knee(40))
                        .arms({0.7f, 0.2f, 0.4f}, 30),
                    lyingOnBack(1.25f), lyingOnBack(1.5f)});
    // After the first key nothing turns the Hips bone, so the trunk comes upright within half a
    // second and the legs are swung forward instead. From 1.45 s the feet are on the floor and
    // `legsTo` takes over again.
    c.getUpBack = clip("get up back", 2.0f,
                       {lyingOnBack(0),
                        Key(0.5f)  // sitting up on the floor, hands behind
                            .hips({0, -0.8f, 0})
                            .bone(B::Spine, lean(25))
                            .bone(B::LeftUpperLeg, forward(85))
                            .bone(B::RightUpperLeg, forward(85))
                            .bone(B::LeftLowerLeg, knee(10))
                            .bone(B::RightLowerLeg, knee(10))
                            .arms({0.35f, -1, -0.6f}, 5),
                        Key(1.0f)
                            .hips({0, -0.74f, 0.1f})
                            .bone(B::Spine, lean(40))
                            .bone(B::LeftUpperLeg, forward(120))
                            .bone(B::RightUpperLeg, forward(110))
                            .bone(B::LeftLowerLeg, knee(140))
                            .bone(B::RightLowerLeg, knee(130))
                            .arms({0.5f, -1, -0.3f}, 5),
                        Key(1.45f)
                            .legsTo(0.5f, {0.05f, 0}, {0.1f, 0})
                            .bone(B::Spine, lean(40))
                            .bone(B::Head, lean(-30))
                            .arms({0.2f, -1, 0.6f}, 20),
                        stand(2.0f)});
    // These hip heights are worked out by hand. Kneeling, 0.89 - 0.43 = 0.46 m less the 0.41 m
    // thigh puts the knees 0.05 m above the floor, so a change to an offset has to keep the knees
    // or feet there.
    c.getUpFront = clip("get up front", 2.0f,
                        {lyingOnFront(0),
                         Key(0.5f)  // pushing up on the hands
                             .hips({0, -0.7f, 0})
                             .bone(B::Hips, lean(65))
                             .bone(B::Head, lean(-40))
                             .bone(B::LeftLowerLeg, knee(30))
                             .bone(B::RightLowerLeg, knee(30))
                             .arms({0.2f, -0.9f, -0.3f}, 0),
                         Key(1.0f)  // kneeling upright
                             .hips({0, -0.43f, 0})
                             .bone(B::LeftLowerLeg, knee(90))
                             .bone(B::RightLowerLeg, knee(90))
                             .bone(B::LeftFoot, pitch(30))
                             .bone(B::RightFoot, pitch(30))
                             .bone(B::Spine, lean(10))
                             .arms({0.2f, -1, 0.3f}, 20),
                         Key(1.45f)  // one foot forward
                             .hips({0, -0.38f, 0})
                             .bone(B::LeftUpperLeg, forward(90))
                             .bone(B::LeftLowerLeg, knee(90))
                             .bone(B::RightLowerLeg, knee(95))
                             .bone(B::RightFoot, pitch(30))
                             .bone(B::Spine, lean(25))
                             .arm(Side::Left, {0.1f, -1, 0.8f}, 40)
                             .arm(Side::Right, {0.1f, -1, 0.3f}, 20),
                         stand(2.0f)});

    // In a seat: breathing, a look round the cabin, a stretch.
    c.sit = loop("sit", 4.0f,
                 {seated(0), seated(2.0f).bone(B::Chest, lean(-2)).bone(B::Head, lean(3))});
    // Begins and ends on the pose that `sit` starts from. The equal keys at 0.8 and 1.3 s hold the
    // look to the left, where chest and head add up to 62 degrees, before the sweep to the right.
    c.sitLookAround = clip(
        "sit look around", 3.2f,
        {seated(0), seated(0.8f).bone(B::Chest, turn(-12)).bone(B::Head, turn(-50)),
         seated(1.3f).bone(B::Chest, turn(-12)).bone(B::Head, turn(-50)),
         seated(2.2f).bone(B::Chest, turn(10)).bone(B::Head, turn(45) * lean(8)), seated(3.2f)});
    // Replaces the seated spine and arms and adds the head, but keeps the seated legs and hips, so
    // the figure stays in its seat.
    const auto stretched = [](float t) {
        return seated(t)
            .bone(B::Spine, lean(-12))
            .bone(B::Head, lean(-15))
            .arms({0.3f, 1, 0.15f}, 25);
    };
    // The same stretched pose at 1.1 and 1.9 s holds it for 0.8 s.
    c.sitStretch =
        clip("sit stretch", 3.2f, {seated(0), stretched(1.1f), stretched(1.9f), seated(3.2f)});
    // Holding something out on the open hand, with a little bow.
    c.serve = clip("serve", 1.4f,
                   {stand(0),
                    stand(0.45f)
                        .bone(B::Spine, lean(8))
                        .bone(B::Head, lean(10))
                        .arm(Side::Right, {0.15f, -0.15f, 1}, 15)
                        .bone(B::RightHand, Quat::axisAngle({0, 1, 0}, -kPi / 2)),
                    stand(0.95f)
                        .bone(B::Spine, lean(8))
                        .bone(B::Head, lean(10))
                        .arm(Side::Right, {0.15f, -0.15f, 1}, 15)
                        .bone(B::RightHand, Quat::axisAngle({0, 1, 0}, -kPi / 2)),
                    stand(1.4f)});
    return c;
}

}  // namespace aisle
