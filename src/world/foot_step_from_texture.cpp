/*
 * Receives landings from the foot triggers, drops repeats by the same foot and passes the rest to
 * the base class to be sounded. Mesh steps arrive already named, while terrain steps get their
 * name here from the heaviest layer under the foot. Both paths share currentStep, and the terrain
 * path also relies on the data and collider that start looks up.
 */
#include "world/foot_step_from_texture.h"

#include <optional>

#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/terrain.h"
#include "world/foot_step_object.h"
#include "world/foot_step_trigger.h"

namespace aisle {

void FootStepFromTexture::bind(Ops<FootStepFromTexture>& ops) {
    ops.field("surfaceIndex", &FootStepFromTexture::surfaceIndex);
    ops.field("debugTextureName", &FootStepFromTexture::debugTextureName);
    using Self = FootStepFromTexture;
    ops.field("surface", [](const Self& s) -> FieldValue { return s.lastSurface(); });
    ops.field("clip", [](const Self& s) -> FieldValue { return s.lastClip(); });
    ops.field("steps", [](const Self& s) -> FieldValue { return double(s.stepsPlayed()); });
}

void FootStepFromTexture::start() {
    // A terrain set beforehand skips this whole block, so its data, position and collider have to
    // be set along with it.
    if (!terrain.get()) {
        if (Terrain* t = Terrain::activeTerrain(engine())) {
            terrain = t->refAs<Terrain>();
            terrainData = t->terrainData();
            terrainPos = t->position();
            if (TerrainCollider* c = t->collider()) terrainCollider = c->refAs<TerrainCollider>();
        }
    }
    // trigger() looks the collider up on demand, so this does not depend on the feet having
    // started first.
    Collider* left = leftFootTrigger.get() ? leftFootTrigger->trigger() : nullptr;
    Collider* right = rightFootTrigger.get() ? rightFootTrigger->trigger() : nullptr;
    for (Collider* foot : {left, right})
        if (foot) foot->isTrigger = true;
    Physics* physics = engine().subsystem<Physics>();
    if (!physics) return;
    if (left && right) physics->ignoreCollision(*left, *right);
    // The feet never react to the character's own body.
    for (Collider* c : object().getAllInChildren<Collider>()) {
        if (!c->isActiveAndEnabled()) continue;
        // Either foot may be missing, so each is tested by itself. Colliders on the foot's own
        // object are passed over, which keeps the foot's collider from being paired with itself.
        if (left && &c->object() != &left->object()) physics->ignoreCollision(*left, *c);
        if (right && &c->object() != &right->object()) physics->ignoreCollision(*right, *c);
    }
}

bool FootStepFromTexture::alternates(const FootStepObject& step) {
    // With no last foot, as before the first step, either foot is accepted; left, left, right then
    // makes two steps.
    if (currentStep.get() && currentStep == step.sender) return false;
    // Recorded before anything is played, so a landing that finds no surface still uses up that
    // foot's turn.
    currentStep = step.sender;
    return true;
}

void FootStepFromTexture::played(const FootStepObject& step) {
    if (debugTextureName) engine().log().info(step.name);
}

void FootStepFromTexture::StepOnMesh(FootStepObject footStepObject) {
    if (!alternates(footStepObject)) return;
    PlayFootFallSound(footStepObject);
    played(footStepObject);
}

void FootStepFromTexture::StepOnTerrain(FootStepObject footStepObject) {
    if (!alternates(footStepObject)) return;
    // Without terrain data the name stays as it came, so an empty one can match only a surface
    // that lists an empty name, or fall to the default.
    if (terrainData) {
        const SceneObject* foot = footStepObject.sender.get();
        surfaceIndex = GetMainTexture(foot ? foot->position() : Vec3{});
        const auto& layers = terrainData->layers();
        if (surfaceIndex >= 0 && static_cast<std::size_t>(surfaceIndex) < layers.size())
            footStepObject.name = layers[static_cast<std::size_t>(surfaceIndex)].texture.name;
    }
    PlayFootFallSound(footStepObject);
    played(footStepObject);
}

std::span<const float> FootStepFromTexture::GetTextureMix(Vec3 position) const {
    const TerrainCollider* collider = terrainCollider.get();
    if (!terrainData || !collider) return {};
    const std::optional<Aabb> box = collider->bounds();
    if (!box || !box->contains(position)) return {};
    return terrainData->weightsUnder(position, terrainPos);
}

std::int32_t FootStepFromTexture::GetMainTexture(Vec3 position) const {
    const std::span<const float> mix = GetTextureMix(position);
    // Weights 0.2, 0.5, 0.3 give layer 1, and 0.5, 0.5 give layer 0 because the comparison is
    // strict. An empty mix also gives 0.
    float best = 0;
    std::int32_t index = 0;
    for (std::size_t i = 0; i < mix.size(); ++i)
        if (mix[i] > best) {
            best = mix[i];
            index = static_cast<std::int32_t>(i);
        }
    return index;
}

}  // namespace aisle
