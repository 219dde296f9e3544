#include "app/walk_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "app/scenario.h"
#include "app/selector.h"
#include "character/player_body.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics/collider.h"

namespace aisle::app {

namespace {

constexpr double kDefaultTimeout = 20;
// Close enough to the aisle's line, or to the target's row (m).
constexpr float kOnLine = 0.12f;
constexpr float kOnRow = 0.1f;
// The stick eases off over the last stretch so the walk does not overshoot a row.
constexpr float kEaseDistance = 0.5f;
constexpr float kSlowest = 0.15f;
constexpr float kProgress = 0.01f;   // m: closer by less than this is no progress
constexpr float kOffCourse = 0.05f;  // how far the walked direction may miss the wanted one

std::string describe(Vec3 p) {
    // Rounded first, so a hair below zero does not print as "-0.00".
    auto cm = [](float v) {
        const double r = std::round(static_cast<double>(v) * 100) / 100;
        return r == 0 ? 0.0 : r;
    };
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", cm(p.x), cm(p.y), cm(p.z));
    return buf;
}

float eased(float distance) {
    return std::clamp(distance / kEaseDistance, kSlowest, 1.f);
}

float sign(float v) {
    return v < 0 ? -1.f : 1.f;
}

double parseSeconds(const std::string& s) {
    return stepNumber(s, NumberRule<double>{0, std::numeric_limits<double>::max(), true,
                                            "a walk-to timeout in seconds"});
}

}  // namespace

PlayerBody* findPlayer(Engine& e) {
    PlayerBody* found = nullptr;
    e.forEachObject([&](SceneObject& o) {
        if (found || !o.activeInHierarchy()) return;
        if (PlayerBody* p = o.get<PlayerBody>(); p && p->enabled()) found = p;
    });
    return found;
}

// The middle of its contact box when it has one.
Vec3 targetPoint(const SceneObject& o) {
    for (const Collider* c : o.getAllInChildren<Collider>())
        if (c->enabled())
            if (auto b = c->bounds()) return (b->min + b->max) * 0.5f;
    return o.position();
}

Vec2 stickToward(const PlayerBody& p, Vec3 goal, const char*& leg) {
    const Vec3 at = p.object().position();
    // Back onto the aisle's line, along it to the target's row, then across to the target.
    Vec3 want;
    const float aisleX = p.startPosition().x;
    const float dz = goal.z - at.z;
    if (std::fabs(dz) > kOnRow) {
        const float dx = aisleX - at.x;
        if (std::fabs(dx) > kOnLine) {
            leg = "going back to the aisle";
            want = {sign(dx) * eased(std::fabs(dx)), 0, 0};
        } else {
            leg = "going along the aisle";
            want = {dx / kEaseDistance, 0, sign(dz) * eased(std::fabs(dz))};
        }
    } else {
        leg = "going across to it";
        want = Vec3{goal.x - at.x, 0, goal.z - at.z}.normalized();
    }
    Vec2 axis = p.axisToward(want);
    // A stick held since an earlier leg keeps the camera view it was pushed in; when that
    // view would send the player elsewhere, let go for a step, as a thumb lifted and put
    // back, so the next push is taken in the camera's view of now.
    if ((p.moveDirection(axis) - Vec3{want.x, 0, want.z}).length() > kOffCourse) axis = {};
    return axis;
}

namespace {

class WalkToStep final : public Step {
  public:
    WalkToStep(std::string path, double timeout) : path_(std::move(path)), timeout_(timeout) {}

    StepOutcome poll(Engine& e) override {
        Input* input = e.subsystem<Input>();
        if (!input) return StepOutcome::failed("an engine with an input subsystem", "none");
        const double now = e.time().unscaledTime;
        if (!started_) {
            PlayerBody* p = findPlayer(e);
            if (!p) return StepOutcome::failed("an active object with a PlayerBody", "none");
            SceneObject* t = resolveSelector(e, path_, false);
            if (!t) {
                const bool hidden = resolveSelector(e, path_, true) != nullptr;
                return StepOutcome::failed(path_ + " shown",
                                           hidden ? path_ + " hidden" : "no object " + path_);
            }
            player_ = p->refAs<PlayerBody>();
            target_ = t->ref();
            mark_ = p->contactCount();
            started_ = true;
            start_ = lastProgress_ = now;
            best_ = (targetPoint(*t) - p->object().position()).length();
        }
        PlayerBody* p = player_.get();
        // A touch may hide the player at once (a serving point opens its panel): it still counts.
        if (p && (p->touchedSince(mark_, target_) || p->isTouching(target_)))
            return stop(*input, StepOutcome::done());
        if (!p || !p->object().activeInHierarchy())
            return stop(*input, StepOutcome::failed("the player walking to " + path_,
                                                    "the player is gone"));
        SceneObject* t = target_.get();
        if (!t || !t->activeInHierarchy())
            return stop(*input, StepOutcome::failed("the player touching " + path_,
                                                    path_ + " went away before it was touched"));

        const Vec3 at = p->object().position();
        const Vec3 goal = targetPoint(*t);
        const float distance = (goal - at).length();
        if (distance < best_ - kProgress) {
            best_ = distance;
            lastProgress_ = now;
        }
        if (now - start_ > timeout_ + 1e-9) {
            char stuck[128];
            std::snprintf(stuck, sizeof stuck, "%.2f m from it %s, no closer for %.1f s",
                          static_cast<double>(distance), leg_, now - lastProgress_);
            return stop(*input,
                        StepOutcome::failed(
                            "the player touching " + path_ + " within " +
                                std::to_string(static_cast<int>(std::ceil(timeout_))) + " s",
                            "the player stuck at " + describe(at) + ", " + stuck));
        }
        input->setStick(stickToward(*p, goal, leg_));
        return StepOutcome::running();
    }

  private:
    StepOutcome stop(Input& input, StepOutcome out) {
        input.setStick({});  // let go, so the player stands still
        return out;
    }

    std::string path_;
    double timeout_;
    bool started_ = false;
    Ref<PlayerBody> player_;
    ObjectRef target_;
    std::uint64_t mark_ = 0;
    double start_ = 0, lastProgress_ = 0;
    float best_ = 0;
    const char* leg_ = "starting out";
};

}  // namespace

void registerWalkSteps(StepRegistry& registry) {
    registry.add("walk-to", [](const Words& a) -> std::unique_ptr<Step> {
        if (a.size() != 1 && !(a.size() == 3 && a[1] == "timeout"))
            throw ScenarioError("usage: walk-to PATH [timeout S]");
        return std::make_unique<WalkToStep>(a[0],
                                            a.size() == 3 ? parseSeconds(a[2]) : kDefaultTimeout);
    });
}

}  // namespace aisle::app
