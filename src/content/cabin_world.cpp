#include "content/cabin_world.h"

#include "character/camera_request_holder.h"
#include "content/camera_views.h"
#include "content/doors.h"
#include "content/props.h"
#include "platform/anim/skeleton.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/render.h"
#include "world/followers.h"
#include "world/head_turn.h"

namespace aisle::content {

namespace {

constexpr float kWallHeight = 2.4f;
constexpr float kWallThickness = 0.2f;
constexpr float kDoorWidth = 0.9f;
constexpr float kDoorHeight = 2.0f;
constexpr float kRoomDepth = 1.3f;  // the cockpit and the lavatory behind their doors

namespace colour {
constexpr Color wall{0.93f, 0.93f, 0.9f, 1};
constexpr Color door{0.82f, 0.83f, 0.86f, 1};
constexpr Color cockpitDoor{0.45f, 0.48f, 0.55f, 1};
constexpr Color cockpit{0.2f, 0.22f, 0.27f, 1};
constexpr Color windscreen{0.12f, 0.2f, 0.35f, 1};
constexpr Color panelLights{0.3f, 0.85f, 0.55f, 1};
constexpr Color lavatory{0.9f, 0.92f, 0.95f, 1};
constexpr Color porcelain{0.98f, 0.98f, 0.98f, 1};
constexpr Color mirror{0.7f, 0.8f, 0.88f, 1};
}  // namespace colour

// An end wall across the cabin at `z` (its cabin face), `behind` +1 or -1 the way away from the
// cabin, drawn with a doorway in the middle. Its collider spans the doorway too: the rooms behind
// are to be looked into, not walked into (the cockpit is no place for the attendant, and a level
// never asks her through either door).
void endWall(Engine& e, SceneObject& shell, const char* name, float wallX, float z, float behind) {
    const float mid = z + behind * kWallThickness / 2;
    SceneObject& wall = e.createObject(name, &shell);
    wall.setLocalPosition({0, kWallHeight / 2, mid});
    wall.add<BoxCollider>(Vec3{2 * wallX, kWallHeight, kWallThickness});
    const float piece = wallX - kDoorWidth / 2;
    for (float side : {-1.f, 1.f})
        solid(e, "Side", &wall, {side * (kDoorWidth / 2 + piece / 2), 0, 0},
              {piece, kWallHeight, kWallThickness}, colour::wall, "plastic", false);
    solid(e, "Lintel", &wall, {0, kDoorHeight / 2, 0},
          {kDoorWidth, kWallHeight - kDoorHeight, kWallThickness}, colour::wall, "plastic", false);
}

// A small room behind a doorway, seen through it: floor, walls and ceiling, nothing to touch.
SceneObject& room(Engine& e, SceneObject& shell, const char* name, float z, float behind, Color c) {
    SceneObject& r = e.createObject(name, &shell);
    const float mid = z + behind * (kWallThickness + kRoomDepth / 2);
    const float far = z + behind * (kWallThickness + kRoomDepth);
    solid(e, "Floor", &r, {0, -0.05f, mid}, {2.2f, 0.1f, kRoomDepth}, c, "floor", false);
    solid(e, "Ceiling", &r, {0, kWallHeight + 0.05f, mid}, {2.2f, 0.1f, kRoomDepth}, c, "plastic",
          false);
    for (float side : {-1.f, 1.f})
        solid(e, "Wall", &r, {side * 1.1f, kWallHeight / 2, mid}, {0.1f, kWallHeight, kRoomDepth},
              c, "plastic", false);
    solid(e, "FarWall", &r, {0, kWallHeight / 2, far}, {2.2f, kWallHeight, 0.1f}, c, "plastic",
          false);
    return r;
}

}  // namespace

void buildCabinEnds(Engine& e, SceneObject& shell, const CabinEnds& ends) {
    endWall(e, shell, "FrontWall", ends.wallX, ends.frontZ, -1);
    endWall(e, shell, "BackWall", ends.wallX, ends.backZ, 1);

    // The cockpit: its door faces the cabin and swings in, away from her.
    SceneObject& cockpit = room(e, shell, "Cockpit", ends.frontZ, -1, colour::cockpit);
    const float screenZ = ends.frontZ - kWallThickness - kRoomDepth + 0.1f;
    solid(e, "Windscreen", &cockpit, {0, 1.5f, screenZ}, {1.8f, 0.6f, 0.05f}, colour::windscreen,
          "glass", false);
    solid(e, "Console", &cockpit, {0, 0.5f, screenZ + 0.35f}, {1.6f, 1.0f, 0.5f}, colour::cockpit,
          "metal", false);
    solid(e, "Lights", &cockpit, {0, 1.01f, screenZ + 0.3f}, {1.2f, 0.02f, 0.3f},
          colour::panelLights, "glow", false);
    DoorPlan front;
    front.name = "CockpitDoor";
    front.at = {0, 0, ends.frontZ - kWallThickness / 2};
    front.width = kDoorWidth;
    front.height = kDoorHeight;
    front.color = colour::cockpitDoor;
    front.material = "metal";
    // Far enough into the galley that she is in it at the counter.
    front.reach = ends.galleyZ + 1.1f - front.at.z;
    hingedDoor(e, &shell, front);

    // The lavatory at the back: its door faces the cabin too (turned round).
    SceneObject& lavatory = room(e, shell, "Lavatory", ends.backZ, 1, colour::lavatory);
    const float backOf = ends.backZ + kWallThickness + kRoomDepth;
    solid(e, "Toilet", &lavatory, {0.5f, 0.22f, backOf - 0.35f}, {0.45f, 0.44f, 0.6f},
          colour::porcelain, "tiles", false);
    solid(e, "Basin", &lavatory, {-0.6f, 0.85f, backOf - 0.3f}, {0.5f, 0.15f, 0.4f},
          colour::porcelain, "tiles", false);
    solid(e, "Mirror", &lavatory, {-0.6f, 1.45f, backOf - 0.06f}, {0.5f, 0.6f, 0.02f},
          colour::mirror, "glass", false);
    DoorPlan back;
    back.name = "LavatoryDoor";
    back.at = {0, 0, ends.backZ + kWallThickness / 2};
    back.turn = 180;
    back.width = kDoorWidth;
    back.height = kDoorHeight;
    back.color = colour::door;
    back.material = "plastic";
    back.reach = 1.6f;
    hingedDoor(e, &shell, back);

    // The galley, from the front wall to a little past the counter, asks for the nearer camera;
    // a slab across the cabin just behind it hands the camera back as she walks out. Both clear
    // of the floor, the walls and the seats, and made here with the shell: two feet landing in
    // one step are reported in the order the physics finds their pairs, which a volume touching
    // much, or made last, changes, and with it which foot's step is heard.
    const float galleyEnd = ends.galleyZ + 1.1f, inside = ends.wallX - 0.1f;
    constexpr float kWaist = 1.05f, kHead = 2.3f;
    cameraVolume(e, shell, "GalleyView", {-inside, kWaist, ends.frontZ + 0.1f},
                 {inside, kHead, galleyEnd}, "Galley");
    cameraVolume(e, shell, "AisleView", {-inside, kWaist, galleyEnd + 0.3f},
                 {inside, kHead, galleyEnd + 0.6f}, "");
}

void placeCabinWorld(Engine& e, SceneObject& root, SceneObject& player, ThirdPersonCamera& camera) {
    // The camera asks her what to show; the galley's state is nearer and a little lower.
    player.add<CameraRequestHolder>();
    addNearerView(camera, "Galley", 2.9f, 1.15f);

    // Every seated figure follows her with its head as she passes.
    for (Skeleton* s : root.getAllInChildren<Skeleton>(true)) {
        SceneObject& figure = s->object();
        SceneObject* head = s->bone(HumanBone::Head);
        if (&figure == &player || player.isAncestorOf(figure) || !head) continue;
        SceneObject& gaze = e.createObject("Gaze", &figure);
        auto& turn = figure.add<HeadTurn>();
        auto& look = head->add<LookAt>();
        look.Target = gaze.ref();
        look.setEnabled(false);
        turn.target = player.ref();
        turn.head = look.refAs<LookAt>();
        turn.gaze = gaze.ref();
    }
}

}  // namespace aisle::content
