/*
 * Scales and places a canvas's object so that its units land on screen pixels. fit() is the entry:
 * a root screen canvas takes scaleFactor() and sits at the origin, while a world canvas goes
 * through place() and the main camera. Both set scale and position through the object, so children
 * follow. The screen size comes from the Ui subsystem.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui/ui_system.h"

namespace aisle {

float Canvas::scaleFactor(Screen screen) const {
    // A scale of 1 for an empty screen or reference keeps callers, which divide by the result,
    // away from zero.
    if (screen.width <= 0 || screen.height <= 0 || referenceResolution.x <= 0 ||
        referenceResolution.y <= 0)
        return 1;
    const float w0 = static_cast<float>(screen.width) / referenceResolution.x;
    const float h0 = static_cast<float>(screen.height) / referenceResolution.y;
    if (scale == Scale::Fit) return std::min(w0, h0);
    // Blend in log space so 0.5 between a wide and a tall screen stays fair to both.
    float w = std::log2(w0);
    float h = std::log2(h0);
    float m = std::clamp(match, 0.f, 1.f);
    // With ratios 2 and 0.5 and match 0.5, the logs 1 and -1 blend to 0, giving scale 1; a plain
    // average would give 1.25.
    return std::exp2(w + (h - w) * m);
}

float Canvas::scaleFactor() const {
    return scaleFactor(screenOf(engine()));
}

Vec2 Canvas::size() const {
    if (space == Space::World) return referenceResolution;
    Screen s = screenOf(engine());
    float k = scaleFactor(s);
    return {static_cast<float>(s.width) / k, static_cast<float>(s.height) / k};
}

Vec2 Canvas::fromScreenCentre(Vec2 pixels) const {
    const Canvas* root = this;
    // Keeps overwriting root on the way up, so the outermost enabled canvas wins.
    for (const SceneObject* p = object().parent(); p; p = p->parent())
        if (auto* c = p->get<Canvas>(); c && c->enabled()) root = c;
    const Screen s = screenOf(engine());
    const float k = root->scaleFactor(s);
    return {(pixels.x - static_cast<float>(s.width) / 2) / k,
            (pixels.y - static_cast<float>(s.height) / 2) / k};
}

bool Canvas::isRoot() const {
    for (const SceneObject* p = object().parent(); p; p = p->parent())
        if (auto* c = p->get<Canvas>(); c && c->enabled()) return false;
    return true;
}

void Canvas::onEnable() {
    if (Ui* ui = engine().subsystem<Ui>()) ui->addCanvas(*this);
    fit();
}

void Canvas::setScale(float k) {
    SceneObject& o = object();
    Vec3 outer = o.parent() ? o.parent()->lossyScale() : Vec3{1, 1, 1};
    // Divides out the parent's scale so the world scale comes to k: k = 2 under a parent of 4
    // gives a local 0.5. A near-zero parent scale is left undivided.
    auto div = [](float a, float b) { return std::abs(b) > 1e-12f ? a / b : a; };
    o.setRotation(Quat::identity());
    o.setLocalScale({div(k, outer.x), div(k, outer.y), div(1, outer.z)});
}

void Canvas::fit() {
    if (space == Space::World) return place(mainCamera(engine()));
    if (!isRoot()) return;
    setScale(scaleFactor());
    object().setPosition({0, 0, 0});
}

Vec3 Canvas::worldPoint() const {
    // With neither object, the offset counts from the world's origin.
    const SceneObject* at = placedAt ? placedAt.get() : object().parent();
    return (at ? at->position() : Vec3{}) + worldOffset;
}

void Canvas::place(const Camera* camera) {
    if (space != Space::World) return;
    const Screen screen = screenOf(engine());
    if (!camera) {
        onScreen_ = false;
        return;
    }
    const Vec3 p = camera->worldToScreen(worldPoint(), screen);
    onScreen_ = p.z > camera->nearPlane;
    // The object keeps its last scale and position while hidden.
    if (!onScreen_) return;
    // Pixels a metre spans at that depth: the screen's height over the view's height there.
    const float halfView = std::tan(camera->fieldOfView * 3.14159265f / 360);
    // With a 90 degree view halfView is 1, so at depth 5 on a 720 pixel high screen a unit of 0.01
    // spans 7.2 / 10 = 0.72 pixels.
    const float k = unitSize * static_cast<float>(screen.height) / (2 * halfView * p.z);
    setScale(k);
    // The object marks the bottom-left corner, so half the scaled size is taken off to centre the
    // canvas on the point.
    const Vec2 half = referenceResolution * (k / 2);
    object().setPosition({p.x - half.x, p.y - half.y, 0});
}

Canvas* canvasOf(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (auto* c = o->get<Canvas>(); c && c->enabled()) return c;
    return nullptr;
}

Screen screenOf(const Engine& engine) {
    if (const Ui* ui = engine.subsystem<Ui>()) return ui->screen();
    return {};
}

}  // namespace aisle
