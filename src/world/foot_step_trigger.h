#pragma once
// On each foot, beside the foot's own small collider: when that volume touches ground, it makes
// a step record named after what it touched and hands it to the character's step chooser (the
// FootStepFromTexture on the foot's object or above it). Terrain steps are named by the chooser
// from the terrain's layers; other ground by its renderer's material (which one, and whether by
// the material's or its main texture's name, the ground's FootStepHandler says). Ground without
// a renderer or a material makes no step, nor does a material number past the renderer's list
// or a texture name asked of a material that has no texture.
//
// A foot with no chooser above it says so in the log and switches its object off for good.
#include <optional>
#include <string>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/physics/physics_reports.h"
#include "platform/reports.h"

namespace aisle {

class Collider;
class FootStepFromTexture;

class FootStepTrigger : public Component, public TakesReports<PhysicsReports> {
  public:
    // The foot's own collider, looked up on first use.
    Collider* trigger();

    void onTriggerEnter(SceneObject& other) override;

    // What a step onto `ground` is named; none when it makes no step (see above). Terrain is
    // not asked here: its name comes from the chooser.
    static std::optional<std::string> stepName(const SceneObject& ground);

  protected:
    void start() override;

    Ref<Collider> _trigger;
    Ref<FootStepFromTexture> _fT;
};

}  // namespace aisle
