#include "character/third_person_camera.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "character/facing.h"
#include "character/player_body.h"
#include "platform/anim/clip.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/render.h"
#include "platform/ui/ui_system.h"

namespace aisle {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegrees = 180 / kPi;
constexpr float kObstacleMargin = 0.05f;
constexpr int kObstacleTries = 3;

// Eases `from` towards `to` by the share a rate takes in dt, wrapping round the circle.
float easeAngle(float from, float to, float rate, float dt) {
    return wrapAngle(from + wrapAngle(to - from) * (1 - std::exp(-rate * dt)));
}

// The rotation that looks along `dir` with no roll.
Quat lookAlong(Vec3 dir, float fallbackYaw) {
    const Vec3 f = dir.normalized();
    if (f == Vec3{}) return Quat::axisAngle({0, 1, 0}, fallbackYaw);
    const float yaw = std::atan2(f.x, f.z);
    const float pitch = -std::asin(std::clamp(f.y, -1.f, 1.f));
    return Quat::euler(pitch * kDegrees, yaw * kDegrees, 0);
}

float flatYaw(Vec3 v, float fallback) {
    return Vec3{v.x, 0, v.z}.length() > 1e-4f ? std::atan2(v.x, v.z) : fallback;
}

}  // namespace

void ThirdPersonCamera::bind(Ops<ThirdPersonCamera>& ops) {
    ops.add("SetTargetLockOn", &ThirdPersonCamera::SetTargetLockOn);
    ops.add("ClearTargetLockOn", &ThirdPersonCamera::ClearTargetLockOn);
    ops.add("Zoom", &ThirdPersonCamera::Zoom);
}

void ThirdPersonCamera::start() {
    if (!object().get<Camera>()) object().add<Camera>();
    findTarget();
}

const TPCameraListData& ThirdPersonCamera::stateList() const {
    static const TPCameraListData kDefaults;  // immutable, so every engine may share it
    const TPCameraListData* list = CameraStateList.get();
    return list && !list->tpCameraStates.empty() ? *list : kDefaults;
}

const TPCameraState& ThirdPersonCamera::currentState() const {
    const TPCameraListData& list = stateList();
    if (const TPCameraState* s = list.state(currentStateName)) return *s;
    return list.tpCameraStates.front();
}

float ThirdPersonCamera::horizontalAngle() const {
    return yaw_ * kDegrees;
}

float ThirdPersonCamera::verticalAngle() const {
    return pitch_ * kDegrees;
}

SceneObject* ThirdPersonCamera::findTarget() {
    if (SceneObject* t = target.get()) return t;
    SceneObject* found = nullptr;
    SceneObject* body = nullptr;
    engine().forEachObject([&](SceneObject& o) {
        if (found || !o.activeInHierarchy()) return;
        if (o.get<CameraStateSource>()) found = &o;
        if (PlayerBody* p = o.get<PlayerBody>(); !body && p && p->enabled()) body = &o;
    });
    if (!found) found = body;
    if (found) target = found->ref();
    return found;
}

void ThirdPersonCamera::ChangeState(const std::string& state, const std::string& point,
                                    bool smooth) {
    const TPCameraState* s = stateList().state(state);
    if (!s) {
        // Said once per name: a source asks again every frame.
        if (unknownName_ != state)
            engine().log().warning("No camera state named \"" + state + "\"; keeping \"" +
                                   currentStateName + "\"");
        unknownName_ = state;
        return;
    }
    unknownName_.clear();
    if (s->Name == currentStateName && point == pointName_) return;
    const bool newState = s->Name != currentStateName;
    currentStateName = s->Name;
    pointName_ = point;
    if (newState) distance_ = s->defaultDistance;
    easing_ = smooth && placed_;
    snapAim_ = !smooth;
    easeRate_ = s->smoothFollow;
}

void ThirdPersonCamera::SetTargetLockOn(ObjectRef lockTarget) {
    lock_ = lockTarget;
}

void ThirdPersonCamera::ClearTargetLockOn() {
    lock_ = {};
}

void ThirdPersonCamera::Zoom(float steps) {
    const TPCameraState& s = currentState();
    if (!s.useZoom || !finite(steps)) return;
    distance_ = std::clamp(distance_ - steps * zoomStep, s.minDistance, s.maxDistance);
}

void ThirdPersonCamera::followSource(const SceneObject& t) {
    const CameraStateSource* source = t.get<CameraStateSource>();
    if (!source) return;
    const CameraStateChoice c = source->cameraStateChoice();
    if (c.state == currentStateName && c.point == pointName_) return;
    ChangeState(c.state, c.point, c.smooth);
}

