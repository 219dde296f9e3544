// The scenario steps that drive the game through the input model, run against a small scene of
// the test's own: a real press lands on whatever is on top, a hidden element makes the step
// fail with what was seen, a drag passes over what lies on its way.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/input_steps.h"
#include "app/scenario.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/install.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/drag_events.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/trigger_area_2d.h"

namespace aisle::app {
namespace {

// Shows what happened on the status label.
class Status : public Component, public TakesReports<Trigger2DReports> {
  public:
    static constexpr unsigned kPhases = kUpdate;
    static void bind(Ops<Status>& ops) { ops.add("show", &Status::show); }
    // An object without a Text swallows the message. The Area's own Status relies on that, since
    // its update() sees the same input as the label's.
    void show(std::string s) {
        if (Text* t = object().get<Text>()) t->setText(s);
    }
    // Runs on the Area, which has no Text, so the message goes to the Status on the label; an
    // object named Item gives "served Item".
    void onTriggerEnter2D(SceneObject& o) override { label()->show("served " + o.name()); }
    Ref<Status> statusLabel;

  protected:
    void update() override {
        const Input* in = engine().subsystem<Input>();
        if (in->keyPressed("space")) show("jump");
        if (in->buttonPressed("RB")) show("RB down");
        if (in->buttonReleased("RB")) show("RB up");
        // Reported only on a change: a stick at rest would otherwise replace "go" or "jump" with
        // its position on each frame. Returning to the centre is a change too and shows "stick
        // 0.00 0.00".
        if (const Vec2 m = in->movement(); !(m == moved_)) {
            moved_ = m;
            char text[32];
            std::snprintf(text, sizeof text, "stick %.2f %.2f", m.x, m.y);
            show(text);
        }
    }

