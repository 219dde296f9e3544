/*
 * Builds one frame's DrawList from the engine's active objects. A depth-first walk through Gather
 * collects shapes, terrains, the first camera and the first light, and sets figures aside. Only
 * after the whole walk is the camera surely known, so only then does buildDrawList drop shapes
 * through Frustum and the clear radius and let appendFigure add the figures. UiGather comes last
 * and turns the Ui's items into pixel rectangles, keeping their back to front order. The gatherers
 * hold a reference to the same DrawList and write straight into it.
 */
#include "platform/sdl/draw_list.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/anim/skeleton.h"
#include "platform/engine.h"
#include "platform/sdl/figure_draw.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace aisle::sdl {

// Names match exactly, case included; an unknown or empty name gets the defaults of Shading. The
// values are specular, shininess, emissive and wrap, in that order.
Shading shadingFor(std::string_view material) {
    if (material == "metal") return {0.6f, 48, 0, 0};
    if (material == "glass") return {0.8f, 96, 0, 0};
    if (material == "plastic") return {0.35f, 32, 0, 0};
    if (material == "fabric") return {0.03f, 4, 0, 0.25f};
    if (material == "skin") return {0.12f, 10, 0, 0.45f};
    if (material == "marker" || material == "glow" || material == "emissive") return {0, 1, 1, 0};
    return {};
}

namespace {

// Among several cameras or lights the first enabled one in walk order wins, parents before their
// children.
struct Gather {
    DrawList& out;
    bool haveCamera = false;
    bool haveLight = false;
    std::vector<const FigureLook*> figures;

    void visit(const SceneObject& o) {
        for (const auto& c : o.components()) {
            // Skipped before the type is looked at, so a disabled camera or light does not take
            // the place of a later enabled one.
            if (c->destroyed() || !c->enabled()) continue;
            if (auto* shape = dynamic_cast<const MeshShape*>(c.get())) {
                ShapeDraw d;
                d.kind = shape->kind;
                d.position = o.position();
                d.rotation = o.rotation();
                d.extents = shape->size.scaled(o.lossyScale());
                d.color = shape->color;
                d.shading = shadingFor(shape->shading);
                d.object = o.ref();
                out.shapes.push_back(d);
            } else if (auto* terrain = dynamic_cast<const Terrain*>(c.get())) {
                if (terrain->terrainData())
                    out.terrains.push_back({terrain->terrainData(), o.position(), o.ref()});
            } else if (auto* look = dynamic_cast<const FigureLook*>(c.get())) {
                figures.push_back(look);  // placed once the camera is known
            } else if (auto* cam = dynamic_cast<const Camera*>(c.get()); cam && !haveCamera) {
                haveCamera = true;
                SceneView& v = out.view;
                v.hasCamera = true;
                v.eye = o.position();
                v.rotation = o.rotation();
                v.fieldOfView = cam->fieldOfView;
                v.nearPlane = cam->nearPlane;
                v.farPlane = cam->farPlane;
                v.clearRadius = cam->clearRadius;
                v.background = cam->background;
            } else if (auto* light = dynamic_cast<const Light*>(c.get()); light && !haveLight) {
                haveLight = true;
                // The component's direction is relative to its object, so turning the object turns
                // the light.
                out.view.lightDirection = o.rotation().rotate(light->direction);
                out.view.lightColor = light->color;
                out.view.ambient = light->ambient;
            }
        }
    }

    // An inactive object ends the walk for its whole subtree.
    void walk(const SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        visit(o);
        for (const SceneObject* child : o.children()) walk(*child);
    }
};

// --- UI ------------------------------------------------------------------------------------

constexpr Color kShadow{0, 0, 0, 0.28f};
constexpr Color kButtonFace{0.18f, 0.45f, 0.82f, 1};
constexpr Color kSliderFill{0.3f, 0.75f, 0.45f, 1};
constexpr Color kKnob{0.97f, 0.97f, 0.97f, 1};

Color tint(Color c, ButtonState state) {
    switch (state) {
        case ButtonState::Normal:
            return c;
        case ButtonState::Pressed:
            return {c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, c.a};
        case ButtonState::Disabled: {
            // Greyed and see-through: plainly not for pressing.
            const float grey = (c.r + c.g + c.b) / 3;
            // Each channel moves 65% of the way to the mean. The blue of kButtonFace has a mean of
            // about 0.48, so its red goes from 0.18 to about 0.38.
            auto mix = [grey](float v) { return v * 0.35f + grey * 0.65f; };
            return {mix(c.r), mix(c.g), mix(c.b), c.a * 0.5f};
        }
    }
    // Reached only by a value outside the enum; it keeps the colour as it is.
    return c;
}

PixelRect inset(PixelRect r, float by) {
    return {r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by};
}

struct UiGather {
    DrawList& out;
    const Registry<PictureSource>& pictures;
    float sx, sy;  // UI screen pixels to drawable pixels (1 unless a resize is pending)

