/*
 * Turns trigger reports into two frame-by-frame sequences, opening and closing, that move one
 * shared angle and pass it to the pivot. Enter and exit keep the count of who is inside, stay
 * picks the swing side and starts an opening, and exit or a finished opening starts a closing. The
 * flags tie them together: stay raises stop to interrupt a closing that is already moving, and the
 * closing sequence clears it when it next wakes.
 */
#include "world/simple_door.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/nav/navigation.h"

namespace aisle {

namespace {
// Clears a flag when the sequence that set it ends, also when it is killed with its owner.
struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
    // A copy's destructor would clear the flag while the sequence is still running.
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};
}  // namespace

void SimpleDoor::bind(Ops<SimpleDoor>& ops) {
    ops.field("isOpen", &SimpleDoor::isOpen);
    ops.field("isInTransition", &SimpleDoor::isInTransition);
    ops.field("angleOfOpen", &SimpleDoor::angleOfOpen);
    ops.field("angle", &SimpleDoor::angle);
}

void SimpleDoor::start() {
    if (!pivot.get()) {
        setEnabled(false);
        return;
    }
    if (NavObstacle* o = object().getInChildren<NavObstacle>(true)) {
        navMeshObstacle = o->refAs<NavObstacle>();
        o->setEnabled(false);  // it carves while on
    }
    // Without a known sound creaker_ stays empty, and creak() then does nothing.
    if (!creakSound.empty() && engine().assets().sounds.contains(creakSound)) {
        AudioSource* source = object().get<AudioSource>();
        if (!source) source = &object().add<AudioSource>();
        creaker_ = source->refAs<AudioSource>();
    }
}

void SimpleDoor::creak() {
    if (AudioSource* source = creaker_.get()) source->playOneShot(creakSound);
}

bool SimpleDoor::operatedBy(const SceneObject& o) const {
    return std::find(tagsToOpen.begin(), tagsToOpen.end(), o.tag()) != tagsToOpen.end();
}

void SimpleDoor::onTriggerEnter(SceneObject& other) {
    // Everyone, tagged or not: a tag may change while they stand there.
    const ObjectRef r = other.ref();
    // The count is per collider: an object with two colliders inside has 2, and still counts as
    // inside after one of them leaves.
    auto it =
        std::find_if(inside_.begin(), inside_.end(), [&](const auto& e) { return e.first == r; });
    if (it == inside_.end())
        inside_.emplace_back(r, 1);
    else
        ++it->second;
}

bool SimpleDoor::anyoneIn() {
    // Prune first: the search below dereferences every remaining handle without a null check.
    std::erase_if(inside_, [](const auto& e) {
        const SceneObject* o = e.first.get();
        return !o || !o->activeInHierarchy() || e.second <= 0;
    });
    return std::any_of(inside_.begin(), inside_.end(),
                       [&](const auto& e) { return operatedBy(*e.first.get()); });
}

void SimpleDoor::closeWhenLeft() {
    if (autoClose && !anyoneIn() && !closingRuns_ && isActiveAndEnabled()) startSequence(closing());
}

void SimpleDoor::onTriggerStay(SceneObject& other) {
    if (!isActiveAndEnabled() || !operatedBy(other)) return;
    if (autoOpen && !isOpen) {
        const Vec3 forward = object().forward();
        const Vec3 toward = other.position() - object().position();
        const double lengths = std::sqrt(double(forward.dot(forward)) * double(toward.dot(toward)));
        float angle = 0;
        // With no usable direction the angle stays 0, which counts as in front. The clamp keeps
        // rounding from pushing the cosine outside what acos accepts.
        if (lengths >= 1e-15) {
            const double c = std::clamp(double(forward.dot(toward)) / lengths, -1.0, 1.0);
            angle = static_cast<float>(std::acos(c) * 57.29577951308232);
        }
        if (angle >= 60 && angle < 120) return;  // beside the door
        const bool wanted = angle >= 120;
        // The side may change only at rest or near shut. With angleToInvert 30, a leaf at 20
        // degrees can still switch, while one at 50 keeps its side.
        if (!isInTransition || (currentAngle.y > -angleToInvert && currentAngle.y < angleToInvert))
            invertAngle = wanted;
        if (!openingRuns_) startSequence(opening());
        return;
    }
    if (isInTransition && isOpen) {  // closing: stop it, the next report opens again
        stop = true;
        isOpen = false;
    }
}

void SimpleDoor::onTriggerExit(SceneObject& other) {
    const ObjectRef r = other.ref();
    for (auto& e : inside_)
        if (e.first == r) --e.second;
    std::erase_if(inside_, [](const auto& e) { return e.second <= 0; });
    if (!isActiveAndEnabled()) return;
    // Open, or stopped on its way shut by someone who left before it opened again: close.
    const bool stopped = isInTransition && !openingRuns_;
    if (autoClose && (isOpen || stopped) && operatedBy(other) && !closingRuns_)
        startSequence(closing());
}

void SimpleDoor::turn() {
    if (SceneObject* p = pivot.get()) p->setLocalRotation(Quat::euler(0, currentAngle.y, 0));
}

void SimpleDoor::setObstacle(bool on) {
    if (NavObstacle* o = navMeshObstacle.get()) o->setEnabled(on);
}

void SimpleDoor::traceReached() {
    engine().trace().event("door", {{"path", object().path()}, {"angle", currentAngle.y}});
}

Task SimpleDoor::opening() {
    Running running(openingRuns_);
    isInTransition = true;
    setObstacle(true);
    if (currentAngle.y != (invertAngle ? -angleOfOpen : angleOfOpen)) creak();
    // The target is read again on each pass because a stay report can change invertAngle between
    // frames. The exact comparison ends the loop because clamp returns the limit itself once a
    // step passes it.
    for (;;) {
        const float target = invertAngle ? -angleOfOpen : angleOfOpen;
        if (currentAngle.y == target) break;
        co_await endOfFrame();
        // At speed 2 and 60 frames a second a step is about 3.3 degrees, so 90 degrees take about
        // 27 frames.
        const float step = speedOpen * 100 * static_cast<float>(engine().time().deltaTime);
        currentAngle.y = invertAngle ? std::clamp(currentAngle.y - step, -angleOfOpen, 0.f)
                                     : std::clamp(currentAngle.y + step, 0.f, angleOfOpen);
        turn();
    }
    isOpen = true;
    isInTransition = false;
    traceReached();
    closeWhenLeft();
}

Task SimpleDoor::closing() {
    Running running(closingRuns_);
    // During this wait the door still counts as open and at rest, so a stay report does not raise
    // stop until the leaf is due to move.
    co_await waitSeconds(timeToClose);
    isInTransition = true;
    if (currentAngle.y != 0 && !stop) creak();
    while (currentAngle.y != 0) {
        co_await endOfFrame();
        if (stop) break;
        const float step = speedClose * 100 * static_cast<float>(engine().time().deltaTime);
        currentAngle.y = invertAngle ? std::clamp(currentAngle.y + step, -angleOfOpen, 0.f)
                                     : std::clamp(currentAngle.y - step, 0.f, angleOfOpen);
        turn();
    }
    // Remember the outcome before stop is cleared. A stopped closing leaves isInTransition set,
    // which onTriggerExit reads as a leaf halted partway when no opening is running.
    const bool shut = !stop;
    if (!stop) isInTransition = false;
    stop = false;
    isOpen = false;
    setObstacle(false);
    if (shut) traceReached();
}

}  // namespace aisle
