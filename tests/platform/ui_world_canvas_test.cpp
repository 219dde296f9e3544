// A canvas floating in the scene: projected through the main camera every frame, sized by its
// distance, and gone from the screen (drawing and presses) while behind the camera.
#include <cmath>

#include "platform/render.h"
#include "ui_fixture.h"

namespace aisle::uitest {
namespace {

// Sets up one world canvas ten metres in front of the camera, filled by a single button, so the
// rectangle of that button stands for the whole canvas.
class WorldCanvasTest : public UiTest {
  protected:
    WorldCanvasTest() {
        e.createObject("Eye").add<Camera>();  // at the origin, looking along +Z
        anchor = &e.createObject("Figure");
        anchor->setPosition({0, 0, 10});
        SceneObject& c = e.createObject("Bar", anchor);
        world = &c.add<Canvas>();
        world->space = Canvas::Space::World;
        world->referenceResolution = {100, 40};
        world->unitSize = 0.01f;  // 1 m by 0.4 m
        fill = &this->picture("Fill", {0, 0}, {0, 0}, &c);
        // Replaces the zero size given above: the picture now covers its canvas and follows its
        // projected size.
        fill->get<RectTransform>()->stretch();
        fill->add<Button>();
        // The canvas is projected during a frame, so one has to run before a test reads the
        // rectangle, and another after each move.
        e.frame(1.0 / 60);
    }
    // Needs an element that has a rectangle, since the result is used without a check.
    Rect rect() const { return *screenRectOf(*fill); }
    bool drawn() const {
        for (const UiDrawItem& it : ui->drawList())
            if (it.object == fill) return true;
        return false;
    }
    // Pixels one metre spans at a depth, for the default 60-degree view on 720 pixels.
    static float pixelsPerMetre(float depth) {
        // The view is 2 * tan(30°) * depth metres high. At 10 m that is about 11.55 m over 720
        // pixels, or 62.35 pixels for a metre, and half as many at 20 m.
        return 720.f / (2 * std::tan(30 * 3.14159265f / 180) * depth);
    }

    SceneObject* anchor = nullptr;
    Canvas* world = nullptr;
    SceneObject* fill = nullptr;
};

TEST_F(WorldCanvasTest, CentredOnItsPointAndSizedByTheDistance) {
    struct Case {
        Vec3 at;
        Vec2 centre;
        float depth;
    };
    const float px = pixelsPerMetre(10);
    // In the last row the figure stands 1 m right and 0.5 m up at the same depth, so the centre
    // moves by about 62 and 31 pixels while the size stays the same.
    const Case cases[] = {
        {{0, 0, 10}, {640, 360}, 10},
        {{0, 0, 20}, {640, 360}, 20},
        {{1, 0.5f, 10}, {640 + px, 360 + 0.5f * px}, 10},
    };
    for (const Case& k : cases) {
        anchor->setPosition(k.at);
        e.frame(1.0 / 60);
        const Rect r = rect();
        SCOPED_TRACE(k.depth);
        EXPECT_NEAR((r.min.x + r.max.x) / 2, k.centre.x, 0.05f);
        EXPECT_NEAR((r.min.y + r.max.y) / 2, k.centre.y, 0.05f);
        // The canvas is 100 units of 0.01 m wide, so its width equals the pixels of one metre.
        EXPECT_NEAR(r.width(), pixelsPerMetre(k.depth), 0.05f);
        EXPECT_NEAR(r.height(), 0.4f * pixelsPerMetre(k.depth), 0.05f);
        EXPECT_TRUE(world->onScreen());
        EXPECT_TRUE(drawn());
    }
}

TEST_F(WorldCanvasTest, FacesTheScreenWhateverItsObjectIsTurnedTo) {
    // A panel that turned with its object would look much narrower, as the cosine of 70 degrees is
    // about 0.34.
    anchor->setRotation(Quat::euler(0, 70, 20));
    e.frame(1.0 / 60);
    EXPECT_NEAR(rect().width(), pixelsPerMetre(10), 0.05f);
    EXPECT_NEAR(rect().height(), 0.4f * pixelsPerMetre(10), 0.05f);
}

TEST_F(WorldCanvasTest, BehindTheCameraItIsNeitherDrawnNorPressed) {
    // Shows first that the button can be hit at this point, so the later miss comes from the move.
    EXPECT_TRUE(ui->hitTest({640, 360}).button);
    anchor->setPosition({0, 0, -10});
    e.frame(1.0 / 60);
    EXPECT_FALSE(world->onScreen());
    EXPECT_FALSE(drawn());
    EXPECT_FALSE(ui->hitTest({640, 360}).button) << "mirrored through the centre, not there";
    anchor->setPosition({0, 0, 10});
    e.frame(1.0 / 60);
    EXPECT_TRUE(drawn());
}

TEST_F(WorldCanvasTest, PlacedAtAnotherObjectWithAnOffset) {
    SceneObject& head = e.createObject("Head");
    head.setPosition({0, 0, 5});
    world->placedAt = head.ref();
    // Lifts the canvas 1 m above the head. At 5 m that is about 125 pixels, and the width matches
    // that depth too, so the parent at 10 m no longer counts.
    world->worldOffset = {0, 1, 0};
    e.frame(1.0 / 60);
    const Rect r = rect();
    EXPECT_NEAR((r.min.y + r.max.y) / 2, 360 + pixelsPerMetre(5), 0.05f);
    EXPECT_NEAR(r.width(), pixelsPerMetre(5), 0.05f);
}

TEST_F(WorldCanvasTest, WithoutACameraItIsOffTheScreen) {
    e.destroy(*e.find("Eye"));
    e.frame(1.0 / 60);  // gone at the end of this one
    // This frame is the first to start without a camera, and it takes the canvas off the screen.
    e.frame(1.0 / 60);
    EXPECT_FALSE(world->onScreen());
    EXPECT_FALSE(drawn());
}

}  // namespace
}  // namespace aisle::uitest