    // UI rectangles have y upwards and pixels have it downwards, so the upper edge max.y becomes
    // the top. In a drawable 600 high with sy 1, a rectangle from y 100 to 150 starts at 450 and
    // is 50 high.
    PixelRect toPixels(const Rect& r) const {
        return {r.min.x * sx, float(out.height) - r.max.y * sy, r.width() * sx, r.height() * sy};
    }

    // Sets what every kind shares; callers fill in picture, ring or text through out.ui.back()
    // right after, before anything else is pushed.
    void push(UiKind kind, PixelRect rect, Color color, const SceneObject& o, float radius = 0) {
        UiDraw d;
        d.kind = kind;
        d.rect = rect;
        d.color = color;
        d.radius = radius;
        d.object = o.ref();
        out.ui.push_back(std::move(d));
    }

    void item(const UiDrawItem& it) {
        const SceneObject& o = *it.object;
        PixelRect rect = toPixels(it.rect);
        if (rect.w <= 0 || rect.h <= 0) return;
        // A button component that is switched off counts as no button here, unlike one in the
        // Disabled state, which is still drawn as a button but greyed.
        const Button* button = it.button && it.button->enabled() ? it.button : nullptr;
        const ButtonState state = button ? button->state() : ButtonState::Normal;
        if (button) {
            const float radius = std::min(rect.w, rect.h) * 0.22f;
            // The radius was taken from the full size, so the corners keep their shape. A pressed
            // 200x50 button loses 1.5 pixels on each side and becomes 197x47; its image, slider
            // and text below use the smaller rectangle too.
            if (state == ButtonState::Pressed) rect = inset(rect, std::min(rect.w, rect.h) * 0.03f);
            const bool plain = !it.image || it.image->picture.empty();
            // Pushed before the face so that it lies underneath. A disabled face is half
            // transparent and would let the shadow show through.
            if (plain && state != ButtonState::Disabled) {
                PixelRect shadow = rect;
                shadow.y += std::max(2.f, rect.h * 0.05f);
                push(UiKind::Rect, shadow, kShadow, o, radius);
            }
            if (!it.image) {
                // A button with no image of its own still has to look like one.
                push(UiKind::Rect, rect, tint(kButtonFace, state), o, radius);
            } else if (plain) {
                push(UiKind::Rect, rect, tint(it.image->color, state), o, radius);
            }
        }
        // With an enabled button a plain image was already drawn above as the button's face, so
        // only an image naming a picture gets here; without one, every image does.
        if (it.image && (!button || !it.image->picture.empty())) {
            const auto picture =
                it.image->picture.empty() ? std::nullopt : pictures.find(it.image->picture);
            const Color c = tint(it.image->color, state);
            // A name the registry does not know falls back to a plain rectangle in the image's
            // colour. A found picture is kept as a pointer into the registry, so its entry has to
            // stay in place while the list is in use.
            if (picture) {
                push(UiKind::Picture, rect, c, o);
                out.ui.back().picture = &pictures[*picture];
            } else {
                const float radius = it.image->round ? std::min(rect.w, rect.h) * 0.5f : 0.f;
                push(UiKind::Rect, rect, c, o, radius);
                out.ui.back().ring = it.image->ring * it.scale * sy;
            }
        }
        if (it.slider && it.slider->enabled()) slider(*it.slider, rect, o);
        if (it.text && !it.text->text().empty()) {
            Color c = it.text->color;
            // A caption fades with its button.
            if (const Button* b = o.getInParent<Button>();
                b && b->enabled() && b->state() == ButtonState::Disabled)
                c.a *= 0.5f;
            push(UiKind::Text, rect, c, o);
            UiDraw& d = out.ui.back();
            d.text = it.text->text();
            // The glyph height follows the vertical scale alone, whatever sx is.
            d.fontPixels = it.text->fontSize * it.scale * sy;
            d.align = it.text->align;
        }
    }

