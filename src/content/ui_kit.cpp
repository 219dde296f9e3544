/*
 * Builds interface pieces as scene objects: apart from canvas(), each builder creates a child,
 * gives it a rectangle and adds a graphic to it. The larger builders reuse the smaller ones:
 * button() starts from panel(), and loadingOverlay() from cover(), label() and panel(). Callers
 * get back a reference to the part they go on to set up, such as the Text of a label.
 */
#include "content/ui_kit.h"

#include "flow/loading.h"
#include "platform/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/drag_events.h"
#include "platform/ui/image.h"
#include "platform/ui/move_stick.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace aisle::content {

SceneObject& canvas(Engine& engine, std::string name, int sortOrder, SceneObject* parent) {
    SceneObject& o = engine.createObject(std::move(name), parent);
    o.add<Canvas>(sortOrder);
    return o;
}

SceneObject& panel(SceneObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                   Color color) {
    SceneObject& o = parent.engine().createObject(std::move(name), &parent);
    addRect(o, anchor, position, size);
    o.add<Image>(color);
    return o;
}

SceneObject& cover(SceneObject& parent, std::string name, Color color) {
    SceneObject& o = parent.engine().createObject(std::move(name), &parent);
    addStretchedRect(o);
    o.add<Image>(color);
    return o;
}

Text& label(SceneObject& parent, std::string name, std::string text, Vec2 anchor, Vec2 position,
            Vec2 size, float fontSize, Color color, TextAlign align) {
    SceneObject& o = parent.engine().createObject(std::move(name), &parent);
    addRect(o, anchor, position, size);
    Text& t = o.add<Text>(std::move(text));
    t.fontSize = fontSize;
    t.color = color;
    t.align = align;
    return t;
}

Button& button(SceneObject& parent, std::string name, std::string caption, Vec2 anchor,
               Vec2 position, Vec2 size, Color color) {
    // The panel's image is the button's background. The caption is a stretched child, so it keeps
    // to the button's size.
    SceneObject& o = panel(parent, std::move(name), anchor, position, size, color);
    Button& b = o.add<Button>();
    SceneObject& c = parent.engine().createObject("Caption", &o);
    addStretchedRect(c);
    Text& t = c.add<Text>(std::move(caption));
    // A height of 80 gives size 34, a height of 79 gives 28.
    t.fontSize = size.y >= 80 ? 34 : 28;
    t.color = palette::white;
    return b;
}

SceneObject& picture(SceneObject& parent, std::string name, std::string pictureName, Vec2 anchor,
                     Vec2 position, Vec2 size) {
    SceneObject& o = parent.engine().createObject(std::move(name), &parent);
    addRect(o, anchor, position, size);
    o.add<Image>(palette::white, std::move(pictureName));
    return o;
}

StickParts movementStick(SceneObject& hud) {
    // Ring and knob share a centre: 40 + 180 / 2 and 85 + 90 / 2 both come to 130.
    SceneObject& stick = panel(hud, "Stick", at::bottomLeft, {40, 40}, {180, 180}, {1, 1, 1, 0.7f});
    stick.get<Image>()->round = true;
    stick.get<Image>()->ring = 8;
    SceneObject& knob =
        panel(hud, "StickKnob", at::bottomLeft, {85, 85}, {90, 90}, {1, 1, 1, 0.8f});
    // The knob lies over the ring, so it must let touches through to Stick, which has the drag
    // handlers.
    knob.get<Image>()->raycastTarget = false;
    knob.get<Image>()->round = true;
    auto& moveStick = stick.add<MoveStick>();
    moveStick.knob = knob.ref();
    auto& stickDrag = stick.add<DragEvents>();
    // Beginning a drag runs the same operation as moving, so the stick answers from the first
    // event.
    stickDrag.onBeginDrag.add(moveStick, "drag");
    stickDrag.onDrag.add(moveStick, "drag");
    stickDrag.onEndDrag.add(moveStick, "release");
    return {stick, knob};
}

SceneObject& loadingOverlay(SceneObject& canvasObject, std::string name) {
    // Opaque: whatever it covers (a pause panel's buttons) must not show through its text.
    SceneObject& o = cover(canvasObject, std::move(name), palette::navy);
    label(o, "Title", "Loading...", at::centre, {0, 60}, {600, 60}, 44);
    SceneObject& bar = panel(o, "Bar", at::centre, {0, -20}, {640, 36}, palette::cream);
    // Starts with no width at the bar's left edge; the slider takes over this rectangle below.
    SceneObject& fill = panel(bar, "Fill", {0, 0.5f}, {0, 0}, {0, 36}, palette::accent);
    Slider& slider = bar.add<Slider>(0.f, 1.f, 0.f);
    // The bar only shows progress, so the player must not be able to drag it.
    slider.interactable = false;
    slider.setFillRect(*fill.get<RectTransform>());
    Text& percent = label(o, "Percentage", "0%", at::centre, {0, -80}, {300, 50}, 32);
    auto& bc = o.add<LoadingBarController>();
    bc.loadingSlider = slider.refAs<Slider>();
    auto& ps = o.add<sliderScripts>();
    ps.sliderObj = slider.refAs<Slider>();
    ps.percentage = percent.refAs<Text>();
    // Hidden only once all parts are built and linked; whoever needs the overlay activates the
    // returned object.
    o.setActive(false);
    return o;
}

}  // namespace aisle::content
