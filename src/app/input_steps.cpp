/*
 * Turns the words of a scenario line into steps that feed the engine's input model one event at a
 * time. Mistakes in the words are thrown as ScenarioError while a step is being made; what depends
 * on the scene, such as a missing or hidden element, is found only when the step starts and comes
 * back as a failed outcome. All the steps share one base that queues an action per poll and lets a
 * frame pass before the next. Held keys, buttons and the stick are not undone when a step ends, so
 * a later step has to release them.
 */
#include "app/input_steps.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/scenario.h"
#include "app/selector.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace aisle::app {

namespace {

// A drag moves at most this far per frame, so it passes over what lies on its way.
constexpr float kDragStepPixels = 24;
// Short drags are spread over at least this many moves too, so that a drag is never a single jump.
constexpr int kMinDragSteps = 6;

// Sets no range here, so a pointer event may be placed off the screen, unlike a press or a drag on
// an element.
float parseCoordinate(const std::string& s) {
    return stepNumber(s, NumberRule<float>{.what = "a screen coordinate"});
}

// For failure messages only, in whole pixels: 12.6 and 3.2 read as (13, 3).
std::string describe(Vec2 p) {
    return "(" + std::to_string(static_cast<int>(std::lround(p.x))) + ", " +
           std::to_string(static_cast<int>(std::lround(p.y))) + ")";
}

// Runs a list of actions, one a frame: each queues input for the frame that follows it.
class InputScript : public Step {
  public:
    // Done is reported one poll after the last action, so that a frame has handled it. A press has
    // two actions: the first poll queues the down, the second the up, and the third returns done.
    StepOutcome poll(Engine& e) override {
        Input* input = e.subsystem<Input>();
        if (!input) return StepOutcome::failed("an engine with an input subsystem", "none");
        // The index moves past 0 with the first action, so the scene is looked up once and not
        // again halfway through. Only a failure counts here; a done from prepare means ready to
        // begin.
        if (next_ == 0) {
            StepOutcome ready = prepare(e);
            if (ready.kind == StepOutcome::Failed) return ready;
        }
        if (next_ >= actions_.size()) return StepOutcome::done();
        actions_[next_++](*input);
        return StepOutcome::running();  // let a frame handle it
    }

  protected:
    using Action = std::function<void(Input&)>;
    // Fills actions_ once, when the step starts (the scene is as it is then).
    virtual StepOutcome prepare(Engine&) { return StepOutcome::done(); }
    // Steps whose input is known from their words fill this in the constructor; those that need an
    // element's position fill it in prepare.
    std::vector<Action> actions_;

