// Placement in the world through a chain of parents. Objects keep their world placement between
// reads, so every way of moving an object (or one above it) must show in what is read next.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine.h"

namespace aisle {
namespace {

void expectNear(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

class Transform : public ::testing::Test {
  protected:
    Transform()
        : root(e.createObject("Root")),
          middle(e.createObject("Middle", &root)),
          leaf(e.createObject("Leaf", &middle)) {
        root.setLocalPosition({10, 0, 0});
        middle.setLocalPosition({0, 0, 2});
        middle.setLocalScale({2, 2, 2});
        leaf.setLocalPosition({1, 0, 0});
    }
    Engine e;
    SceneObject& root;
    SceneObject& middle;
    SceneObject& leaf;
};

TEST_F(Transform, ChildrenFollowEveryWayTheirAncestorsMove) {
    expectNear(leaf.position(), {12, 0, 2}, "scaled by its parent");
    const struct {
        const char* what;
        std::function<void()> move;
        Vec3 leafAt;
    } cases[] = {
        {"root moved",
         [this] {
             root.setLocalPosition({0, 5, 0});
         },
         {2, 5, 2}},
        {"root turned a quarter about y",
         [this] { root.setLocalRotation(Quat::euler(0, 90, 0)); },
         {2, 5, -2}},
        {"middle shrunk",
         [this] {
             middle.setLocalScale({1, 1, 1});
         },
         {2, 5, -1}},
        {"middle placed in the world",
         [this] {
             middle.setPosition({0, 0, 0});
         },
         {0, 0, -1}},
        {"root turned back in the world",
         [this] { root.setRotation(Quat::identity()); },
         {1, 0, 0}},
    };
    for (const auto& c : cases) {
        c.move();
        expectNear(leaf.position(), c.leafAt, c.what);
    }
    expectNear(leaf.forward(), {0, 0, 1}, "facing");
    expectNear(middle.inverseTransformPoint(leaf.position()), leaf.localPosition(), "round trip");
}

TEST_F(Transform, ReparentingKeepsTheWorldPlacementOrTheLocalOne) {
    SceneObject& other = e.createObject("Other");
    other.setLocalPosition({0, 0, -5});
    expectNear(leaf.position(), {12, 0, 2}, "before");

    leaf.setParent(&other);  // stays where it is in the world
    expectNear(leaf.position(), {12, 0, 2}, "kept in the world");
    expectNear(leaf.localPosition(), {12, 0, 7}, "under its new parent");
    root.setLocalPosition({100, 0, 0});  // the old parents no longer carry it
    expectNear(leaf.position(), {12, 0, 2}, "old parent moved");
    other.setLocalPosition({0, 0, 0});
    expectNear(leaf.position(), {12, 0, 7}, "new parent moved");

    leaf.setParent(&middle, false);  // keeps its local placement instead
    expectNear(leaf.position(), {124, 0, 16}, "local kept under a scaled parent");
    leaf.setParent(nullptr);
    expectNear(leaf.position(), {124, 0, 16}, "a root of its own");
    expectNear(leaf.lossyScale(), {1, 1, 1}, "its parent's scale stays behind");
}

}  // namespace
}  // namespace aisle
