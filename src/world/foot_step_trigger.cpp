/*
 * Turns a trigger contact into a step for the chooser that start found and cached. Terrain is
 * passed on with an empty name. Other ground must first get a name from stepName, or the contact
 * is dropped.
 */
#include "world/foot_step_trigger.h"

#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/render.h"
#include "platform/terrain.h"
#include "world/foot_step_from_texture.h"
#include "world/foot_step_handler.h"
#include "world/foot_step_object.h"

namespace aisle {

Collider* FootStepTrigger::trigger() {
    // Only a hit is cached, so a collider added after a failed lookup is still found by a later
    // call.
    if (Collider* c = _trigger.get()) return c;
    Collider* c = object().get<Collider>();
    if (c) _trigger = c->refAs<Collider>();
    return c;
}

void FootStepTrigger::start() {
    if (auto* chooser = object().getInParent<FootStepFromTexture>()) {
        _fT = chooser->refAs<FootStepFromTexture>();
        return;
    }
    engine().log().info(object().name() + " can't find the FootStepFromTexture");
    object().setActive(false);
}

std::optional<std::string> FootStepTrigger::stepName(const SceneObject& ground) {
    const Renderer* renderer = ground.get<Renderer>();
    if (!renderer || renderer->materials().empty()) return std::nullopt;
    const FootStepHandler* handler = ground.get<FootStepHandler>();
    // Ground without a handler is named by its first material's own name.
    const int index = handler ? handler->material_ID() : 0;
    const Material* material = renderer->material(index);
    if (!material) return std::nullopt;
    if (!handler || handler->stepHandleType == StepHandleType::materialName) return material->name;
    if (!material->mainTexture) return std::nullopt;
    return material->mainTexture->name;
}

void FootStepTrigger::onTriggerEnter(SceneObject& other) {
    if (!isActiveAndEnabled()) return;
    FootStepFromTexture* chooser = _fT.get();
    // The chooser is unset until start has run, so earlier contacts make no step.
    if (!chooser) return;
    // Tested before stepName, which would drop a terrain that has no renderer.
    if (other.get<Terrain>()) {
        chooser->StepOnTerrain(FootStepObject(object().ref(), ""));
        return;
    }
    if (auto name = stepName(other)) chooser->StepOnMesh(FootStepObject(object().ref(), *name));
}

}  // namespace aisle
