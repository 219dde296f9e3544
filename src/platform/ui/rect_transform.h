#pragma once
// The rectangle of an interface element, laid out in its parent's rectangle: anchors (min/max,
// as fractions of the parent), a pivot (fraction of its own rectangle), the anchored position
// (the pivot's offset from the anchor point) and the size delta (the size itself when both
// anchors meet; what is added to the stretched size otherwise). Units are the canvas's.
//
// The object's transform stays the truth for where an element is: the anchored position is
// read from and written to its local position, so moving the object (a dragged item follows
// the finger in screen pixels) moves the rectangle too.
#include <optional>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ui/rect.h"

namespace aisle {

class SceneObject;

class RectTransform : public Component {
  public:
    RectTransform() = default;

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    // The setters keep the anchored position, as a designer expects.
    void setAnchors(Vec2 min, Vec2 max);
    void setPivot(Vec2 pivot);
    void setSizeDelta(Vec2 size);
    // Fills the parent, inset by nothing.
    void stretch();

    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);

    // The size in canvas units (stretched anchors included).
    Vec2 size() const;
    // Where it is on the screen; nullopt when it is not on a canvas.
    std::optional<Rect> screenRect() const;

  private:
    friend std::optional<Rect> localRectOf(const SceneObject& o);
    Vec2 anchorPoint() const;  // in the parent's local units

    Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
};

// Adds a fixed-size element at a point of its parent (anchors and pivot at that fraction:
// {0.5, 0.5} is the centre, {0, 0} the bottom-left corner).
RectTransform& addRect(SceneObject& object, Vec2 anchor, Vec2 anchoredPosition, Vec2 size);
// Adds an element that fills its parent.
RectTransform& addStretchedRect(SceneObject& object);

// An object's rectangle in its own local units, relative to its own origin. An object without
// a rectangle of its own covers its parent's; nullopt when it is not on a canvas.
std::optional<Rect> localRectOf(const SceneObject& object);
// An object's rectangle on the screen, in pixels from the bottom-left corner.
std::optional<Rect> screenRectOf(const SceneObject& object);

}  // namespace aisle
