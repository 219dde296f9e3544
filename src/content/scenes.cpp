#include "content/scenes.h"

#include "flow/keys.h"
#include "flow/splash.h"
#include "platform/engine.h"
#include "platform/ui/text.h"

namespace aisle::content {

void registerTypes(Engine& engine) {
    engine.registerType<Splash>("Splash");
    engine.registerType<Text>("Text");
}

namespace {

void buildSplash(Engine& e) {
    SceneObject& root = e.createObject(std::string(scenes::Splash));
    root.add<Splash>();
    SceneObject& title = e.createObject("Title", &root);
    title.add<Text>("Aisle Service");
}

void buildMainMenu(Engine& e) {
    SceneObject& root = e.createObject(std::string(scenes::MainMenu));
    SceneObject& title = e.createObject("Title", &root);
    title.add<Text>("Aisle Service");
}

}  // namespace

void registerScenes(Engine& engine) {
    engine.registerScene(std::string(scenes::Splash), buildSplash);
    engine.registerScene(std::string(scenes::MainMenu), buildMainMenu);
}

}  // namespace aisle::content
