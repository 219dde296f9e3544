#include "character/player_body.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"

namespace aisle {

namespace {

constexpr std::size_t kHistory = 64;
constexpr float kPi = std::numbers::pi_v<float>;

float wrapAngle(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

}  // namespace

PlayerBody::Basis PlayerBody::cameraBasis() const {
    if (moveSpace != MoveSpace::Camera) return {};
    const SceneObject* cam = camera.get();
    if (!cam) return {};
    const Vec3 f = cam->forward();
    const Vec3 flat{f.x, 0, f.z};
    if (flat.length() < 1e-4f) return {};  // looking straight down: keep the world's
    const Vec3 forward = flat.normalized();
    return {forward, {forward.z, 0, -forward.x}};
}

bool PlayerBody::keepsHeld(Vec2 axis) const {
    if (!held_ || axis.length() < kDeadZone) return false;
    const float cosine =
        (axis.x * heldAxis_.x + axis.y * heldAxis_.y) / (axis.length() * heldAxis_.length());
    return cosine >= std::cos(kRelatchDegrees * kPi / 180);
}

PlayerBody::Basis PlayerBody::basisFor(Vec2 axis) const {
    return keepsHeld(axis) ? basis_ : cameraBasis();
}

Vec3 PlayerBody::moveDirection(Vec2 axis) const {
    if (axis.length() > 1) axis = axis * (1 / axis.length());
    const Basis b = basisFor(axis);
    return b.right * axis.x + b.forward * axis.y;
}

Vec2 PlayerBody::axisToward(Vec3 direction) const {
    Vec3 d{direction.x, 0, direction.z};
    if (d.length() > 1) d = d.normalized();
    // In the held basis when the axis that gives stays close enough to keep it, else in the
    // camera's view, which the next step will then take.
    const Vec2 held{d.dot(basis_.right), d.dot(basis_.forward)};
    if (keepsHeld(held)) return held;
    const Basis b = cameraBasis();
    return {d.dot(b.right), d.dot(b.forward)};
}

void PlayerBody::start() {
    SceneObject& o = object();
    Rigidbody* rb = o.get<Rigidbody>();
    if (!rb) {
        rb = &o.add<Rigidbody>();
        rb->mass = mass;
        rb->friction = 0;  // slides along walls instead of sticking to them
    }
    rb->freezeRotation = true;  // it must never tip over
    if (!o.get<Collider>()) o.add<CapsuleCollider>(radius, height, Vec3{0, height / 2, 0});
    body_ = rb->refAs<Rigidbody>();
    start_ = o.position();
}

void PlayerBody::fixedUpdate() {
    Rigidbody* rb = body_.get();
    if (!rb) return;
    const Input* input = engine().subsystem<Input>();
    const Vec2 axis = input ? input->movement() : Vec2{};
    const Vec3 dir = moveDirection(axis);
    if (!keepsHeld(axis)) {
        held_ = axis.length() >= kDeadZone;
        heldAxis_ = axis;
        basis_ = cameraBasis();
    }
    const Vec3 v = rb->velocity();
    rb->setVelocity({dir.x * walkSpeed, v.y, dir.z * walkSpeed});
    if (dir.length() < 0.05f) return;

    // Turn towards the walking direction at turnSpeed.
    SceneObject& o = object();
    const Vec3 f = o.forward();
    const float current = std::atan2(f.x, f.z);
    const float delta = wrapAngle(std::atan2(dir.x, dir.z) - current);
    if (std::fabs(delta) < 1e-4f) return;
    const float most = turnSpeed * kPi / 180 * static_cast<float>(engine().time().fixedDeltaTime);
    o.setRotation(Quat::axisAngle({0, 1, 0}, current + std::clamp(delta, -most, most)));
}

bool PlayerBody::matches(const ObjectRef& seen, const ObjectRef& wanted) const {
    if (seen == wanted) return true;
    const SceneObject* s = seen.get();
    const SceneObject* w = wanted.get();
    return s && w && w->isAncestorOf(*s);
}

bool PlayerBody::isTouching(const ObjectRef& other) const {
    return std::any_of(touching_.begin(), touching_.end(),
                       [&](const auto& t) { return t.second > 0 && matches(t.first, other); });
}

bool PlayerBody::touchedSince(std::uint64_t count, const ObjectRef& other) const {
    return std::any_of(history_.begin(), history_.end(), [&](const Touch& t) {
        return t.serial > count && (matches(t.other, other) || (t.body && t.body == other));
    });
}

void PlayerBody::onCollisionEnter(const Collision& contact) {
    SceneObject* other = contact.other.get();
    if (!other) return;
    engine().trace().event("contact", {{"a", object().path()}, {"b", other->path()}});
    remember(contact.other, contact.otherBody);
    auto it = std::find_if(touching_.begin(), touching_.end(),
                           [&](const auto& t) { return t.first == contact.other; });
    if (it == touching_.end()) {
        std::erase_if(touching_, [](const auto& t) { return !t.first; });
        touching_.emplace_back(contact.other, 1);
    } else {
        ++it->second;
    }
}

void PlayerBody::onTriggerEnter(SceneObject& other) {
    engine().trace().event("trigger", {{"a", object().path()}, {"b", other.path()}});
    remember(other.ref(), {});
}

void PlayerBody::remember(const ObjectRef& other, const ObjectRef& body) {
    ++contacts_;
    history_.push_back({contacts_, other, body});
    if (history_.size() > kHistory) history_.erase(history_.begin());
}

void PlayerBody::onCollisionExit(SceneObject& other) {
    const ObjectRef r = other.ref();
    auto it = std::find_if(touching_.begin(), touching_.end(),
                           [&](const auto& t) { return t.first == r; });
    if (it != touching_.end() && --it->second <= 0) touching_.erase(it);
}

}  // namespace aisle
