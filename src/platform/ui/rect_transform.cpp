/*
 * Works out rectangles from the parent down: an element's size and anchor point come from its
 * parent's local rectangle, which localRectOf finds by climbing to the nearest rectangle or root
 * canvas. Results are computed anew on each query from the local position and the stored anchors,
 * pivot and size delta. Since the anchored position is not stored, a setter has to read it before
 * its change and write it back after.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/ui/canvas.h"

namespace aisle {

namespace {

Vec2 mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

Rect parentRect(const SceneObject& o) {
    // Not on a canvas (yet): lay out against a point, so nothing is lost once it is.
    if (const SceneObject* p = o.parent())
        if (auto r = localRectOf(*p)) return *r;
    return {};
}

}  // namespace

void RectTransform::setAnchors(Vec2 min, Vec2 max) {
    Vec2 at = anchoredPosition();
    anchorMin_ = min;
    anchorMax_ = max;
    setAnchoredPosition(at);
}

void RectTransform::setPivot(Vec2 pivot) {
    Vec2 at = anchoredPosition();
    pivot_ = pivot;
    setAnchoredPosition(at);
}

void RectTransform::setSizeDelta(Vec2 size) {
    Vec2 at = anchoredPosition();
    sizeDelta_ = size;
    setAnchoredPosition(at);
}

void RectTransform::stretch() {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    sizeDelta_ = {0, 0};
    setAnchoredPosition({0, 0});
}

Vec2 RectTransform::anchorPoint() const {
    Rect p = parentRect(object());
    Vec2 span{p.width(), p.height()};
    // The pivot picks a point between the two anchors: anchors 0 and 1 with a pivot of 0.25 give
    // 0.25 of the parent, while anchors that meet give their own point whatever the pivot.
    Vec2 frac{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
              anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
    return p.min + mul(span, frac);
}

Vec2 RectTransform::anchoredPosition() const {
    Vec3 local = object().localPosition();
    return Vec2{local.x, local.y} - anchorPoint();
}

void RectTransform::setAnchoredPosition(Vec2 p) {
    Vec2 at = anchorPoint() + p;
    object().setLocalPosition({at.x, at.y, object().localPosition().z});
}

Vec2 RectTransform::size() const {
    Rect p = parentRect(object());
    Vec2 span{p.width(), p.height()};
    // In a parent 800 wide, anchors 0 and 1 with a delta of -20 give 780; anchors that meet give
    // the delta alone.
    return mul(span, anchorMax_ - anchorMin_) + sizeDelta_;
}

std::optional<Rect> RectTransform::screenRect() const {
    return screenRectOf(object());
}

RectTransform& addRect(SceneObject& object, Vec2 anchor, Vec2 anchoredPosition, Vec2 size) {
    auto& r = object.add<RectTransform>();
    r.setAnchors(anchor, anchor);
    r.setPivot(anchor);
    r.setSizeDelta(size);
    r.setAnchoredPosition(anchoredPosition);
    return r;
}

RectTransform& addStretchedRect(SceneObject& object) {
    auto& r = object.add<RectTransform>();
    r.stretch();
    return r;
}

std::optional<Rect> localRectOf(const SceneObject& o) {
    if (auto* c = o.get<Canvas>(); c && c->enabled() && c->isRoot()) return Rect{{0, 0}, c->size()};
    if (auto* r = o.get<RectTransform>()) {
        if (!canvasOf(o)) return std::nullopt;
        Vec2 size = r->size();
        // The local origin lies at the pivot, so a width of 100 with a pivot of 0.5 runs from -50
        // to 50.
        Vec2 min{-r->pivot_.x * size.x, -r->pivot_.y * size.y};
        return Rect{min, min + size};
    }
    if (const SceneObject* p = o.parent()) return localRectOf(*p);
    return std::nullopt;
}

std::optional<Rect> screenRectOf(const SceneObject& o) {
    auto local = localRectOf(o);
    if (!local) return std::nullopt;
    // A rotated object can have its extremes at any corner, so all four are transformed and the
    // result is the upright box around them.
    const Vec2 corners[4] = {
        local->min, local->max, {local->min.x, local->max.y}, {local->max.x, local->min.y}};
    Rect out;
    for (int i = 0; i < 4; ++i) {
        Vec3 w = o.transformPoint({corners[i].x, corners[i].y, 0});
        Vec2 p{w.x, w.y};
        out.min = i == 0 ? p : Vec2{std::min(out.min.x, p.x), std::min(out.min.y, p.y)};
        out.max = i == 0 ? p : Vec2{std::max(out.max.x, p.x), std::max(out.max.y, p.y)};
    }
    return out;
}

}  // namespace aisle
