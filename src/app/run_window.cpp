#include "app/run_window.h"

#include <cstdlib>
#include <iostream>

#include "app/run.h"
#include "content/scenes.h"
#include "flow/keys.h"
#include "platform/engine.h"
#include "platform/sdl/window.h"

namespace aisle::app {

bool wantsWindow(const Options& o) {
    // The autoplay drives the headless run until it learns the window's beforeFrame hook.
    if (o.headless || !o.scenario.empty() || o.autoplay) return false;
    if (!o.screenshotPath.empty()) return true;
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int runWindowed(const Options& o) {
    auto engine = makeEngine(o, std::cerr);
    if (!engine) return 1;
    std::string first = o.startScene.empty() ? std::string(scenes::Splash) : o.startScene;
    if (!engine->hasScene(first)) {
        std::cerr << "aisle-service: no scene named \"" << first << "\"\n";
        return 2;
    }
    engine->startWith(first);
    sdl::WindowOptions w;
    w.screenshotPath = o.screenshotPath;
    w.screenshotAt = o.screenshotAt.value_or(0);
    w.frames = o.frames;
    w.seconds = o.seconds;
    return sdl::runWindow(*engine, w, std::cerr);
}

}  // namespace aisle::app