Vec2 ThirdPersonCamera::dragDelta() {
    const Input* in = engine().subsystem<Input>();
    if (!in) return {};
    const Ui* ui = engine().subsystem<Ui>();
    const auto& held = in->pointersHeld();
    auto isHeld = [&](int id) {
        return std::any_of(held.begin(), held.end(), [&](const auto& p) { return p.first == id; });
    };
    // The finger that drags the view keeps it until it lifts, whatever the others do.
    if (dragId_ >= 0 && !isHeld(dragId_)) dragId_ = -1;
    Vec2 delta{};
    for (const auto& [id, at] : held) {
        if (id == dragId_) {
            delta = at - dragLast_;
            dragLast_ = at;
            continue;
        }
        // A press that lands on a button, the stick or a panel is theirs, also when it slides
        // off it; one on the open view drags the view.
        const bool fresh = std::find(wasDown_.begin(), wasDown_.end(), id) == wasDown_.end();
        if (fresh && dragId_ < 0 && !(ui && ui->hitTest(at).element)) {
            dragId_ = id;
            dragLast_ = at;
        }
    }
    wasDown_.clear();
    for (const auto& p : held) wasDown_.push_back(p.first);
    return delta;
}

void ThirdPersonCamera::clampAngles(const TPCameraState& s) {
    pitch_ = std::clamp(pitch_, s.yMinLimit / kDegrees, s.yMaxLimit / kDegrees);
    if (s.xMaxLimit - s.xMinLimit < 360)
        yaw_ = std::clamp(yaw_, s.xMinLimit / kDegrees, s.xMaxLimit / kDegrees);
    distance_ = std::clamp(distance_, s.minDistance, s.maxDistance);
}

void ThirdPersonCamera::turnByInput(const TPCameraState& s, float dt) {
    if (!lookInput || s.cameraMode != TPCameraMode::FreeDirectional) return;
    const Input* in = engine().subsystem<Input>();
    if (!in) return;
    const Vec2 stick = in->look();
    const Vec2 drag = dragDelta();
    const float round = stick.x * lookSpeed * dt + drag.x * dragDegrees;
    // Up on the stick, or dragging up, looks up: the camera goes down.
    const float up = stick.y * lookSpeed * dt + drag.y * dragDegrees;
    if (round == 0 && up == 0) return;
    yaw_ = wrapAngle(yaw_ + round / kDegrees);
    pitch_ -= up / kDegrees;
    sinceLook_ = 0;
}

void ThirdPersonCamera::lateUpdate() {
    SceneObject* t = findTarget();
    if (!t) return;
    followSource(*t);
    const TPCameraState& s = currentState();
    const float dt = static_cast<float>(engine().time().deltaTime);

    Vec3 look = t->position() + Vec3{0, s.height, 0};
    const SceneObject* locked = lock_.get();
    if (locked && !locked->activeInHierarchy()) locked = nullptr;
    // Locked on: aim between the two and look from behind the player towards the target.
    if (locked) look += (locked->position() + Vec3{0, s.height, 0} - look) * lockOnAim;

    if (!placed_ || snapAim_) {
        pivot_ = look;
        snapAim_ = false;
    }
    if (!placed_) {
        yaw_ = flatYaw(t->forward(), yaw_);
        pitch_ = startAngle / kDegrees;
        distance_ = s.defaultDistance;
    } else {
        // Frame-rate independent easing in scaled time: a paused game holds the camera still.
        pivot_ += (look - pivot_) * (1 - std::exp(-s.smoothFollow * dt));
        sinceLook_ += dt;
        if (locked) {
            yaw_ = easeAngle(yaw_, flatYaw(locked->position() - t->position(), yaw_),
                             lockOnSharpness, dt);
        } else {
            turnByInput(s, dt);
            if (autoTurn > 0 && sinceLook_ >= kLookPause &&
                s.cameraMode == TPCameraMode::FreeDirectional)
                yaw_ = easeAngle(yaw_, flatYaw(t->forward(), yaw_), autoTurn, dt);
        }
    }
    if (s.cameraMode == TPCameraMode::FixedAngle) {
        yaw_ = s.fixedAngle.x / kDegrees;
        pitch_ = s.fixedAngle.y / kDegrees;
    }
    clampAngles(s);

    const LookPoint* point = nullptr;
    if (s.cameraMode == TPCameraMode::FixedPoint) {
        point = s.lookPoint(pointName_);
        if (!point && !s.lookPoints.empty()) point = &s.lookPoints.front();
    }
    const Pose want = point ? pointPose(*point) : orbitPose(*t, s);
    if (!placed_ || !easing_) {
        pose_ = want;
    } else {
        const float k = 1 - std::exp(-easeRate_ * dt);
        pose_.position += (want.position - pose_.position) * k;
        pose_.rotation = slerp(pose_.rotation, want.rotation, k);
        const float dot =
            std::abs(pose_.rotation.w * want.rotation.w + pose_.rotation.x * want.rotation.x +
                     pose_.rotation.y * want.rotation.y + pose_.rotation.z * want.rotation.z);
        if ((want.position - pose_.position).length() < 0.005f && dot > 0.99999f) {
            pose_ = want;
            easing_ = false;
        }
    }
    placed_ = true;
    object().setPosition(pose_.position);
    object().setRotation(pose_.rotation);
}

