#pragma once
// What the training ground has besides its fight: the hangar's front wall with its doorway, a
// pair of glazed doors in it that open for the player and the opponents, and a side doorway
// without a door, so a shut pair is a way round and not a dead end; the walkable area the
// opponents find their way across; a closer camera inside the hangar, handed back in the yard;
// a drone easing after the player and facing her.
namespace aisle {
class Engine;
class SceneObject;
class ThirdPersonCamera;
}  // namespace aisle

namespace aisle::content {

// The hangar's size: x -halfWidth .. halfWidth, its front wall's inner face at z = front, the
// main doorway x -doorHalf .. doorHalf.
struct HangarFront {
    float halfWidth, front, doorHalf, wallHeight;
};

// The front wall with its two doorways and the doors, under `hangar`.
void buildHangarFront(Engine& e, SceneObject& hangar, const HangarFront& at);

// The walkable area and the opponents' agents, the camera triggers (with the "Indoor" state on
// the camera's list) and the drone following `player`.
void placeTrainingWorld(Engine& e, SceneObject& root, SceneObject& player,
                        ThirdPersonCamera& camera, const HangarFront& at);

}  // namespace aisle::content
