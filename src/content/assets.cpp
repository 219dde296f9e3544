/*
 * Fills the asset tables with sounds, faces and pictures, then connects them to a running engine.
 * The Assets overload only registers; the Engine overload calls it first, then adds the mixer
 * groups and names the button sound as the interface's click.
 */
#include "content/assets.h"

#include <string>

#include "character/character_sounds.h"
#include "content/figures.h"
#include "flow/flow_sounds.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui/ui_system.h"
#include "serving/serving_assets.h"
#include "world/world_sounds.h"

namespace aisle::content {

void registerAssets(Assets& assets) {
    registerFlowSounds(assets);
    registerCharacterSounds(assets);
    registerServingAssets(assets);
    registerWorldSounds(assets);
    // A short, high blip that slides down a little.
    assets.sounds.add(std::string(sounds::Button),
                      SoundRecipe::chime({{0, 0.07, 1320, 1180, 0.5, 0.2}}));
    registerFaces(assets);
    assets.pictures.add("Bag", {0x1F6CD});  // shopping bags
}

void registerAssets(Engine& engine) {
    registerAssets(engine.assets());
    // Audio and Ui are each optional: an engine lacking one still gets every asset.
    if (Audio* audio = engine.subsystem<Audio>()) addMixerGroups(*audio);
    if (Ui* ui = engine.subsystem<Ui>()) ui->setClickSound(std::string(sounds::Button));
}

}  // namespace aisle::content
