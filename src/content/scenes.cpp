/*
 * Wires the game into an engine: install runs the other three functions in turn, with the key map
 * and the assets set up between them. Scenes are handed over as builder functions under their
 * names, so none is built by these calls.
 */
#include "content/scenes.h"

#include "character/key_map.h"
#include "character/register_types.h"
#include "content/assets.h"
#include "content/figures.h"
#include "content/gameplay_scene.h"
#include "content/menu_scenes.h"
#include "content/training_scene.h"
#include "flow/flight_report.h"
#include "flow/flow_types.h"
#include "flow/keys.h"
#include "flow/menu_types.h"
#include "monetization/register_types.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui/move_stick.h"
#include "platform/ui/text.h"
#include "serving/serving_types.h"
#include "world/register_types.h"

namespace aisle::content {

void registerTypes(Engine& engine) {
    registerMenuTypes(engine);
    registerFlowTypes(engine);
    monetization::registerTypes(engine);
    registerServingTypes(engine);
    character::registerTypes(engine);
    world::registerTypes(engine);
    engine.registerType<Text>("Text");
    engine.registerType<MoveStick>("MoveStick");
}

// A FlightReport already in the engine is kept, so a second call neither adds another nor loses
// what the first one holds.
void addGameSubsystems(Engine& engine) {
    if (!engine.subsystem<FlightReport>()) engine.addSubsystem<FlightReport>(engine);
}

void registerScenes(Engine& engine) {
    engine.registerScene(std::string(scenes::Splash), buildSplash);
    engine.registerScene(std::string(scenes::MainMenu), buildMainMenu);
    engine.registerScene(std::string(scenes::LevelSelection), buildLevelSelection);
    engine.registerScene(std::string(scenes::GamePlay), buildGamePlay);
    engine.registerScene(std::string(scenes::GameComplete), buildGameComplete);
    engine.registerScene(std::string(scenes::GameOver), buildGameOver);
    engine.registerScene(kPeopleScene, buildPeople);
    // buildTraining names its root object with this same constant.
    engine.registerScene(std::string(scenes::Training), buildTraining);
}

void install(Engine& engine) {
    registerTypes(engine);
    // Input has to be in the engine by now: without it the key map is skipped silently and the
    // remaining steps still run.
    if (Input* input = engine.subsystem<Input>()) character::installKeyMap(*input);
    registerAssets(engine);
    registerScenes(engine);
    addGameSubsystems(engine);
}

}  // namespace aisle::content
