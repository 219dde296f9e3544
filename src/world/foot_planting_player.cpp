/*
 * Resolves a step's name to a surface, plays the step there and records the outcome for the
 * getters and the trace.
 */
#include "world/foot_planting_player.h"

#include "platform/engine.h"
#include "world/audio_surface.h"
#include "world/foot_step_object.h"

namespace aisle {

AudioSurface* FootPlantingPlayer::surfaceFor(std::string_view name) const {
    for (const std::shared_ptr<AudioSurface>& s : customSurfaces) {
        if (!s) continue;
        // List order decides, not the length of the match: if "Wood" comes before "WoodFloor", a
        // step named "WoodFloor" takes the first.
        for (const std::string& n : s->TextureOrMaterialNames)
            if (name.find(n) != std::string_view::npos) return s.get();
    }
    return defaultSurface.get();
}

void FootPlantingPlayer::PlayFootFallSound(const FootStepObject& footStepObject) {
    AudioSurface* surface = surfaceFor(footStepObject.name);
    if (!surface) return;
    const std::string_view clip = surface->PlayRandomClip(footStepObject);
    if (clip.empty()) return;  // a surface without clips plays nothing
    lastSurface_ = surface->name;
    // Copied, because the view points into the surface's own clip list and this record may outlive
    // it.
    lastClip_ = std::string(clip);
    ++stepsPlayed_;
    const SceneObject* foot = footStepObject.sender.get();
    engine().trace().event("step", {{"foot", foot ? foot->path() : std::string()},
                                    {"name", footStepObject.name},
                                    {"surface", surface->name},
                                    {"clip", lastClip_}});
}

}  // namespace aisle
