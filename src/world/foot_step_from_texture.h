#pragma once
// The character's step chooser, on its root (above both feet). A step is taken only from the
// other foot than the last one taken, on meshes and terrain alike, so a foot that touches twice
// in a row steps once. Terrain steps are named after the texture of the terrain's dominant layer
// under the foot (ties go to the lower layer; off the terrain, layer 0). At start it makes the
// feet's colliders triggers that sense neither each other nor the character's own body.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/handle.h"
#include "platform/math.h"
#include "world/foot_planting_player.h"

namespace aisle {

class FootStepTrigger;
class Terrain;
class TerrainCollider;
class TerrainData;

class FootStepFromTexture : public FootPlantingPlayer {
  public:
    bool debugTextureName = false;  // log each step's name
    std::int32_t surfaceIndex = 0;  // the layer of the last terrain step
    Ref<Terrain> terrain;           // found at start when not set
    Ref<TerrainCollider> terrainCollider;
    std::shared_ptr<TerrainData> terrainData;
    Vec3 terrainPos{};
    Ref<FootStepTrigger> leftFootTrigger;
    Ref<FootStepTrigger> rightFootTrigger;
    ObjectRef currentStep;  // the foot of the last step taken

    void StepOnMesh(FootStepObject footStepObject);
    void StepOnTerrain(FootStepObject footStepObject);

    static void bind(Ops<FootStepFromTexture>& ops);

  protected:
    void start() override;

  private:
    // False for a second step in a row by the same foot; otherwise takes it as the last.
    bool alternates(const FootStepObject& step);
    void played(const FootStepObject& step);
    // One weight per layer at a world position; empty off the terrain.
    std::span<const float> GetTextureMix(Vec3 position) const;
    std::int32_t GetMainTexture(Vec3 position) const;
};

}  // namespace aisle