  private:
    std::size_t next_ = 0;
};

class PointerStep final : public InputScript {
  public:
    PointerStep(PointerPhase phase, Vec2 at, int id) {
        actions_.push_back([phase, at, id](Input& in) { in.queuePointer(phase, at, id); });
    }
};

class KeyStep final : public InputScript {
  public:
    // With both flags set the press and the release are separate actions, so the key is down for a
    // frame in between.
    KeyStep(const std::string& name, bool down, bool up) {
        if (down) actions_.push_back([name](Input& in) { in.pressKey(name); });
        if (up) actions_.push_back([name](Input& in) { in.releaseKey(name); });
    }
};

class ButtonStep final : public InputScript {
  public:
    ButtonStep(const std::string& name, bool down) {
        // A scenario holds its buttons as the pad would.
        if (down) {
            actions_.push_back([name](Input& in) { in.pressButton(name, kPadSource); });
        } else {
            // Names the same source as the press, so that the two belong together.
            actions_.push_back([name](Input& in) { in.releaseButton(name, kPadSource); });
        }
    }
};

class StickStep final : public InputScript {
  public:
    explicit StickStep(Vec2 to) {
        actions_.push_back([to](Input& in) { in.setStick(to); });
    }
};

struct StickDirection {
    const char* name;
    Vec2 axis;
};
// The diagonals use 0.7071, about 1 / sqrt(2), which gives them the same length of 1 as the
// straight directions.
constexpr StickDirection kStickDirections[] = {
    {"up", {0, 1}},
    {"down", {0, -1}},
    {"left", {-1, 0}},
    {"right", {1, 0}},
    {"up-left", {-0.7071f, 0.7071f}},
    {"up-right", {0.7071f, 0.7071f}},
    {"down-left", {-0.7071f, -0.7071f}},
    {"down-right", {0.7071f, -0.7071f}},
};

// Each axis is limited by itself, so 1 1 is accepted and passed on with a length of about 1.41.
float parseStickAxis(const std::string& s) {
    return stepNumber(s, NumberRule<float>{.min = -1, .max = 1, .what = "a stick axis"});
}

// Where a press on an element lands: the centre of its screen rectangle.
StepOutcome centreOf(Engine& e, const std::string& path, Vec2& out) {
    // The first lookup leaves hidden objects out. The second lets them in, only to tell in the
    // message whether the element is hidden or does not exist.
    SceneObject* o = resolveSelector(e, path, false);
    if (!o) {
        const bool hidden = resolveSelector(e, path, true) != nullptr;
        return StepOutcome::failed(path + " shown",
                                   hidden ? path + " hidden" : "no object " + path);
    }
    auto rect = screenRectOf(*o);
    if (!rect) return StepOutcome::failed(path + " on a canvas", path + " is not on a canvas");
    // An element without area still has a centre, but no press could land on it.
    if (rect->empty())
        return StepOutcome::failed(path + " with an area to press",
                                   path + " is " + std::to_string(rect->width()) + "x" +
                                       std::to_string(rect->height()) + " pixels");
    Screen s = screenOf(e);
    Vec2 c = rect->center();
    // Only the centre has to be on the screen, so an element partly outside can be pressed. The
    // edges count as inside: on a screen 800 wide, x = 800 passes and 801 fails.
    if (c.x < 0 || c.y < 0 || c.x > static_cast<float>(s.width) ||
        c.y > static_cast<float>(s.height))
        return StepOutcome::failed(path + " on the screen", path + "'s centre at " + describe(c));
    // Written only on success; after a failure the caller's point is not to be used.
    out = c;
    return StepOutcome::done();
}

class PressStep final : public InputScript {
  public:
    explicit PressStep(std::string path) : path_(std::move(path)) {}

  protected:
    // The path is resolved when the step starts and not when it is made, because the element may
    // belong to a scene that is not yet loaded then.
    StepOutcome prepare(Engine& e) override {
        Vec2 at;
        StepOutcome found = centreOf(e, path_, at);
        if (found.kind == StepOutcome::Failed) return found;
        // A real press: whatever lies on top at that point gets it.
        actions_ = {[at](Input& in) { in.pointerDown(at); }, [at](Input& in) { in.pointerUp(at); }};
        return found;
    }

  private:
    std::string path_;
};

// Both centres are taken before the pointer goes down, so both elements must be shown at the
// start, and a target that moves during the drag is not followed.
class DragStep final : public InputScript {
  public:
    DragStep(std::string from, std::string to) : from_(std::move(from)), to_(std::move(to)) {}

  protected:
    StepOutcome prepare(Engine& e) override {
        Vec2 a, b;
        StepOutcome found = centreOf(e, from_, a);
        if (found.kind == StepOutcome::Failed) return found;
        found = centreOf(e, to_, b);
        if (found.kind == StepOutcome::Failed) return found;
        // Rounded up so that no move is longer than the limit: 250 pixels give 11 moves of about
        // 22.7 each, while 60 pixels would need 3 and get the minimum of 6.
        const int steps = std::max(kMinDragSteps,
                                   static_cast<int>(std::ceil((b - a).length() / kDragStepPixels)));
        actions_.push_back([a](Input& in) { in.pointerDown(a); });
        for (int i = 1; i <= steps; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(steps);
            // The last move uses the target point itself, so rounding in the sum cannot leave the
            // pointer beside the place where it is released.
            Vec2 p = i == steps ? b : a + (b - a) * t;
            actions_.push_back([p](Input& in) { in.pointerMove(p); });
        }
        // The release is an action of its own after the last move, so the target has had a frame
        // with the pointer over it. A drag thus takes two actions more than it has moves.
        actions_.push_back([b](Input& in) { in.pointerUp(b); });
        return found;
    }

