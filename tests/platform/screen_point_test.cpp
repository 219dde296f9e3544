// What placing a marker over something in the 3D scene needs from the runtime: the main camera,
// a turn that looks at a point, a screen point in canvas units, and the box around an object's
// colliders.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/physics/colliders.h"
#include "platform/render.h"
#include "platform/ui/canvas.h"

namespace aisle {
namespace {

bool near(Vec3 a, Vec3 b, float eps = 1e-4f) {
    return (a - b).length() < eps;
}

TEST(LookRotation, TurnsForwardOntoTheDirectionWithUpKeptUp) {
    const Vec3 directions[] = {{0, 0, 1},  {0, 0, -1}, {1, 0, 0},      {-1, 0, 0},
                               {3, 4, -2}, {0, -1, 5}, {-0.2f, 0, -1}, {1, 1, 1}};
    for (Vec3 d : directions) {
        const Quat q = Quat::lookRotation(d);
        EXPECT_TRUE(near(q.rotate({0, 0, 1}), d.normalized())) << d.x << " " << d.y << " " << d.z;
        const Vec3 right = q.rotate({1, 0, 0}), up = q.rotate({0, 1, 0});
        EXPECT_NEAR(right.y, 0, 1e-5f) << "no roll";
        EXPECT_GT(up.y, 0) << "not upside down";
        EXPECT_NEAR(std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z), 1, 1e-5f);
    }
}

TEST(LookRotation, DegenerateDirections) {
    EXPECT_EQ(Quat::lookRotation({0, 0, 0}), Quat::identity());
    for (Vec3 d : {Vec3{0, 1, 0}, Vec3{0, -2, 0}}) {
        const Quat q = Quat::lookRotation(d);
        EXPECT_TRUE(near(q.rotate({0, 0, 1}), d.normalized()));
        EXPECT_TRUE(finite(q));
    }
}

TEST(MainCamera, TheFirstEnabledCameraOnAShownObject) {
    Engine e;
    EXPECT_EQ(mainCamera(e), nullptr);
    SceneObject& hidden = e.createObject("Hidden");
    hidden.add<Camera>();
    hidden.setActive(false);
    SceneObject& off = e.createObject("Off");
    off.add<Camera>().setEnabled(false);
    SceneObject& shown = e.createObject("Shown");
    Camera& want = shown.add<Camera>();
    SceneObject& later = e.createObject("Later");
    later.add<Camera>();
    EXPECT_EQ(mainCamera(e), &want);
    shown.setActive(false);
    EXPECT_EQ(mainCamera(e), later.get<Camera>());
}

TEST(CanvasFromScreenCentre, CanvasUnitsFromTheCentreByTheOutermostScale) {
    Engine e;  // no UI: the headless 1280x720 screen
    SceneObject& root = e.createObject("Root");
    Canvas& outer = root.add<Canvas>();
    SceneObject& inner = e.createObject("Inner", &root);
    Canvas& nested = inner.add<Canvas>();
    nested.referenceResolution = {320, 180};  // its own scale would be 4
    struct Case {
        Vec2 reference, pixels, want;
    };
    const Case cases[] = {
        {{1280, 720}, {640, 360}, {0, 0}},      {{1280, 720}, {0, 0}, {-640, -360}},
        {{1280, 720}, {1280, 720}, {640, 360}}, {{640, 360}, {1280, 360}, {320, 0}},    // scale 2
        {{640, 360}, {600, 560}, {-20, 100}},   {{1920, 1080}, {0, 720}, {-960, 540}},  // scale 2/3
    };
    for (const Case& c : cases) {
        outer.referenceResolution = c.reference;
        for (const Canvas* canvas : {&outer, &nested}) {
            const Vec2 got = canvas->fromScreenCentre(c.pixels);
            EXPECT_NEAR(got.x, c.want.x, 1e-3f) << c.reference.x;
            EXPECT_NEAR(got.y, c.want.y, 1e-3f) << c.reference.x;
        }
    }
}

TEST(ColliderBounds, OwnCollidersElseTheShownDescendants) {
    Engine e;
    SceneObject& plain = e.createObject("Plain");
    EXPECT_FALSE(colliderBounds(plain));

    SceneObject& body = e.createObject("Body");
    body.setPosition({1, 0, 0});
    body.add<BoxCollider>(Vec3{2, 2, 2});
    body.add<SphereCollider>(0.5f, Vec3{0, 2, 0});
    SceneObject& part = e.createObject("Part", &body);
    part.setLocalPosition({10, 0, 0});
    part.add<BoxCollider>(Vec3{1, 1, 1});
    auto b = colliderBounds(body);
    ASSERT_TRUE(b);
    EXPECT_TRUE(near(b->min, {0, -1, -1}));
    EXPECT_TRUE(near(b->max, {2, 2.5f, 1}));  // the part below does not count

    body.get<BoxCollider>()->setEnabled(false);
    body.get<SphereCollider>()->setEnabled(false);
    b = colliderBounds(body);
    ASSERT_TRUE(b);
    EXPECT_TRUE(near(b->min, {10.5f, -0.5f, -0.5f}));
    EXPECT_TRUE(near(b->max, {11.5f, 0.5f, 0.5f}));
    part.setActive(false);
    EXPECT_FALSE(colliderBounds(body));
}

}  // namespace
}  // namespace aisle
