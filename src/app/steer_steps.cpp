/*
 * Registers a scenario step that steers by feedback: registerSteerSteps parses the words into a
 * SteerToStep, and every poll looks up player and target again, so either may move or be replaced
 * between polls. What carries over is the deadline, whether the stick is pushed, and the camera
 * yaw at that push. Once the input is found, every poll either pushes the stick or centres it, and
 * both done and failed leave it centred.
 */
#include "app/steer_steps.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "app/scenario.h"
#include "app/selector.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render.h"

namespace aisle::app {

namespace {

// A swing of the camera beyond this since the stick was pushed: push again in the new view.
constexpr float kRelatchDegrees = 15;

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

// The visit has no early exit, so the `!cam` test is what keeps the first match; null means no
// active object has an enabled camera.
const SceneObject* viewCamera(Engine& e) {
    const SceneObject* cam = nullptr;
    e.forEachObject([&](SceneObject& c) {
        if (!cam && c.activeInHierarchy())
            if (const Camera* k = c.get<Camera>(); k && k->enabled()) cam = &c;
    });
    return cam;
}

class SteerToStep final : public Step {
  public:
    SteerToStep(std::string path, double within, double timeout)
        : path_(std::move(path)), within_(within), timeout_(timeout) {}

    StepOutcome poll(Engine& e) override {
        Input* input = e.subsystem<Input>();
        if (!input) return StepOutcome::failed("an engine with an input subsystem", "none");
        const double now = e.time().unscaledTime;
        // The deadline counts from the first poll, not from construction; -1 marks it as not yet
        // set.
        if (until_ < 0) until_ = now + timeout_;
        SceneObject* player = resolveSelector(e, "tag:Player", false);
        SceneObject* target = resolveSelector(e, path_, false);
        if (!player || !target) {
            input->setStick({});
            return StepOutcome::failed(path_ + " and the player shown",
                                       player ? "no shown object " + path_ : "no player");
        }
        const Vec3 d = flat(target->position() - player->position());
        const float apart = d.length();
        // Tested before the deadline, so arriving on the last poll still succeeds. It also keeps a
        // zero distance from reaching 1 / apart below, given that within_ is not negative.
        if (apart <= within_) {
            input->setStick({});
            return StepOutcome::done();
        }
        if (now >= until_) {
            input->setStick({});
            return StepOutcome::failed(
                "the player within " + std::to_string(within_) + " m of " + path_,
                "still " + std::to_string(apart) + " m away after " + std::to_string(timeout_) +
                    " s");
        }
        const SceneObject* cam = viewCamera(e);
        const Vec3 forward = cam ? flat(cam->forward()).normalized() : Vec3{0, 0, 1};
        const float yaw = std::atan2(forward.x, forward.z) * 57.29578f;
        float turned = std::fabs(yaw - pushedYaw_);
        // Takes the short way round: yaws of 175 and -175 differ by 350, which becomes 10, and the
        // push is kept.
        if (turned > 180) turned = 360 - turned;
        if (pushed_ && turned > kRelatchDegrees) {
            input->setStick({});  // let go: the next push is taken in the camera's new view
            pushed_ = false;
            return StepOutcome::running();
        }
        // With the camera facing +X, right is -Z, so a target towards +X gives the stick (0, 1),
        // straight ahead.
        const Vec3 right{forward.z, 0, -forward.x};
        const Vec3 way = d * (1 / apart);
        input->setStick({way.dot(right), way.dot(forward)});
        // Recorded only on a fresh push, so slow swings add up: four polls of 4 degrees make 16
        // and force a new push.
        if (!pushed_) pushedYaw_ = yaw;
        pushed_ = true;
        return StepOutcome::running();
    }

  private:
    std::string path_;
    double within_, timeout_;
    double until_ = -1;
    bool pushed_ = false;
    float pushedYaw_ = 0;
};

double positive(const std::string& s, const char* what) {
    return stepNumber(s, NumberRule<double>{0, std::numeric_limits<double>::max(), true, what});
}

}  // namespace

void registerSteerSteps(StepRegistry& registry) {
    registry.add("steer-to", [](const Words& a) -> std::unique_ptr<Step> {
        const char* usage = "usage: steer-to PATH [within METRES] [timeout S]";
        if (a.empty()) throw ScenarioError(usage);
        double within = 1, timeout = 20;
        // Options come in pairs in either order; a repeated one overrides the earlier.
        for (std::size_t i = 1; i < a.size(); i += 2) {
            if (i + 1 >= a.size()) throw ScenarioError(usage);
            if (a[i] == "within") {
                within = positive(a[i + 1], "a distance in metres");
            } else if (a[i] == "timeout") {
                timeout = positive(a[i + 1], "a steer-to timeout in seconds");
            } else {
                throw ScenarioError(usage);
            }
        }
        return std::make_unique<SteerToStep>(a[0], within, timeout);
    });
}

}  // namespace aisle::app
