// The renderer's own side against a GL table that does nothing: what it submits for a frame,
// and that text textures do not pile up as labels change.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/log.h"
#include "platform/sdl/gl_renderer.h"

namespace aisle::sdl {
namespace {

ShapeDraw shape(ShapeKind kind, Vec3 at, float alpha = 1) {
    ShapeDraw d;
    d.kind = kind;
    d.position = at;
    d.extents = {0.5f, 1.5f, 0.5f};
    d.color = {0.5f, 0.5f, 0.5f, alpha};
    return d;
}

UiDraw ui(UiKind kind, std::string text = {}) {
    UiDraw d;
    d.kind = kind;
    d.rect = {100, 100, 300, 80};
    d.text = std::move(text);
    d.fontPixels = 28;
    static const PictureSource juice{0x1F9C3};
    d.picture = kind == UiKind::Picture ? &juice : nullptr;
    return d;
}

TEST(GlRendererWithoutGpu, EveryShapeIsAnInstanceAndCapsulesAreThree) {
    Log log;
    GlRenderer r(log, Gl::inert());
    DrawList list;
    list.width = 1280;
    list.height = 720;
    list.view.hasCamera = true;
    list.shapes = {shape(ShapeKind::Box, {0, 0, 3}), shape(ShapeKind::Sphere, {1, 0, 3}),
                   shape(ShapeKind::Capsule, {0, 0, 40}), shape(ShapeKind::Cylinder, {2, 0, 3}),
                   shape(ShapeKind::Box, {0, 1, 5}, 0.5f)};
    r.submit(list);
    EXPECT_EQ(r.stats().instances, 7);
    EXPECT_EQ(r.stats().uiQuads, 0);

    list.view.hasCamera = false;  // no camera: no scene at all
    r.submit(list);
    EXPECT_EQ(r.stats().instances, 0);
}

TEST(GlRendererWithoutGpu, TextTexturesAreCachedWhileShownAndDroppedAfter) {
    if (!std::filesystem::is_regular_file(FontPaths{}.text))
        GTEST_SKIP() << "needs fonts-dejavu-core";
    Log log;
    GlRenderer r(log, Gl::inert());
    DrawList list;
    list.width = 1280;
    list.height = 720;
    list.ui = {ui(UiKind::Rect), ui(UiKind::Text, "00:10"), ui(UiKind::Picture)};
    for (int i = 0; i < 5; ++i) r.submit(list);
    EXPECT_EQ(r.stats().uiQuads, 3);
    EXPECT_EQ(r.cachedTextures(), 1u);  // one label, made once

    // A countdown: a new label every second for a while, then it stops.
    for (int second = 9; second >= 0; --second) {
        list.ui[1].text = "00:0" + std::to_string(second);
        for (int f = 0; f < 60; ++f) r.submit(list);
    }
    EXPECT_LE(r.cachedTextures(), 3u);
    list.ui.pop_back();
    list.ui.pop_back();
    for (int f = 0; f < 200; ++f) r.submit(list);
    EXPECT_EQ(r.cachedTextures(), 0u);
}

}  // namespace
}  // namespace aisle::sdl