    void slider(const Slider& s, PixelRect rect, const SceneObject& o) {
        const float t = std::clamp(s.normalizedValue(), 0.f, 1.f);
        if (!s.fillRect.get() && t > 0)  // no fill object of its own: draw the fill here
            push(UiKind::Rect, {rect.x, rect.y, rect.w * t, rect.h}, kSliderFill, o, rect.h * 0.5f);
        if (s.interactable) {
            // The knob is centred on the end of the fill. On a bar 200x10 at t 0.5 it is 16 across
            // and starts 92 pixels in and 3 above the bar; at either end half of it sticks out.
            const float d = rect.h * 1.6f;
            push(UiKind::Rect, {rect.x + rect.w * t - d / 2, rect.y + rect.h / 2 - d / 2, d, d},
                 kKnob, o, d / 2);
        }
    }
};

// The camera's view as five planes (near and the four sides; the far plane culls little here),
// each given by its inward normal in the camera's space.
class Frustum {
  public:
    Frustum(const SceneView& v, int width, int height)
        : eye_(v.eye), toCamera_(v.rotation.conjugate()), near_(v.nearPlane) {
        // The field of view is the full vertical angle in degrees, so dividing by 360 rather than
        // 180 also halves it: 60 gives tan 30°, about 0.577.
        const float tanV = std::tan(v.fieldOfView * 3.14159265f / 360);
        const float tanH = tanV * (height > 0 ? float(width) / float(height) : 1.f);
        // These factors give the side normals length 1, so a dot product with them is a true
        // distance that can be compared with a radius.
        const float cv = 1 / std::sqrt(1 + tanV * tanV), ch = 1 / std::sqrt(1 + tanH * tanH);
        // The camera looks along +z and all four planes pass through the eye, so they need no
        // offset. The first keeps x >= -tanH * z, the left side.
        sides_ = {
            {{ch, 0, tanH * ch}, {-ch, 0, tanH * ch}, {0, cv, tanV * cv}, {0, -cv, tanV * cv}}};
    }
    // False only when a ball of `radius` round `centre` lies wholly outside.
    bool operator()(Vec3 centre, float radius) const {
        // The conjugate undoes the camera's rotation, so the tests below work on plain camera
        // axes.
        const Vec3 c = toCamera_.rotate(centre - eye_);
        if (c.z < near_ - radius) return false;
        for (const Vec3& n : sides_)
            if (n.dot(c) < -radius) return false;
        return true;
    }

  private:
    Vec3 eye_;
    Quat toCamera_;
    float near_;
    std::array<Vec3, 4> sides_;
};

// How near `eye` comes to the box a shape fills (its kind's box: round shapes count as boxes).
float distanceTo(const ShapeDraw& d, Vec3 eye) {
    // In the shape's own axes the box is upright, and each axis can be measured by itself. A box 2
    // wide with the eye 4 from its centre along x has a gap of 3; an eye inside the box gets 0.
    const Vec3 local = d.rotation.conjugate().rotate(eye - d.position);
    auto outside = [](float v, float half) { return std::max(0.f, std::abs(v) - half); };
    const Vec3 gap{outside(local.x, d.extents.x / 2), outside(local.y, d.extents.y / 2),
                   outside(local.z, d.extents.z / 2)};
    return gap.length();
}

}  // namespace

void buildDrawList(const Engine& engine, int width, int height, DrawList& out) {
    // Also puts the view back to its defaults; a camera left from the last frame would otherwise
    // still count as present.
    out.clear();
    out.width = width;
    out.height = height;
    Gather g{out, false, false, {}};
    engine.forEachRoot([&](const SceneObject& r) { g.walk(r); });
    if (!out.view.hasCamera) {
        // With no camera nothing is culled, and the pieces' distance limits are measured from the
        // view's default eye.
        for (const FigureLook* look : g.figures) appendFigure(*look, out.view.eye, out.shapes);
    } else {
        // What the camera cannot see is left out here: the software driver would shade every
        // vertex of it before clipping it away.
        const Frustum sees(out.view, width, height);
        const float clear = out.view.clearRadius;
        // Runs before the figures are added, so their pieces are never tested one by one, neither
        // against the view nor against the clear radius.
        std::erase_if(out.shapes, [&](const ShapeDraw& d) {
            // Half the diagonal is the radius of a ball that holds the box at any rotation: 6.5
            // for extents of 3, 4 and 12.
            if (!sees(d.position, d.extents.length() / 2)) return true;
            const float side = std::max({d.extents.x, d.extents.y, d.extents.z});
            // Only things smaller than the clear radius on every side give way to the eye. At a
            // radius of 0.5 a box 0.1 wide right in front goes, while a wall 4 wide stays.
            return clear > 0 && side < clear && distanceTo(d, out.view.eye) < clear;
        });
        for (const FigureLook* look : g.figures) {
            // The hips, wherever the figure lies (a ragdoll leaves its object behind); no limb
            // reaches further from them than this.
            const Skeleton* skeleton = look->object().get<Skeleton>();
            const SceneObject* hips = skeleton ? skeleton->bone(HumanBone::Hips) : nullptr;
            const float reach = 1.3f * (skeleton ? skeleton->scale() : 1.f);
            // A figure is kept or left out whole. One without hips cannot be tested and goes on to
            // appendFigure, which adds nothing if the skeleton is missing.
            if (hips && !sees(hips->position(), reach)) continue;
            appendFigure(*look, out.view.eye, out.shapes);
        }
    }
    if (const Ui* ui = engine.subsystem<Ui>()) {
        const Screen screen = ui->screen();
        // A drawable 1600 wide over a UI screen of 800 gives a scale of 2; a screen size of 0
        // would divide by zero and gives 1 instead.
        UiGather u{out, engine.assets().pictures,
                   screen.width > 0 ? float(width) / float(screen.width) : 1.f,
                   screen.height > 0 ? float(height) / float(screen.height) : 1.f};
        for (const UiDrawItem& it : ui->drawList()) u.item(it);
    }
}

}  // namespace aisle::sdl
