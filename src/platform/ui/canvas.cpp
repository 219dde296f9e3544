#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/ui/ui_system.h"

namespace aisle {

float Canvas::scaleFactor(Screen screen) const {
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
    return std::exp2(w + (h - w) * m);
}

float Canvas::scaleFactor() const {
    return scaleFactor(screenOf(engine()));
}

Vec2 Canvas::size() const {
    Screen s = screenOf(engine());
    float k = scaleFactor(s);
    return {static_cast<float>(s.width) / k, static_cast<float>(s.height) / k};
}

Vec2 Canvas::fromScreenCentre(Vec2 pixels) const {
    const Canvas* root = this;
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

void Canvas::fit() {
    if (!isRoot()) return;
    SceneObject& o = object();
    float k = scaleFactor();
    Vec3 outer = o.parent() ? o.parent()->lossyScale() : Vec3{1, 1, 1};
    auto div = [](float a, float b) { return std::abs(b) > 1e-12f ? a / b : a; };
    o.setRotation(Quat::identity());
    o.setLocalScale({div(k, outer.x), div(k, outer.y), div(1, outer.z)});
    o.setPosition({0, 0, 0});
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
