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

SimpleDoor& hingedDoor(Engine& e, SceneObject* parent, const DoorSpec& spec) {
    SceneObject& door = e.createObject(spec.name, parent);
    door.setLocalPosition(spec.at);
    door.setLocalRotation(Quat::axisAngle({0, 1, 0}, spec.turn * std::numbers::pi_v<float> / 180));
    const float across = spec.volumeWidth > 0 ? spec.volumeWidth : spec.width + 2 * spec.margin;
    door.add<BoxCollider>(Vec3{across, spec.height + 0.2f, spec.reach * 2},
                          Vec3{0, (spec.height + 0.2f) / 2, 0})
        .isTrigger = true;

    // Turned +90 the leaf's far edge goes to the door's back, -90 to its front: away from
    // whoever stands in front or behind.
    SceneObject& pivot = e.createObject("Pivot", &door);
    pivot.setLocalPosition({spec.offset - spec.width / 2, 0, 0});
    SceneObject& leaf = e.createObject("Leaf", &pivot);
    leaf.setLayer(spec.leafLayer);
    leaf.setLocalPosition({spec.width / 2, spec.height / 2, 0});
    const Vec3 size{spec.width, spec.height, spec.thickness};
    if (spec.glass.a > 0) {
        // Solid below, a frame round a pane above.
        const float low = spec.height * 0.45f, pane = spec.height - low - 0.15f;
        const float frame = 0.1f;
        auto part = [&](const char* name, Vec3 at, Vec3 s, Color c, const std::string& m) {
            SceneObject& p = e.createObject(name, &leaf);
            p.setLocalPosition(at);
            p.add<MeshShape>(ShapeKind::Box, s, c, m);
        };
        const float bottom = -spec.height / 2;
        part("Panel", {0, bottom + low / 2, 0}, {spec.width, low, spec.thickness}, spec.color,
             spec.material);
        part("Top", {0, spec.height / 2 - 0.075f, 0}, {spec.width, 0.15f, spec.thickness},
             spec.color, spec.material);
        for (float side : {-1.f, 1.f})
            part("Stile", {side * (spec.width - frame) / 2, bottom + low + pane / 2, 0},
                 {frame, pane, spec.thickness}, spec.color, spec.material);
        part("Pane", {0, bottom + low + pane / 2, 0},
             {spec.width - 2 * frame, pane, spec.thickness * 0.4f}, spec.glass, "glass");
    } else {
        leaf.add<MeshShape>(ShapeKind::Box, size, spec.color, spec.material);
    }
    leaf.add<Rigidbody>().isKinematic = true;
    leaf.add<BoxCollider>(size);

    SimpleDoor& d = door.add<SimpleDoor>();
    d.pivot = pivot.ref();
    d.tagsToOpen = spec.tagsToOpen;
    if (spec.navigation) {
        leaf.add<NavObstacle>().size = size;
        // Beside the door, where the shut leaf stands.
        SceneObject& doorway = e.createObject(spec.name + "Doorway", parent);
        doorway.setLocalPosition(spec.at +
                                 door.localRotation().rotate({spec.offset, spec.height / 2, 0}));
        doorway.setLocalRotation(door.localRotation());
        doorway.add<NavObstacle>().size = size;
        doorway.add<ShutDoorObstacle>().door = d.refAs<SimpleDoor>();
    }
    return d;
}

}  // namespace aisle::content