ThirdPersonCamera::Pose ThirdPersonCamera::pointPose(const LookPoint& p) const {
    if (p.freeRotation) return {p.positionPoint, lookAlong(pivot_ - p.positionPoint, yaw_)};
    return {p.positionPoint, Quat::euler(p.eulerAngle.x, p.eulerAngle.y, p.eulerAngle.z)};
}

ThirdPersonCamera::Pose ThirdPersonCamera::orbitPose(const SceneObject& t, const TPCameraState& s) {
    // `forward` -1 sits the whole distance behind the aim; `right` moves it over a shoulder.
    const float reachBack = -s.forward * distance_;
    const float run = reachBack * std::cos(pitch_);
    const float rise = reachBack * std::sin(pitch_);
    const Vec3 back = Vec3{-std::sin(yaw_), 0, -std::cos(yaw_)} * run;
    const Vec3 side = Vec3{std::cos(yaw_), 0, -std::sin(yaw_)} * s.right;
    const Vec3 up{0, rise, 0};
    // The obstruction test sweeps from `cullingHeight` above her feet rather than from the aim.
    const Vec3 lift{0, s.cullingHeight - s.height, 0};
    // Something between her and the camera brings the camera nearer behind, at its full height
    // when it looks down on her: sliding down the slanted line would sink it among the seat
    // backs, and the steeper view from above clears the next obstacle more often. A camera
    // below the aim comes in along the line. A few tries settle it.
    float keep = 1;
    auto lifted = [&](float k) { return rise > 0 ? up : up * k; };
    if (cullingLayer != 0 && run > 0)
        if (Physics* physics = engine().subsystem<Physics>())
            for (int attempt = 0; attempt < kObstacleTries && keep > 0; ++attempt) {
                const Vec3 offset = lifted(keep) + back * keep + side - lift;
                const float reach = offset.length();
                if (reach <= 0) break;
                auto hit =
                    physics->sphereCast(pivot_ + lift, clipRadius, offset, reach, cullingLayer,
                                        QueryTriggers::Ignore, t.get<Rigidbody>());
                if (!hit) break;
                // The eased aim may trail the player through a turn: its own body is no wall.
                const SceneObject* h = hit->object.get();
                if (h && (h == &t || t.isAncestorOf(*h) || hit->body == t.ref())) break;
                const float clear = std::max(0.f, hit->distance - kObstacleMargin) / reach;
                keep *= clear;
            }
    if (run > 0) keep = std::max(keep, std::min(1.f, s.cullingMinDist / run));
    const Vec3 at = pivot_ + lifted(keep) + back * keep + side;
    Quat rotation = lookAlong(pivot_ + side - at, yaw_);
    if (s.rotationOffSet != Vec3{})
        rotation =
            rotation * Quat::euler(s.rotationOffSet.x, s.rotationOffSet.y, s.rotationOffSet.z);
    return {at, rotation};
}

void followFromBehind(ThirdPersonCamera& camera, float aimHeight, float back, float rise) {
    auto list = std::make_shared<TPCameraListData>();
    list->Name = "Follow";
    TPCameraState& s = list->tpCameraStates.front();
    s.height = aimHeight;
    s.defaultDistance = std::hypot(back, rise);
    s.minDistance = s.maxDistance = s.defaultDistance;
    s.right = 0;
    s.smoothFollow = 6;
    s.cullingHeight = aimHeight;
    s.cullingMinDist = 0;  // in front of a seat back, however near
    camera.CameraStateList = std::move(list);
    camera.startAngle = std::atan2(rise, back) * kDegrees;
    camera.lookInput = false;
    camera.autoTurn = 3;
}

}  // namespace aisle
