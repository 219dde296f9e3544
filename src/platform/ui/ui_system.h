#pragma once
// The UI subsystem: the screen, the canvases' draw order, pointer hit-testing and the 2D trigger
// areas. Input hands it each pointer event in order during the frame's input step.
//
// Draw order: canvases by sort order (ties in scene order), and within a canvas its shown
// objects in scene order, parents before children; later is on top. Presses go the other way:
// the top-most element that catches the pointer (an enabled Image or Text that is a raycast
// target, or an enabled Button or Slider) gets it. An element under a Button or Slider that is
// not interactable is skipped, so the press reaches what lies beneath. A press on a caption
// reaches the button it belongs to.
//
// Each pointer (the mouse, every finger) presses on its own: what it went down on is its own
// until it lifts. A finger landing on something another finger drags (the stick, a food item)
// reaches nothing; two fingers on one button keep it pressed until both have let go.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect.h"
#include "platform/ui/trigger_area_2d.h"

namespace aisle {

class TouchButton;

class DragEvents;
class Image;
class Slider;
class Text;

// One shown element, as the renderer needs it.
struct UiDrawItem {
    const SceneObject* object = nullptr;
    const Canvas* canvas = nullptr;
    Rect rect;                       // screen pixels
    float scale = 1;                 // canvas units to pixels (font sizes are in canvas units)
    const Image* image = nullptr;    // null when it has none or it is switched off
    const Text* text = nullptr;      // likewise
    const Button* button = nullptr;  // its state() picks the look
    const Slider* slider = nullptr;  // normalizedValue() is the fill
};

// What a press at a point reaches.
struct UiHit {
    SceneObject* element = nullptr;  // the element that caught the pointer
    Button* button = nullptr;        // the button it clicks, if any
    Component* drag = nullptr;       // the DragEvents or Slider it drags, if any
};

class Ui : public Subsystem {
  public:
    explicit Ui(Engine& engine);

    Screen screen() const { return screen_; }
    // The window back end reports its size here; elements keep their anchored positions.
    void setScreen(Screen screen);

    // Every shown element on a canvas, bottom first.
    std::vector<UiDrawItem> drawList() const;
    // What a press at a screen point would reach (no element: all null).
    UiHit hitTest(Vec2 point) const;

    // One pointer event, as Input delivers it.
    void handlePointer(const PointerEvent& event);
    // Compares every body with every area and reports entries and exits.
    void checkTriggers();

    // Used by TriggerArea2D / Body2D when they are switched on.
    void addArea(Component& area);
    void addBody(Component& body);

    // Used by canvases when they are switched on; the world ones follow the camera each frame.
    void addCanvas(Canvas& canvas);
    // Projects every world canvas through the main camera (after the camera has moved).
    void placeWorldCanvases();

    void afterUpdate() override {
        checkTriggers();
        placeWorldCanvases();
    }

    // The sound a button click plays (one of the engine's sounds, checked here); empty: none.
    void setClickSound(std::string name);
    const std::string& clickSound() const { return clickSound_; }
    void sceneLoaded(std::string_view) override;

  private:
    struct Press {
        Ref<Button> button;
        Ref<Component> drag;
        Vec2 from;
        bool dragging = false;
        bool clickable = true;  // a drag of something else makes it no click
        bool over = false;      // the pointer is over the button it went down on
        Ref<TouchButton> hold;  // an on-screen pad button held by this pointer
    };
    void pointerDown(const PointerEvent& e);
    void pointerMove(const PointerEvent& e);
    void pointerUp(const PointerEvent& e);
    void dragTo(Component& target, Vec2 at, int phase);
    // Whether a pointer other than `byOtherThan` went down on `target` and still holds it.
    bool dragTaken(const Component& target, int byOtherThan) const;
    void refreshHeld(Button* button);
    void forEachInDrawOrder(const std::function<void(SceneObject&, const Canvas&)>& fn) const;

    Engine& engine_;
    ReportChannel<Trigger2DReports> triggers_;
    std::string clickSound_;
    Screen screen_;
    std::map<int, Press> presses_;  // by pointer id
    std::vector<Ref<Component>> areas_, bodies_;
    std::vector<Ref<Canvas>> canvases_;
    Ref<Camera> camera_;  // the main camera, kept while it stays on
    struct Touch {
        Ref<Component> area, body;
    };
    std::vector<Touch> touching_;
};

}  // namespace aisle
