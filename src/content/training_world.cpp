#include "content/training_world.h"

#include "character/enemy_ai.h"
#include "content/camera_views.h"
#include "content/doors.h"
#include "content/props.h"
#include "platform/engine.h"
#include "platform/nav/navigation.h"
#include "platform/render.h"
#include "world/followers.h"

namespace aisle::content {

namespace {

// The doors' leaves lie on a layer of their own: the opponents see through their windows.
constexpr int kDoorLayer = 9;
constexpr float kWallThickness = 0.2f;
constexpr float kDoorHeight = 3;
// The side doorway, left of the main one: wide enough for a fighter, too far for its doors.
constexpr float kSideFrom = -6.3f, kSideTo = -4.7f;
constexpr float kSideHeight = 2.6f;

namespace colour {
constexpr Color wall{0.78f, 0.8f, 0.82f, 1};
constexpr Color door{0.42f, 0.5f, 0.45f, 1};
constexpr Color glass{0.7f, 0.85f, 0.95f, 0.35f};
constexpr Color droneBody{0.2f, 0.22f, 0.25f, 1};
constexpr Color rotor{0.6f, 0.62f, 0.66f, 1};
constexpr Color lens{0.95f, 0.3f, 0.2f, 1};
}  // namespace colour

}  // namespace

void buildHangarFront(Engine& e, SceneObject& hangar, const HangarFront& at) {
    const float z = at.front + kWallThickness / 2, h = at.wallHeight;
    auto piece = [&](const char* name, float from, float to, float bottom = 0) {
        solid(e, name, &hangar, {(from + to) / 2, (bottom + h) / 2, z},
              {to - from, h - bottom, kWallThickness}, colour::wall, "wall");
    };
    piece("FrontWallLeft", -at.halfWidth, kSideFrom);
    piece("SideLintel", kSideFrom, kSideTo, kSideHeight);
    piece("FrontWallMiddle", kSideTo, -at.doorHalf);
    piece("FrontWallRight", at.doorHalf, at.halfWidth);
    piece("Lintel", -at.doorHalf, at.doorHalf, kDoorHeight);
    // A marker for where the side doorway is (scenarios ask who is near it).
    e.createObject("SideDoorway", &hangar).setLocalPosition({(kSideFrom + kSideTo) / 2, 0, z});

    // Two leaves, each hung at its jamb, the left one facing the yard and the right one the
    // hangar, so both swing out when she comes from inside and in when she comes from the yard.
    // Both doors stand in the doorway's middle with one volume across it: they open together.
    const float leaf = at.doorHalf;
    for (float side : {-1.f, 1.f}) {
        DoorPlan d;
        d.name = side < 0 ? "DoorLeft" : "DoorRight";
        d.at = {0, 0, z};
        d.turn = side < 0 ? 0 : 180;
        d.width = leaf;
        d.offset = -leaf / 2;
        d.volumeWidth = 2 * leaf + 0.8f;
        d.height = kDoorHeight;
        d.thickness = 0.08f;
        d.reach = 1.6f;
        d.color = colour::door;
        d.material = "metal";
        d.tagsToOpen = {"Player", "Enemy"};
        d.navigation = true;
        d.leafLayer = kDoorLayer;
        d.glass = colour::glass;
        hingedDoor(e, &hangar, d);
    }
}

void placeTrainingWorld(Engine& e, SceneObject& root, SceneObject& player,
                        ThirdPersonCamera& camera, const HangarFront& at) {
    // The hangar and the yard, baked when the scene starts; the doors carve it as they go.
    auto& area = e.createObject("Walkable", &root).add<NavSurface>();
    area.settings.min = {-at.halfWidth - 3.5f, -1, -0.5f};
    area.settings.max = {at.halfWidth + 3.5f, 0.8f, 31};
    area.settings.cellSize = 0.35f;  // an agent's width: baked in half the time of finer cells
    e.forEachRoot([&](SceneObject& r) -> SceneObject* {
        if (EnemyAI* ai = r.get<EnemyAI>()) {
            r.add<NavAgent>();
            ai->sightMask &= ~(1u << kDoorLayer);
        }
        return nullptr;
    });

    // Inside the hangar the camera comes nearer; in the yard it goes back to its own.
    addNearerView(camera, "Indoor", 3.2f);
    cameraVolume(e, root, "IndoorView", {-at.halfWidth, 0, 0},
                 {at.halfWidth, at.wallHeight, at.front - 0.6f}, "Indoor");
    cameraVolume(e, root, "YardView", {-at.halfWidth - 3, 0, at.front + 1.2f},
                 {at.halfWidth + 3, at.wallHeight, 30}, "");

    // The drone: it eases after her and turns to face her.
    SceneObject& drone = e.createObject("Drone", &root);
    const Vec3 offset{-1.3f, 2.0f, 1.0f};  // over her left shoulder, a little ahead
    drone.setLocalPosition(player.position() + offset);
    drone.add<MeshShape>(ShapeKind::Box, Vec3{0.34f, 0.1f, 0.34f}, colour::droneBody, "metal");
    for (float x : {-1.f, 1.f})
        for (float zz : {-1.f, 1.f}) {
            SceneObject& r = e.createObject("Rotor", &drone);
            r.setLocalPosition({x * 0.22f, 0.07f, zz * 0.22f});
            r.add<MeshShape>(ShapeKind::Cylinder, Vec3{0.24f, 0.02f, 0.24f}, colour::rotor,
                             "metal");
        }
    SceneObject& eye = e.createObject("Lens", &drone);
    eye.setLocalPosition({0, -0.03f, 0.17f});
    eye.add<MeshShape>(ShapeKind::Sphere, Vec3{0.08f, 0.08f, 0.08f}, colour::lens, "glass");
    auto& follow = drone.add<cameraFollow>();
    follow.target = player.ref();
    follow.offset = offset;
    follow.smoothSpeed = 1.5f;
    drone.add<LookAt>().Target = player.ref();
}

}  // namespace aisle::content