  private:
    Status* label() { return statusLabel.get(); }
    Vec2 moved_{};
};

// Puts its object under the pointer while it is dragged.
class Follow : public Component {
  public:
    static void bind(Ops<Follow>& ops) {
        // The raw operation gets the event's argument as it comes; one that holds no Vec2 leaves
        // the object where it was.
        ops.addRaw("follow", [](Follow& f, const Arg& a) {
            if (auto p = a.as<Vec2>()) f.object().setPosition({p->x, p->y, 0});
        });
    }
};

SceneObject& element(Engine& e, SceneObject& parent, const char* name, Vec2 at, Vec2 size) {
    SceneObject& o = e.createObject(name, &parent);
    // With the anchors at the parent's origin and the pivot in the middle, `at` is the element's
    // centre in the pointer's own coordinates: Go at (200, 600) is what "pointer down 200 600"
    // hits.
    addRect(o, {0, 0}, {0, 0}, size).setPivot({0.5f, 0.5f});
    o.get<RectTransform>()->setAnchoredPosition(at);
    o.add<Image>(Color{1, 1, 1, 1});
    return o;
}

void buildScene(Engine& e) {
    SceneObject& canvas = e.createObject("Canvas");
    canvas.add<Canvas>();
    SceneObject& statusObject = e.createObject("Status", &canvas);
    statusObject.add<Text>("");
    auto& status = statusObject.add<Status>();

    auto button = [&](const char* name, Vec2 at, const char* says) -> SceneObject& {
        SceneObject& o = element(e, canvas, name, at, {200, 80});
        o.add<Button>().onClick.add(status, "show", says);
        return o;
    };
    button("Go", {200, 600}, "go");
    button("Secret", {500, 600}, "secret").setActive(false);
    button("Covered", {800, 600}, "covered");
    // Created after Covered, so it lies on top, and larger: 650 to 950 across against the button's
    // 700 to 900.
    element(e, canvas, "Cover", {800, 600}, {300, 120});

    // Spans 540 to 740 across and 200 to 400 up, so the straight way from Item (150, 300) to Goal
    // (1100, 300) crosses it.
    SceneObject& area = element(e, canvas, "Area", {640, 300}, {200, 200});
    area.add<TriggerArea2D>();
    area.add<Status>().statusLabel = status.refAs<Status>();
    element(e, canvas, "Goal", {1100, 300}, {100, 100}).get<Image>()->raycastTarget = false;
    SceneObject& item = element(e, canvas, "Item", {150, 300}, {80, 80});
    item.add<Body2D>();
    // Without Follow the item would stay at x = 150 during the drag and never touch Area, whose
    // left edge is at 540.
    item.add<DragEvents>().onDrag.add(item.add<Follow>(), "follow");
}

class InputSteps : public ::testing::Test {
  protected:
    InputSteps() {
        installSubsystems(e);
        e.registerType<Status>("Status");
        e.registerType<Follow>("Follow");
        e.registerScene("UiSteps", buildScene);
        e.trace().setOutput(&trace);
        registerInputSteps(steps);
        dir = std::filesystem::temp_directory_path() /
              ("aisle-input-steps-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    ~InputSteps() override { std::filesystem::remove_all(dir); }

    // Plays a scenario to its end (or 600 frames); returns the last outcome.
    StepOutcome play(const std::string& text) {
        std::filesystem::path file = dir / "steps.scn";
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the player reads it.
        std::ofstream(file) << text;
        ScenarioPlayer player(steps, file);
        // Comes after the player's constructor, which throws on a bad file before the scene
        // starts.
        e.startWith("UiSteps");
        StepOutcome out;
        // 600 frames are 10 s of game time; a scenario still going then returns Running, which
        // fails a check for Done or Failed.
        for (int frames = 0; frames < 600; ++frames) {
            out = player.poll(e);
            if (out.kind != StepOutcome::Running) break;
            e.frame(1.0 / 60);
        }
        where = player.currentStep();
        return out;
    }

    // Declared before the engine, which writes to it through a pointer: members are destroyed in
    // reverse order, so the stream outlives the engine.
    std::ostringstream trace;
    Engine e;
    StepRegistry steps;
    std::filesystem::path dir;
    std::string where;
};

TEST_F(InputSteps, PressDragKeyAndPointerReachTheScene) {
    StepOutcome out = play(R"(
press Canvas/Go
expect text Canvas/Status "go"
# under the cover: the press lands on the cover, not on the button
press Canvas/Covered
expect text Canvas/Status "go"
drag Canvas/Item Canvas/Goal
expect text Canvas/Status "served Item"
key space
expect text Canvas/Status "jump"
pointer down 200 600
pointer up 200 600
expect text Canvas/Status "go"
)");
    EXPECT_EQ(out.kind, StepOutcome::Done)
        << where << ": expected " << out.expected << ", seen " << out.seen;
    const std::string t = trace.str();
    EXPECT_NE(t.find(R"("ev":"press","path":"Canvas/Go")"), std::string::npos) << t;
    // The label still says "go" from the first press; the trace adds that no event named the
    // covered button.
    EXPECT_EQ(t.find(R"("path":"Canvas/Covered")"), std::string::npos);
    EXPECT_NE(t.find(R"("ev":"trigger2d","area":"Canvas/Area","item":"Canvas/Item")"),
              std::string::npos);
    EXPECT_NE(
        t.find(R"("ev":"drag","from":[150.0,300.0],"path":"Canvas/Item","to":[1100.0,300.0])"),
        std::string::npos)
        << t;
}

// The 0.2 s wait is about twelve frames: a button that let go by itself would have changed the
// label to "RB up". A named diagonal has length 1, so each part is 0.7071 and prints as 0.71;
// numbers are taken as given.
TEST_F(InputSteps, ButtonsAreHeldUntilReleasedAndTheStickUntilCentred) {
    StepOutcome out = play(R"(
button RB
expect text Canvas/Status "RB down"
wait 0.2
expect text Canvas/Status "RB down"
release RB
expect text Canvas/Status "RB up"
stick up
expect text Canvas/Status "stick 0.00 1.00"
stick down-left
expect text Canvas/Status "stick -0.71 -0.71"
stick 0.5 -0.25
expect text Canvas/Status "stick 0.50 -0.25"
stick release
expect text Canvas/Status "stick 0.00 0.00"
)");
    EXPECT_EQ(out.kind, StepOutcome::Done)
        << where << ": expected " << out.expected << ", seen " << out.seen;
}

TEST_F(InputSteps, PressingWhatIsNotThereFailsWithWhatWasSeen) {
    // Secret exists but is inactive, so it is seen as "hidden"; a path that names nothing gives
    // "no object" instead.
    StepOutcome out = play("press Canvas/Secret\n");
    ASSERT_EQ(out.kind, StepOutcome::Failed);
    EXPECT_EQ(out.expected, "Canvas/Secret shown");
    EXPECT_EQ(out.seen, "Canvas/Secret hidden");
    EXPECT_NE(where.find(":1: press Canvas/Secret"), std::string::npos) << where;

    out = play("drag Canvas/Item Canvas/Nowhere\n");
    ASSERT_EQ(out.kind, StepOutcome::Failed);
    EXPECT_EQ(out.seen, "no object Canvas/Nowhere");
}

TEST_F(InputSteps, BadStepsAreRefusedWhenTheFileIsRead) {
    // Covers missing and surplus words, non-numbers, values out of range and unknown names. Names
    // are case-sensitive: "RB" works above, "rb" is refused.
    for (const char* line :
         {"pointer sideways 1 2", "pointer down 1", "pointer up x 2", "pointer down 1 2 -1",
          "pointer down 1 2 1.5", "pointer down 1 2 3 4", "key", "key F13", "key a sideways",
          "press", "drag Canvas/Item", "button", "button rb", "release Jump", "stick",
          "stick sideways", "stick 2 0", "stick 0 x", "stick 0 0 0"}) {
        std::filesystem::path file = dir / "bad.scn";
        // The good first line shows that the error carries the number of the bad step, 2.
        std::ofstream(file) << "wait 0\n" << line << "\n";
        try {
            ScenarioPlayer player(steps, file);
            ADD_FAILURE() << "accepted: " << line;
        } catch (const ScenarioError& err) {
            EXPECT_NE(std::string(err.what()).find("bad.scn:2:"), std::string::npos) << err.what();
        }
    }
}

}  // namespace
}  // namespace aisle::app
