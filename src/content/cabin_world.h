#pragma once
// What the cabin has besides its serving game, all out of the serving path: the cockpit door at
// the front and the lavatory door at the back, swinging as the attendant comes near; a closer
// camera in the galley, handed back in the aisle; seated passengers turning their heads to
// follow her as she passes.
namespace aisle {
class Engine;
class SceneObject;
class ThirdPersonCamera;
}  // namespace aisle

namespace aisle::content {

// Where the cabin's ends are: the side walls at +-wallX, the front wall's cabin face at frontZ,
// the back wall's at backZ, the pick-up counter at galleyZ.
struct CabinEnds {
    float wallX, frontZ, backZ, galleyZ;
};

// The front and back walls, each with its doorway, door and the small room behind, and the
// galley's and the aisle's camera triggers.
void buildCabinEnds(Engine& e, SceneObject& shell, const CabinEnds& ends);

// The "Galley" state on the camera's list and the attendant's camera request, and the
// passengers' heads following `player`.
void placeCabinWorld(Engine& e, SceneObject& root, SceneObject& player, ThirdPersonCamera& camera);

}  // namespace aisle::content
