/*
 * Builds a swinging door as a small tree: a root with the trigger box and the SimpleDoor, a pivot
 * on the hinge edge, and under it a leaf with its mesh, body and solid collider. SimpleDoor is
 * handed the pivot, so turning that one object carries the whole leaf. With navigation on, a
 * second obstacle stands outside the tree and stays put while the leaf swings.
 */
#include "content/doors.h"

#include <numbers>

#include "platform/engine.h"
#include "platform/nav/navigation.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/render.h"
#include "world/shut_door_obstacle.h"
#include "world/simple_door.h"

namespace aisle::content {

SimpleDoor& hingedDoor(Engine& e, SceneObject* parent, const DoorPlan& plan) {
    SceneObject& door = e.createObject(plan.name, parent);
    door.setLocalPosition(plan.at);
    door.setLocalRotation(Quat::axisAngle({0, 1, 0}, plan.turn * std::numbers::pi_v<float> / 180));
    // An explicit volumeWidth wins; otherwise the margin counts on both sides, so width 0.9 with
    // margin 0.2 gives 1.3.
    const float across = plan.volumeWidth > 0 ? plan.volumeWidth : plan.width + 2 * plan.margin;
    // The box is centred on the door, so doubling `reach` extends it that far in front and behind;
    // raising it by half its height rests it on the floor.
    door.add<BoxCollider>(Vec3{across, plan.height + 0.2f, plan.reach * 2},
                          Vec3{0, (plan.height + 0.2f) / 2, 0})
        .isTrigger = true;

    // Turned +90 the leaf's far edge goes to the door's back, -90 to its front: away from
    // whoever stands in front or behind.
    SceneObject& pivot = e.createObject("Pivot", &door);
    // The leaf is shifted back by the same half width, so when shut it is centred on `offset`: for
    // width 0.9, -0.45 + 0.45 = 0.
    pivot.setLocalPosition({plan.offset - plan.width / 2, 0, 0});
    SceneObject& leaf = e.createObject("Leaf", &pivot);
    leaf.setLayer(plan.leafLayer);
    leaf.setLocalPosition({plan.width / 2, plan.height / 2, 0});
    const Vec3 size{plan.width, plan.height, plan.thickness};
    if (plan.glass.a > 0) {
        // Solid below, a frame round a pane above.
        const float low = plan.height * 0.45f, pane = plan.height - low - 0.15f;
        const float frame = 0.1f;
        auto part = [&](const char* name, Vec3 at, Vec3 s, Color c, const std::string& m) {
            SceneObject& p = e.createObject(name, &leaf);
            p.setLocalPosition(at);
            p.add<MeshShape>(ShapeKind::Box, s, c, m);
        };
        // The leaf's origin is at mid-height, so the parts are stacked up from minus half the
        // height.
        const float bottom = -plan.height / 2;
        part("Panel", {0, bottom + low / 2, 0}, {plan.width, low, plan.thickness}, plan.color,
             plan.material);
        part("Top", {0, plan.height / 2 - 0.075f, 0}, {plan.width, 0.15f, plan.thickness},
             plan.color, plan.material);
        for (float side : {-1.f, 1.f})
            part("Stile", {side * (plan.width - frame) / 2, bottom + low + pane / 2, 0},
                 {frame, pane, plan.thickness}, plan.color, plan.material);
        part("Pane", {0, bottom + low + pane / 2, 0},
             {plan.width - 2 * frame, pane, plan.thickness * 0.4f}, plan.glass, "glass");
    } else {
        leaf.add<MeshShape>(ShapeKind::Box, size, plan.color, plan.material);
    }
    // Kinematic, so gravity and pushes do not move the leaf; it goes where the pivot takes it.
    leaf.add<Rigidbody>().isKinematic = true;
    leaf.add<BoxCollider>(size);

    SimpleDoor& d = door.add<SimpleDoor>();
    d.pivot = pivot.ref();
    d.tagsToOpen = plan.tagsToOpen;
    if (plan.navigation) {
        leaf.add<NavObstacle>().size = size;
        // Beside the door, where the shut leaf stands.
        SceneObject& doorway = e.createObject(plan.name + "Doorway", parent);
        // The offset is turned with the door: at a turn of 180, an offset of 0.5 lands at -0.5.
        // Sharing the door's parent keeps both in one local frame.
        doorway.setLocalPosition(plan.at +
                                 door.localRotation().rotate({plan.offset, plan.height / 2, 0}));
        doorway.setLocalRotation(door.localRotation());
        doorway.add<NavObstacle>().size = size;
        doorway.add<ShutDoorObstacle>().door = d.refAs<SimpleDoor>();
    }
    return d;
}

}  // namespace aisle::content
