/*
 * Fills an Engine with a repeatable scene: one function makes the 3D cabin with its camera and
 * light, the other a screen interface over it. They share nothing but the Engine, so either can be
 * built alone. Both work through local lambdas that create an object under a given parent, attach
 * its components and raise a running count, which is returned at the end. Positions are literals
 * or follow from the row count, with no randomness, so equal arguments give equal scenes. Nothing
 * is removed first, so a second call on the same Engine adds a second set.
 */
#pragma once
// A stand-in cabin of about 300 lit shapes (floor, aisle, walls, windows, bins, seats,
// passengers, the player, markers, the galley) and its following camera, for measuring the
// renderer without the game's scenes.
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace aisle::bench {

// The position is relative to the parent, while the size goes to the MeshShape alone and is not
// set as a scale on the object. The returned reference lets a caller hang further shapes on this
// one.
inline SceneObject& cabinShape(Engine& e, SceneObject& parent, const char* name, ShapeKind kind,
                               Vec3 at, Vec3 size, Color color, const char* material = "") {
    SceneObject& o = e.createObject(name, &parent);
    o.setLocalPosition(at);
    o.add<MeshShape>(kind, size, color, material);
    return o;
}

// Builds the cabin under a root named "Cabin"; returns the number of shapes made.
inline int buildCabin(Engine& e, int rows = 15) {
    int shapes = 0;
    // Shapes made through this lambda are counted by it; one added directly must raise the count
    // by hand, as the player's body does.
    auto shape = [&](SceneObject& parent, const char* name, ShapeKind kind, Vec3 at, Vec3 size,
                     Color color, const char* material = "") -> SceneObject& {
        ++shapes;
        return cabinShape(e, parent, name, kind, at, size, color, material);
    };
    SceneObject& cabin = e.createObject("Cabin");
    // One unit per row plus 6 for the ends. Subtracting 3 from the half length keeps the near end
    // at z = -3 for any row count: 15 rows give length 21 and mid 7.5, so the shell runs from -3
    // to 18 around rows at 0 to 14.
    const float length = static_cast<float>(rows) * 1.0f + 6;
    const float mid = length / 2 - 3;
    shape(cabin, "Floor", ShapeKind::Box, {0, -0.05f, mid}, {3.6f, 0.1f, length},
          {0.36f, 0.38f, 0.45f, 1}, "fabric");
    // The floor's top is at y = 0 and this strip's at 0.015, so the two top faces never coincide
    // and compete for the same pixels.
    shape(cabin, "Aisle", ShapeKind::Box, {0, 0.005f, mid}, {0.7f, 0.02f, length},
          {0.62f, 0.16f, 0.2f, 1}, "fabric");
    shape(cabin, "WallL", ShapeKind::Box, {-1.9f, 1.2f, mid}, {0.2f, 2.4f, length},
          {0.88f, 0.88f, 0.86f, 1}, "plastic");
    shape(cabin, "WallR", ShapeKind::Box, {1.9f, 1.2f, mid}, {0.2f, 2.4f, length},
          {0.88f, 0.88f, 0.86f, 1}, "plastic");
    shape(cabin, "Ceiling", ShapeKind::Box, {0, 2.45f, mid}, {3.8f, 0.1f, length},
          {0.95f, 0.95f, 0.93f, 1}, "plastic");
    for (int r = 0; r < rows; ++r) {
        const float z = static_cast<float>(r);
        for (float side : {-1.f, 1.f}) {
            // The wall's inner face is at 1.8 and the pane spans 1.78 to 1.80, so it sits on the
            // wall, inside the cabin, instead of being buried in it.
            shape(cabin, "Window", ShapeKind::Box, {side * 1.79f, 1.35f, z}, {0.02f, 0.35f, 0.28f},
                  {0.55f, 0.75f, 0.95f, 1}, "glass");
            shape(cabin, "Bin", ShapeKind::Box, {side * 1.45f, 2.15f, z}, {0.7f, 0.4f, 0.98f},
                  {0.92f, 0.92f, 0.9f, 1}, "plastic");
            for (float seat : {0.6f, 1.2f}) {
                const float x = side * seat;
                // The seat is the parent of its back, headrest and passenger, so their offsets
                // start from its centre: the back at 0.35 ends up at height 0.8.
                SceneObject& s = shape(cabin, "Seat", ShapeKind::Box, {x, 0.45f, z},
                                       {0.5f, 0.12f, 0.5f}, {0.16f, 0.24f, 0.5f, 1}, "fabric");
                shape(s, "Back", ShapeKind::Box, {0, 0.35f, -0.25f}, {0.5f, 0.7f, 0.1f},
                      {0.16f, 0.24f, 0.5f, 1}, "fabric");
                shape(s, "Headrest", ShapeKind::Box, {0, 0.75f, -0.25f}, {0.4f, 0.12f, 0.12f},
                      {0.85f, 0.85f, 0.82f, 1}, "fabric");
                // Both seat terms, 6 and 12, are multiples of 3, so only row and side decide and
                // the two seats of a side fill together. Row 1 left gives 1 + 6 - 1 = 6, taken;
                // row 1 right gives 8, empty. In 15 rows that seats 20 passengers.
                if ((r + static_cast<int>(seat * 10) + static_cast<int>(side)) % 3 == 0) {
                    SceneObject& p = shape(s, "Passenger", ShapeKind::Capsule, {0, 0.35f, -0.05f},
                                           {0.36f, 0.7f, 0.3f}, {0.9f, 0.55f, 0.25f, 1}, "fabric");
                    shape(p, "Head", ShapeKind::Sphere, {0, 0.5f, 0}, {0.24f, 0.26f, 0.24f},
                          {0.93f, 0.76f, 0.62f, 1}, "skin");
                }
            }
        }
    }
    // The player, camera and light are created without a parent, so they are not found under the
    // Cabin root.
    SceneObject& player = e.createObject("Player");
    player.setPosition({0, 0.85f, 1.5f});
    player.add<MeshShape>(ShapeKind::Capsule, Vec3{0.42f, 1.3f, 0.36f}, Color{0.2f, 0.3f, 0.55f, 1},
                          "fabric");
    ++shapes;
    shape(player, "Head", ShapeKind::Sphere, {0, 0.8f, 0}, {0.26f, 0.28f, 0.26f},
          {0.93f, 0.76f, 0.62f, 1}, "skin");
    // Markers stand at z = 3, 6, 9 and 12 whatever the row count. Their alpha of 0.7 brings
    // see-through shapes into the scene.
    for (int m = 0; m < 4; ++m)
        shape(cabin, "Marker", ShapeKind::Cylinder, {0, 0.03f, 3.0f + 3.0f * m},
              {0.6f, 0.04f, 0.6f}, {1.0f, 0.85f, 0.2f, 0.7f}, "marker");
    // A bare object that only positions its three children; having no shape, it is not counted.
    SceneObject& galley = e.createObject("Galley", &cabin);
    galley.setLocalPosition({0, 0, -2.2f});
    shape(galley, "Counter", ShapeKind::Box, {0, 0.5f, -0.5f}, {3.4f, 1.0f, 0.8f},
          {0.75f, 0.77f, 0.8f, 1}, "metal");
    shape(galley, "Trolley", ShapeKind::Box, {-1.0f, 0.5f, 0.2f}, {0.4f, 0.9f, 0.7f},
          {0.7f, 0.72f, 0.76f, 1}, "metal");
    shape(galley, "Tray", ShapeKind::Cylinder, {0.8f, 1.05f, -0.5f}, {0.4f, 0.03f, 0.4f},
          {0.9f, 0.9f, 0.9f, 1}, "metal");

    SceneObject& cam = e.createObject("Main Camera");
    cam.add<Camera>();
    cam.setPosition({0, 2.1f, -1.8f});
    cam.setRotation(Quat::euler(18, 0, 0));
    SceneObject& sun = e.createObject("Light");
    sun.add<Light>();
    // For 15 rows: 5 shell pieces, 16 a row (240), 40 for passengers with heads, 2 for the player,
    // 4 markers and 3 in the galley, 294 in all.
    return shapes;
}

// A busy interface over the cabin: the level's top bar with the countdown, a demand bubble
// with a food picture, the serve panel with all six pictures, buttons in each look and a
// loading bar. Returns the number of elements made.
inline int buildCabinUi(Engine& e) {
    // The Canvas itself is left out of this count; the elements below come to 22, a button
    // counting twice because its caption is an element too.
    int elements = 0;
    SceneObject& root = e.createObject("Canvas");
    root.add<Canvas>();
    auto element = [&](SceneObject& parent, const char* name, Vec2 anchor, Vec2 at,
                       Vec2 size) -> SceneObject& {
        ++elements;
        SceneObject& o = e.createObject(name, &parent);
        addRect(o, anchor, at, size);
        return o;
    };
    // Hands back a pointer because a lambda without a stated return type would deduce a
    // SceneObject by value from a plain reference.
    auto label = [&](SceneObject& parent, const char* name, Vec2 anchor, Vec2 at, Vec2 size,
                     const char* text, float fontSize, Color color = {1, 1, 1, 1}) {
        SceneObject& o = element(parent, name, anchor, at, size);
        auto& t = o.add<Text>(text);
        t.fontSize = fontSize;
        t.color = color;
        return &o;
    };
    auto button = [&](SceneObject& parent, const char* name, Vec2 anchor, Vec2 at, Vec2 size,
                      const char* caption, Color color) -> Button& {
        SceneObject& o = element(parent, name, anchor, at, size);
        o.add<Image>(color);
        auto& b = o.add<Button>();
        label(o, "Text", {0.5f, 0.5f}, {0, 0}, size, caption, 30);
        return b;
    };
    SceneObject& bar = element(root, "TopBar", {0.5f, 1}, {0, 0}, {1280, 90});
    bar.add<Image>(Color{0.1f, 0.14f, 0.25f, 0.85f});
    label(bar, "Level", {0, 0.5f}, {170, 0}, {300, 60}, "Level 15", 34);
    label(bar, "Timer", {0.5f, 0.5f}, {0, 0}, {240, 70}, "00:59", 48, {1, 0.85f, 0.3f, 1});
    label(bar, "Score", {1, 0.5f}, {-200, 0}, {320, 60}, "Score 1200", 34);
    SceneObject& bubble = element(root, "Demand", {0.5f, 0.5f}, {260, 170}, {330, 140});
    bubble.add<Image>(Color{1, 1, 1, 0.95f});
    label(bubble, "Text", {0, 0.5f}, {110, 0}, {200, 120}, "I would like a juice, please", 26,
          {0.1f, 0.1f, 0.15f, 1});
    element(bubble, "Juice", {1, 0.5f}, {-60, 0}, {100, 100}).add<Image>(Color{}, "Juice");
    SceneObject& panel = element(root, "ServePanel", {0.5f, 0}, {0, 130}, {900, 180});
    panel.add<Image>(Color{0.95f, 0.92f, 0.85f, 0.95f});
    const char* foods[] = {"Biscuits", "Chips", "Wine", "Icecream", "Juice", "Pizza"};
    // Steps of 144 with pictures 120 wide leave gaps of 24. The offsets run from 90 to 810, which
    // is symmetric in the 900 wide panel. The bound must match the length of foods, whose entries
    // serve as object name, picture name and tag.
    for (int i = 0; i < 6; ++i) {
        SceneObject& f =
            element(panel, foods[i], {0, 0.5f}, {90.f + 144.f * float(i), 0}, {120, 120});
        f.add<Image>(Color{}, foods[i]);
        f.setTag(foods[i]);
    }
    button(root, "Pause", {0, 1}, {90, -150}, {140, 64}, "Pause", {0.2f, 0.5f, 0.85f, 1});
    button(root, "Restart", {0, 1}, {90, -230}, {140, 64}, "Restart", {0.9f, 0.45f, 0.2f, 1})
        .interactable = false;
    button(root, "Home", {1, 1}, {-90, -150}, {140, 64}, "Home", {0.25f, 0.7f, 0.4f, 1});
    SceneObject& loading = element(root, "LoadingBar", {0.5f, 0.5f}, {-260, -40}, {420, 28});
    loading.add<Image>(Color{0.2f, 0.2f, 0.25f, 0.9f});
    // The caption below is a fixed string, so this 0.45 and its "45%" have to be changed together.
    loading.add<Slider>(0.f, 1.f, 0.45f).interactable = false;
    label(loading, "Percent", {0.5f, 0.5f}, {0, 40}, {200, 40}, "45%", 28);
    return elements;
}

}  // namespace aisle::bench