  private:
    std::string from_, to_;
};

}  // namespace

// Each factory checks the number of words before it reads any of them, and throws its usage line
// if the count is wrong.
void registerInputSteps(StepRegistry& registry) {
    registry.add("pointer", [](const Words& a) -> std::unique_ptr<Step> {
        const char* usage = "usage: pointer down|move|up X Y [ID]";
        if (a.size() != 3 && a.size() != 4) throw ScenarioError(usage);
        // Stays empty for a word that is none of the three, which is then refused with that word
        // in the message.
        std::optional<PointerPhase> phase;
        if (a[0] == "down") phase = PointerPhase::Down;
        if (a[0] == "move") phase = PointerPhase::Move;
        if (a[0] == "up") phase = PointerPhase::Up;
        if (!phase) throw ScenarioError(std::string(usage) + " (not \"" + a[0] + "\")");
        // 0 the mouse, 1 and up a finger each, as the window numbers them.
        const int id =
            a.size() == 4
                ? static_cast<int>(stepNumber(
                      a[3], NumberRule<long long>{.min = 0, .max = 99, .what = "a pointer id"}))
                : 0;
        return std::make_unique<PointerStep>(
            *phase, Vec2{parseCoordinate(a[1]), parseCoordinate(a[2])}, id);
    });
    registry.add("key", [](const Words& a) -> std::unique_ptr<Step> {
        if (a.empty() || a.size() > 2) throw ScenarioError("usage: key NAME [down|up]");
        if (!isKeyName(a[0])) throw ScenarioError("unknown key name: " + a[0]);
        if (a.size() == 2 && a[1] != "down" && a[1] != "up")
            throw ScenarioError("usage: key NAME [down|up] (not \"" + a[1] + "\")");
        // The name alone stands for both halves, a full tap. With down the key stays held until a
        // later line sends up for the same name.
        const bool down = a.size() == 1 || a[1] == "down";
        const bool up = a.size() == 1 || a[1] == "up";
        return std::make_unique<KeyStep>(a[0], down, up);
    });
    registry.add("button", [](const Words& a) -> std::unique_ptr<Step> {
        if (a.size() != 1) throw ScenarioError("usage: button NAME");
        if (!isButtonName(a[0])) throw ScenarioError("unknown button name: " + a[0]);
        return std::make_unique<ButtonStep>(a[0], true);
    });
    registry.add("release", [](const Words& a) -> std::unique_ptr<Step> {
        if (a.size() != 1) throw ScenarioError("usage: release NAME");
        if (!isButtonName(a[0])) throw ScenarioError("unknown button name: " + a[0]);
        return std::make_unique<ButtonStep>(a[0], false);
    });
    registry.add("stick", [](const Words& a) -> std::unique_ptr<Step> {
        const char* usage =
            "usage: stick up|down|left|right|up-left|up-right|down-left|"
            "down-right|release, or stick X Y";
        // Two words are read as numbers and not as directions, so a diagonal has to be written as
        // one word, up-left and not up left.
        if (a.size() == 2)
            return std::make_unique<StickStep>(Vec2{parseStickAxis(a[0]), parseStickAxis(a[1])});
        if (a.size() != 1) throw ScenarioError(usage);
        // The zero vector is the centred stick.
        if (a[0] == "release") return std::make_unique<StickStep>(Vec2{});
        for (const StickDirection& d : kStickDirections)
            if (a[0] == d.name) return std::make_unique<StickStep>(d.axis);
        throw ScenarioError(std::string(usage) + " (not \"" + a[0] + "\")");
    });
    // Only the number of words is checked here; whether the path leads to anything shows when the
    // step runs.
    registry.add("press", [](const Words& a) -> std::unique_ptr<Step> {
        if (a.size() != 1) throw ScenarioError("usage: press PATH");
        return std::make_unique<PressStep>(a[0]);
    });
    registry.add("drag", [](const Words& a) -> std::unique_ptr<Step> {
        if (a.size() != 2) throw ScenarioError("usage: drag PATH PATH");
        return std::make_unique<DragStep>(a[0], a[1]);
    });
}

}  // namespace aisle::app
