#include "content/step_surfaces.h"

#include <string>
#include <utility>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "world/audio_surface.h"
#include "world/fade_away.h"
#include "world/instantiate_step_mark.h"
#include "world/world_sounds.h"

namespace aisle::content {

namespace {

// `ground` names the step sounds ("step_<ground>_1" ...); `names` what picks the surface.
std::shared_ptr<AudioSurface> surface(Engine& e, std::string name, std::string_view ground,
                                      std::vector<std::string> names) {
    auto s = std::make_shared<AudioSurface>();
    s->name = std::move(name);
    s->TextureOrMaterialNames = std::move(names);
    s->audioClips = sounds::stepClips(ground);
    if (const Audio* audio = e.subsystem<Audio>())
        if (auto group = audio->findGroup(mixer::Footsteps)) s->audioMixerGroup = *group;
    return s;
}

// A footprint pressed into the sand: a darker sole shape just over the ground, fading out
// before it goes.
SceneObject& footprint(Engine& e) {
    SceneObject& mark = e.createObject("Footprint");
    auto& shape = mark.add<MeshShape>(ShapeKind::Box, Vec3{0.1f, 0.004f, 0.24f},
                                      Color{0.6f, 0.5f, 0.33f, 0.85f}, "sand");
    (void)shape;
    auto& fade = mark.add<FadeAway>();
    fade.lifeTime = kFootprintSeconds;
    fade.fadeTime = kFootprintSeconds / 2;
    return mark;
}

}  // namespace

StepSurfaces cabinSteps(Engine& e) {
    StepSurfaces s;
    s.fallback = surface(e, "Carpet", "carpet", {"Carpet"});
    s.custom = {s.fallback, surface(e, "Metal", "metal", {"Metal"}),
                surface(e, "Vinyl", "tiles", {"Vinyl"})};
    return s;
}

StepSurfaces trainingSteps(Engine& e) {
    StepSurfaces s;
    auto sand = surface(e, "Sand", "sand", {"Sand"});
    // The copy dropped at the foot lays the footprint and goes soon after.
    sand->particleObject = [](Engine& en) -> SceneObject& {
        SceneObject& puff = en.createObject("SandStep");
        auto& marks = puff.add<InstantiateStepMark>();
        marks.stepMark = footprint;
        marks.stepLayer = 1u << 0;  // the ground's layer
        marks.timeToDestroy = kFootprintSeconds;
        en.destroy(puff, 0.5);
        return puff;
    };
    s.fallback = surface(e, "Concrete", "concrete", {"Concrete"});
    s.custom = {surface(e, "Grass", "grass", {"Grass"}),
                surface(e, "Gravel", "gravel", {"Gravel"}),
                sand,
                surface(e, "Wood", "wood", {"Wood"}),
                surface(e, "Metal", "metal", {"Metal"}),
                s.fallback};
    return s;
}

}  // namespace aisle::content
