/*
 * Drives a rigid body from the movement axis at each fixed step and keeps two records of what it
 * meets. Collision enters and exits keep a count per object for what is touched now, while enters
 * and trigger entries also go into a numbered history for what was touched since a given count.
 * Both queries go through the same matching rule, so touching a child answers for its ancestor.
 */
#include "character/player_body.h"

#include <algorithm>
#include <cmath>

#include "character/facing.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"

namespace aisle {

namespace {

constexpr std::size_t kHistory = 64;

}  // namespace

const SceneObject* PlayerBody::view() const {
    return moveSpace == MoveSpace::Camera ? camera.get() : nullptr;
}

Vec3 PlayerBody::moveDirection(Vec2 axis) const {
    return axis_.direction(axis, view());
}

Vec2 PlayerBody::axisToward(Vec3 direction) const {
    return axis_.axisToward(direction, view());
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
    // The capsule's centre is lifted by half its height, 0.9 for the default 1.8, because the
    // origin is at the feet.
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
    axis_.step(axis, view());
    const Vec3 v = rb->velocity();
    // Only the horizontal velocity is replaced; keeping v.y lets falling go on undisturbed.
    rb->setVelocity({dir.x * walkSpeed, v.y, dir.z * walkSpeed});
    // So small a push gives no dependable heading, so the body keeps facing as it did.
    if (dir.length() < 0.05f) return;

    turnToward(object(), dir, turnSpeed, static_cast<float>(engine().time().fixedDeltaTime));
}

bool PlayerBody::matches(const ObjectRef& seen, const ObjectRef& wanted) const {
    if (seen == wanted) return true;
    const SceneObject* s = seen.get();
    const SceneObject* w = wanted.get();
    // This works one way only: a touched child matches its wanted ancestor, but a touched parent
    // does not match a wanted child.
    return s && w && w->isAncestorOf(*s);
}

bool PlayerBody::isTouching(const ObjectRef& other) const {
    return std::any_of(touching_.begin(), touching_.end(),
                       [&](const auto& t) { return t.second > 0 && matches(t.first, other); });
}

bool PlayerBody::touchedSince(std::uint64_t count, const ObjectRef& other) const {
    return std::any_of(history_.begin(), history_.end(), [&](const Touch& t) {
        // Serials start at 1, so with a count of 5 taken earlier, the contact numbered 6 is the
        // first that qualifies.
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
        // Entries whose object is gone are swept out before a new one is added, so they cannot
        // pile up.
        std::erase_if(touching_, [](const auto& t) { return !t.first; });
        touching_.emplace_back(contact.other, 1);
    } else {
        // An object may touch with several colliders; two enters need two exits before it stops
        // counting as touched.
        ++it->second;
    }
}

void PlayerBody::onTriggerEnter(SceneObject& other) {
    engine().trace().event("trigger", {{"a", object().path()}, {"b", other.path()}});
    // Triggers enter the history alone, so touchedSince sees them and isTouching does not.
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
